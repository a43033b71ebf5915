/*
 * Runs the bell against SDL audio drivers picked through the environment, so no sound card is
 * needed. One test records the output to a file and measures the tone in it; the other has no
 * usable driver and expects sound and close to do nothing visible. Audio must start on the first
 * tone, so the driver variables are set before that call.
 */
#include "platform/sdl12/audio_bell.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/temporary_folder.h"

namespace {

constexpr Tone kBellTone{783.99, 200};

// SDL's timer alone, as the host starts it; the bell starts audio itself.
struct SdlTimer {
    SdlTimer() { SDL_Init(SDL_INIT_TIMER); }
    ~SdlTimer() { SDL_Quit(); }
};

// The disk driver writes what the device plays to a file, in real time.
TEST(AudioBell, PlaysTheToneOnceAndThenSilence) {
    TemporaryFolder folder;
    const std::string output = folder.file("tone.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    // Declared before the bell, so the bell is destroyed first and SDL_Quit runs after it.
    SdlTimer timer;
    AudioBell bell;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio started before the first tone";
    bell.sound(kBellTone);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    // Leaves 250 ms beyond the 200 ms tone, so that trailing silence is recorded too.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    bell.close();

    std::ifstream file(output, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    // With no sound at all, first stays at the size and last at 0, and the assertion below stops
    // the test before either is used as an index.
    size_t first = samples.size();
    size_t last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, last) << samples.size() << " samples, all silent";
    // SDL may open the device in stereo; each sample then comes twice.
    const bool stereo = samples[first] == samples[first + 1] && samples[last] == samples[last - 1];
    // A 0.2 s tone is 9600 frames at 48000 Hz, or 19200 samples in stereo; the tolerance is 240
    // frames.
    const double seconds = static_cast<double>(last - first + 1) / (stereo ? 2 : 1) / 48000;
    EXPECT_NEAR(seconds, 0.2, 0.005);
    EXPECT_GT(samples.size() / (stereo ? 2 : 1), 48000u * 3 / 10) << "silence after the tone";
}

TEST(AudioBell, NoDeviceIsSilent) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    SdlTimer timer;
    AudioBell bell;
    bell.sound(kBellTone);
    // The second call covers a bell whose start has already failed once.
    bell.sound(kBellTone);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    bell.close();
}

}  // namespace
