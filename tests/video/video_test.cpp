// Videos of recordings: the lossless file decodes to the page as the
// headless replay has it at each frame's time, the bell sounds in it where
// the recording rings it; the formats, the recording's time and the tone
// track as rules.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "present/page_image.h"
#include "present/tone.h"
#include "support/temporary_folder.h"
#include "video/recording_time.h"
#include "video/timed_replay.h"
#include "video/tone_track.h"
#include "video/video_encoder.h"
#include "video/video_format.h"
#include "video/video_render.h"

namespace {

const std::string kBellRecording =
    std::string(BOXING_TEST_DATA_DIR) + "/created_boxer_tko_bell.rec";
constexpr Tone kBellTone{783.99, 200};

// What a video file holds, decoded with FFmpeg's own decoders: the frames
// asked for (as 0x00RRGGBB pixels), how many frames there are, and the
// whole sound (16-bit mono).
struct Decoded {
    int width = 0;
    int height = 0;
    int64_t frame_count = 0;
    std::map<int64_t, std::vector<uint32_t>> frames;
    std::vector<int16_t> sound;
};

void drain(AVCodecContext* codec, AVFrame* frame, const std::set<int64_t>& wanted, Decoded& out) {
    while (avcodec_receive_frame(codec, frame) == 0) {
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
            ASSERT_EQ(frame->format, AV_PIX_FMT_0RGB32);
            out.width = frame->width;
            out.height = frame->height;
            if (wanted.count(out.frame_count) != 0) {
                std::vector<uint32_t>& pixels = out.frames[out.frame_count];
                pixels.resize(static_cast<size_t>(frame->width) * frame->height);
                for (int y = 0; y < frame->height; ++y) {
                    std::memcpy(pixels.data() + static_cast<size_t>(y) * frame->width,
                                frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0],
                                static_cast<size_t>(frame->width) * 4);
                }
            }
            ++out.frame_count;
        } else {
            ASSERT_EQ(frame->format, AV_SAMPLE_FMT_S16);
            const auto* samples = reinterpret_cast<const int16_t*>(frame->data[0]);
            out.sound.insert(out.sound.end(), samples, samples + frame->nb_samples);
        }
    }
}

Decoded decode(const std::string& path, const std::set<int64_t>& wanted) {
    Decoded out;
    AVFormatContext* format = nullptr;
    EXPECT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0) << path;
    if (format == nullptr) {
        return out;
    }
    avformat_find_stream_info(format, nullptr);
    std::vector<AVCodecContext*> codecs(format->nb_streams, nullptr);
    for (unsigned index = 0; index < format->nb_streams; ++index) {
        const AVCodecParameters* parameters = format->streams[index]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        codecs[index] = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codecs[index], parameters);
        avcodec_open2(codecs[index], decoder, nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(format, packet) == 0) {
        AVCodecContext* codec = codecs[static_cast<size_t>(packet->stream_index)];
        avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        drain(codec, frame, wanted, out);
    }
    for (AVCodecContext* codec : codecs) {
        avcodec_send_packet(codec, nullptr);
        drain(codec, frame, wanted, out);
        avcodec_free_context(&codec);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return out;
}

// The display page at each wanted frame's time of a headless replay on the
// recording's time, in 0x00RRGGBB pixels, and the game's length.
struct Pages {
    std::map<int64_t, std::vector<uint32_t>> at;
    int64_t game_ns = 0;
};

Pages headless_pages(const std::string& recording, const std::set<int64_t>& wanted) {
    Pages pages;
    Result<std::unique_ptr<RecordingReader>> reader = RecordingReader::open(recording);
    EXPECT_TRUE(reader.ok());
    EXPECT_FALSE(reader.value()->start());
    TimedReplay replay(kVideoFrameRate);
    auto take = [&](int64_t frame) {
        if (wanted.count(frame) == 0) {
            return;
        }
        std::optional<PageImage> image = copy_display_page(replay.console().screen);
        ASSERT_TRUE(image);
        std::vector<uint32_t>& pixels = pages.at[frame];
        for (uint8_t index : image->indexes) {
            pixels.push_back(image->palette[index] & 0xFFFFFF);
        }
    };
    replay.on_frame = take;
    EXPECT_EQ(replay.play(*reader.value()).kind, ReplayVerdict::Kind::kMatched);
    pages.game_ns = replay.now_ns();
    replay.take_frames_before(pages.game_ns + kFinalHoldNs);
    return pages;
}

TEST(Video, TheLosslessVideoIsThePageAtEachFrameAndRingsTheBell) {
    TemporaryFolder folder;
    const std::string video = folder.path() + "/fight.mkv";
    ASSERT_EQ(render_video(
                  {kBellRecording, video, 1, Look::kSharp}, [] { return false; }, stderr),
              0);
    // The first screen, a frame in the middle of the fight and the final
    // table, held to the end.
    const Decoded first_pass = decode(video, {});
    const int64_t frames = first_pass.frame_count;
    ASSERT_GT(frames, 30 * 40);
    const std::set<int64_t> wanted = {0, frames / 2, frames - 1};
    const Decoded decoded = decode(video, wanted);
    const Pages pages = headless_pages(kBellRecording, wanted);
    ASSERT_EQ(decoded.width, 640);
    ASSERT_EQ(decoded.height, 480);
    // As long as the game, and the hold of its end.
    const int64_t expected = FrameTimes(kVideoFrameRate).due_before(pages.game_ns + kFinalHoldNs);
    EXPECT_EQ(frames, expected);
    for (int64_t frame : wanted) {
        ASSERT_EQ(decoded.frames.count(frame), 1u) << frame;
        ASSERT_EQ(pages.at.count(frame), 1u) << frame;
        EXPECT_TRUE(decoded.frames.at(frame) == pages.at.at(frame)) << "frame " << frame;
    }
    // Frames of different screens.
    EXPECT_FALSE(decoded.frames.at(0) == decoded.frames.at(frames / 2));
    EXPECT_FALSE(decoded.frames.at(frames / 2) == decoded.frames.at(frames - 1));

    // One tone, the desktop's own samples, where Ctrl+G was typed: half a
    // second after the difficulty prompt appeared (and the prompt's next
    // look at the keys).
    const std::vector<int16_t> tone = tone_samples(kBellTone, TimedReplay::kSampleRate);
    const auto sounding = [](int16_t sample) { return sample != 0; };
    const auto first = std::find_if(decoded.sound.begin(), decoded.sound.end(), sounding);
    ASSERT_NE(first, decoded.sound.end());
    // The tone fades in from silence: its first samples are 0.
    const int64_t start = (first - decoded.sound.begin()) -
                          (std::find_if(tone.begin(), tone.end(), sounding) - tone.begin());
    EXPECT_GE(start, TimedReplay::kSampleRate / 2);
    EXPECT_LE(start, TimedReplay::kSampleRate * 55 / 100);
    ASSERT_GE(decoded.sound.size(), static_cast<size_t>(start) + tone.size());
    EXPECT_TRUE(std::equal(tone.begin(), tone.end(), decoded.sound.begin() + start));
    EXPECT_TRUE(std::none_of(decoded.sound.begin() + start + static_cast<int64_t>(tone.size()),
                             decoded.sound.end(), sounding));
    // The sound is as long as the pictures, to within an audio frame.
    const double sound_seconds = static_cast<double>(decoded.sound.size()) / 48000;
    EXPECT_NEAR(sound_seconds, static_cast<double>(frames) / kVideoFrameRate, 0.1);
}

TEST(Video, FormatsFollowTheNameAndTheEncodersThisFfmpegHas) {
    struct Case {
        const char* path;
        std::set<std::string> have;
        std::string video;  // the encoders chosen, or the failure's text
        std::string audio;
    };
    const std::set<std::string> all = {"libx264", "mpeg4",     "aac",  "libvpx", "libvpx-vp9",
                                       "libopus", "libvorbis", "ffv1", "flac"};
    const std::vector<Case> cases = {
        {"/v/fight.mp4", all, "libx264", "aac"},
        {"/v/FIGHT.MP4", {"mpeg4", "aac"}, "mpeg4", "aac"},
        {"/v/fight.webm", all, "libvpx", "libopus"},
        {"/v/fight.webm", {"libvpx-vp9", "libvorbis"}, "libvpx-vp9", "libvorbis"},
        {"/v/fight.mkv", all, "ffv1", "flac"},
        {"/v/fight.mp4",
         {"aac"},
         "this FFmpeg has no H.264 or MPEG-4 part 2 encoder for a .mp4 video",
         ""},
        {"/v/fight.webm",
         {"libvpx"},
         "this FFmpeg has no Opus or Vorbis encoder for a .webm video",
         ""},
        {"/v/fight.avi", all, "/v/fight.avi: a video's name ends in .mp4, .webm or .mkv", ""},
        {"/v.mp4/fight", all, "/v.mp4/fight: a video's name ends in .mp4, .webm or .mkv", ""},
    };
    for (const Case& c : cases) {
        Result<VideoFormat> format = video_format_for(c.path);
        if (!format.ok()) {
            EXPECT_EQ(format.failure().message, c.video) << c.path;
            continue;
        }
        Result<EncoderChoice> chosen = choose_encoders(format.value(), [&](std::string_view name) {
            return c.have.count(std::string(name)) != 0;
        });
        if (!chosen.ok()) {
            EXPECT_EQ(chosen.failure().message, c.video) << c.path;
            continue;
        }
        EXPECT_EQ(chosen.value().video.name, c.video) << c.path;
        EXPECT_EQ(chosen.value().audio.name, c.audio) << c.path;
    }
    // Debian's FFmpeg has the first choice of each.
    for (const char* name : {"libx264", "aac", "libvpx", "libopus", "ffv1", "flac"}) {
        EXPECT_TRUE(has_encoder(name)) << name;
    }
}

TEST(Video, FramesComeAtTheirTimesOnTheRecordingsTime) {
    // Frame k at k/30 s, rounded up to the nanosecond; a frame is due once
    // the time has passed it.
    FrameTimes frames(30);
    EXPECT_EQ(frames.time_of(1), 33'333'334);
    struct Step {
        int64_t now;
        int64_t due;
    };
    for (const Step& step : std::vector<Step>{{0, 0},
                                              {1, 1},
                                              {33'333'334, 1},
                                              {33'333'335, 2},
                                              {1'000'000'000, 30},
                                              {1'000'000'001, 31}}) {
        EXPECT_EQ(frames.due_before(step.now), step.due) << step.now;
    }
    frames.taken(30);
    EXPECT_EQ(frames.due_before(1'000'000'001), 1);

    // The pacer's waits move the time by their fractions of a millisecond;
    // the clock by the whole milliseconds, each a wait of the program.
    HeadlessClock clock;
    RecordingTime time(clock);
    time.sleep_until(PaceTime::Instant(std::chrono::nanoseconds(2'500'000)));
    EXPECT_EQ(time.ns(), 2'500'000);
    EXPECT_EQ(clock.now, 2u);
    EXPECT_EQ(clock.delays, 1);
    clock.delay(10);
    EXPECT_EQ(time.ns(), 12'500'000);
    time.sleep_until(PaceTime::Instant(std::chrono::nanoseconds(5'000'000)));  // past
    EXPECT_EQ(time.ns(), 12'500'000);
}

TEST(Video, TheToneTrackLaysEachToneAtItsTimeAndANewOneCutsTheOld) {
    int64_t now = 0;
    ToneTrack track([&now] { return now; }, 1000);
    const Tone tone{100.0, 10};  // ten samples at 1000 a second
    const std::vector<int16_t> samples = tone_samples(tone, 1000);
    std::vector<int16_t> out;
    track.take_until(3, out);
    now = 5'000'000;  // sample 5
    track.sound(tone);
    now = 9'000'000;  // sample 9: the first tone is cut there
    track.sound(tone);
    track.take_until(25, out);
    std::vector<int16_t> expected(25, 0);
    std::copy(samples.begin(), samples.begin() + 4, expected.begin() + 5);
    std::copy(samples.begin(), samples.end(), expected.begin() + 9);
    EXPECT_EQ(out, expected);
}

}  // namespace
