#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "present/look.h"

// What --replay FILE --video OUT asks for: absolute paths, the picture's
// whole factor of the page and its look.
struct VideoRequest {
    std::string recording;
    std::string video;
    int scale = 2;
    Look look = Look::kSharp;
};

// The frames a second: the window shows the page every 32 ms, about 31
// times a second, so 30 shows every picture it shows (60 would show each
// twice).
inline constexpr int kVideoFrameRate = 30;
// After the game's end the final table stays this long, to be read: the
// game draws it in its last moment.
inline constexpr int64_t kFinalHoldNs = 5'000'000'000;
// The exit code of a video stopped before its end (a stop signal).
inline constexpr int kVideoStopped = 1;

// Renders the recording into the video, headless, as the window would have
// shown it at each frame's time, the bell's tones in the sound: written
// into OUT.part and renamed over OUT once whole. A progress line on err
// while it encodes, then one line that says what was made. Returns the exit
// code: 0; 2 for a bad recording, a name of no known video type, a file
// that cannot be written or an encoder this FFmpeg lacks; 3 when the game
// no longer plays as recorded; kVideoStopped when stop_asked() came true.
int render_video(const VideoRequest& request, const std::function<bool()>& stop_asked,
                 std::FILE* err);
