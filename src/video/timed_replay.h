#pragma once

#include <cstdint>
#include <functional>

#include "host/headless.h"
#include "session/recording.h"
#include "session/replayer.h"
#include "video/recording_time.h"
#include "video/tone_track.h"

// A recording replayed with no window and no waiting, on the recording's
// time (RecordingTime), with a video's frames taken as their times come:
// on_frame(k) is called once for each frame k, in order, while the page is
// the one frame k shows. The bell's tones go on the tone track.
class TimedReplay {
  public:
    static constexpr int kSampleRate = 48000;

    explicit TimedReplay(int frame_rate);
    TimedReplay(const TimedReplay&) = delete;
    TimedReplay& operator=(const TimedReplay&) = delete;

    std::function<void(int64_t frame)> on_frame;

    // The whole replay of a started recording, up to the game's end (or
    // where the recording ends, or stop()); how it went.
    ReplayVerdict play(RecordingReader& reader);
    // The frames whose time comes before `ns`, with the page as it is now
    // (the last picture held after the replay).
    void take_frames_before(int64_t ns);
    // From on_frame: the replay ends at the program's next checkpoint or
    // wait, and takes no more frames.
    void stop();

    Console& console() { return machine_.console; }
    HeadlessDialogs& dialogs() { return machine_.dialogs; }
    ToneTrack& tones() { return tones_; }
    const FrameTimes& frames() const { return frames_; }
    int64_t now_ns() const { return time_.ns(); }

  private:
    ToneTrack tones_;
    HeadlessMachine machine_;
    RecordingTime time_;
    FrameTimes frames_;
    bool stopped_ = false;
};
