// --replay FILE --video OUT: the recording replayed headless, its frames and
// its bell encoded as they come.
#include "video/video_render.h"

#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>

#include "host/terminal_text.h"
#include "present/refresh.h"
#include "session/session_recording.h"
#include "video/part_file.h"
#include "video/timed_replay.h"
#include "video/video_encoder.h"
#include "video/video_format.h"
#include "video/video_window.h"

namespace {

constexpr int kFailed = 2;

// Read through first, so that a bad file is refused before anything is
// written; then opened again for each replay.
MaybeFailure check_file(const std::string& path) {
    Result<std::unique_ptr<RecordingReader>> reader = RecordingReader::open(path);
    if (!reader.ok()) {
        return reader.failure();
    }
    if (!reader.value()->regular_file()) {
        return Failure{printable(path) +
                       ": a video is made from a recording file, which is "
                       "read twice; not from a pipe"};
    }
    return check_recording(*reader.value());
}

// "2:05.3"
std::string minutes_and_seconds(int64_t ns) {
    const int64_t tenths = ns / 100'000'000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                  static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
    return text;
}

// The progress line: in place on a terminal, a few times a second; a line
// at each tenth done elsewhere (a log).
class Progress {
  public:
    Progress(std::FILE* err, int64_t total, int rate)
        : err_(err), total_(total), rate_(rate), terminal_(::isatty(::fileno(err)) != 0) {}

    void update(int64_t done) {
        const auto now = std::chrono::steady_clock::now();
        if (terminal_) {
            if (now - shown_ < std::chrono::milliseconds(250) && done != total_) {
                return;
            }
        } else if (done * 10 / total_ == shown_tenths_ || done == total_) {
            return;
        }
        shown_ = now;
        shown_tenths_ = done * 10 / total_;
        std::fprintf(err_, "%sboxing: frame %lld of %lld, %.1fx real time%s", terminal_ ? "\r" : "",
                     static_cast<long long>(done), static_cast<long long>(total_), speed(done),
                     terminal_ ? "   " : "\n");
        std::fflush(err_);
    }
    // Before the last line, or an error.
    void end() {
        if (terminal_ && shown_ != std::chrono::steady_clock::time_point{}) {
            std::fputs("\n", err_);
        }
    }
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }
    // Seconds of video made per second of real time.
    double speed(int64_t done) const {
        return static_cast<double>(done) / rate_ / std::max(seconds(), 1e-3);
    }

  private:
    std::FILE* err_;
    int64_t total_;
    int rate_;
    bool terminal_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point shown_{};
    int64_t shown_tenths_ = 0;
};

int fail(std::FILE* err, const Failure& failure) {
    std::fprintf(err, "boxing: %s\n", failure.message.c_str());
    return kFailed;
}

}  // namespace

int render_video(const VideoRequest& request, const std::function<bool()>& stop_asked,
                 std::FILE* err) {
    const std::string shown_name = printable(request.video);
    const Result<VideoFormat> format = video_format_for(request.video);
    if (!format.ok()) {
        return fail(err, format.failure());
    }
    const Result<EncoderChoice> encoders = choose_encoders(format.value(), has_encoder);
    if (!encoders.ok()) {
        return fail(err, Failure{shown_name + ": " + encoders.failure().message});
    }
    if (MaybeFailure problem = check_file(request.recording)) {
        return fail(err, *problem);
    }

    // A first replay, with no pictures, for the game's length (and its way:
    // a game that no longer plays as recorded makes no video).
    Result<std::unique_ptr<RecordingReader>> reader = started_reader(request.recording, stop_asked);
    if (!reader.ok()) {
        return fail(err, reader.failure());
    }
    TimedReplay measured(kVideoFrameRate);
    const ReplayVerdict verdict = measured.play(*reader.value());
    if (replay_exit_code(verdict) != 0) {
        report_replay(verdict, request.recording, stdout, err);
        std::fprintf(err, "boxing: %s: not written\n", shown_name.c_str());
        return replay_exit_code(verdict);
    }
    const bool game_over = verdict.kind == ReplayVerdict::Kind::kMatched;
    const int64_t length = measured.now_ns() + (game_over ? kFinalHoldNs : 0);
    const int64_t frames = FrameTimes(kVideoFrameRate).due_before(length);

    Result<std::unique_ptr<PartFile>> file = PartFile::create(request.video);
    if (!file.ok()) {
        return fail(err, file.failure());
    }
    const Size size{640 * request.scale, 480 * request.scale};
    VideoSpec spec{file.value()->part_path(),
                   format.value(),
                   encoders.value(),
                   size.width,
                   size.height,
                   kVideoFrameRate,
                   TimedReplay::kSampleRate};
    Result<std::unique_ptr<VideoEncoder>> opened = VideoEncoder::open(spec);
    if (!opened.ok()) {
        return fail(err, Failure{opened.failure().message});
    }
    VideoEncoder& encoder = *opened.value();

    reader = started_reader(request.recording, stop_asked);
    if (!reader.ok()) {
        return fail(err, reader.failure());
    }
    TimedReplay replay(kVideoFrameRate);
    replay.dialogs().report = err;
    VideoWindow window(size);
    DisplayRefresh refresh(replay.console(), window, Size{},
                           DisplaySettings{request.scale, false, request.look});
    Progress progress(err, frames, kVideoFrameRate);
    MaybeFailure problem;
    bool stopped = false;
    // The sound up to a frame's time, after what was added before.
    std::vector<int16_t> sound;
    const auto add_sound_until = [&](int64_t frame) {
        sound.clear();
        ToneTrack& tones = replay.tones();
        tones.take_until(tones.sample_at(replay.frames().time_of(frame)), sound);
        return encoder.add_sound(sound.data(), sound.size());
    };
    replay.on_frame = [&](int64_t frame) {
        if (stop_asked()) {
            stopped = true;
        } else {
            // As the window's refresh: while the program shows its page.
            if (replay.console().flags.auto_display.load() != 0) {
                refresh.refresh();
            }
            if (refresh.failure()) {
                problem = Failure{shown_name + ": " + *refresh.failure()};
            }
        }
        if (!problem && !stopped) {
            problem = add_sound_until(frame);
        }
        if (!problem && !stopped) {
            problem = encoder.add_frame(window.pixels(), size.width, !window.take_presented());
        }
        if (problem || stopped) {
            replay.stop();
            return;
        }
        progress.update(frame + 1);
    };
    replay.play(*reader.value());
    replay.take_frames_before(length);
    if (!problem && !stopped) {
        problem = add_sound_until(encoder.frames());
    }
    if (!problem && !stopped) {
        problem = encoder.finish();
    }
    if (!problem && !stopped) {
        problem = file.value()->commit();
    }
    progress.end();
    if (stopped) {
        std::fprintf(err, "boxing: stopped: %s is not written\n", shown_name.c_str());
        return kVideoStopped;
    }
    if (problem) {
        return fail(err, *problem);
    }
    const int64_t made = encoder.frames();
    std::fprintf(
        err,
        "boxing: %s: %s of video, %lld frames of %dx%d at %d a second, %.*s and %.*s; "
        "made in %.1f s (%.1fx real time)\n",
        shown_name.c_str(), minutes_and_seconds(made * 1'000'000'000 / kVideoFrameRate).c_str(),
        static_cast<long long>(made), size.width, size.height, kVideoFrameRate,
        static_cast<int>(spec.encoders.video.label.size()), spec.encoders.video.label.data(),
        static_cast<int>(spec.encoders.audio.label.size()), spec.encoders.audio.label.data(),
        progress.seconds(), progress.speed(made));
    return 0;
}
