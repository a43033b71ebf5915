// The program in a browser tab: the page's calls into it, the session's
// recording, and main.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "game/game_script.h"
#include "game/real_pacer.h"
#include "platform/web/web_host.h"
#include "platform/web/web_settings.h"
#include "present/window_dialogs.h"
#include "session/session_recording.h"

// The page's side (page.js) calls these with the host it was given at start
// and the key event's own fields.
namespace {

// The modifier bits of web_key_event, as page.js packs them.
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kAltGraph = 8;
constexpr int kCapsLock = 16;
constexpr int kNumLock = 32;

// The viewport in device pixels: the window's size.
// clang-format off
EM_JS(int, viewport_width, (),
      { return Math.round(window.innerWidth * (window.devicePixelRatio || 1)); });
// clang-format on
// clang-format off
EM_JS(int, viewport_height, (),
      { return Math.round(window.innerHeight * (window.devicePixelRatio || 1)); });
// clang-format on

// Every session records itself in the page's memory, for the record
// control to hand the player; a recording the player opens is played from
// its own file (named so for the messages about it).
constexpr const char* kRecordingPath = "/session.rec";
constexpr const char* kReplayPath = "replay.rec";

// What became of the recording the player opened, which the page keeps for
// the one load it reloads for.
enum class Opened { kNone = 0, kWritten = 1, kTooLarge = 2 };

// Writes the opened recording into path, byte for byte (a NUL in it as well,
// which the reader then refuses), when it is no larger than most_bytes.
// clang-format off
EM_JS(int, write_recording_to_replay, (const char* path, double most_bytes), {
    const text = sessionStorage.getItem("boxing-replay");
    if (text === null) {
        return 0;
    }
    sessionStorage.removeItem("boxing-replay");
    if (text.length > most_bytes || lengthBytesUTF8(text) > most_bytes) {
        return 2;
    }
    FS.writeFile(UTF8ToString(path), text);
    return 1;
});
// clang-format on

// clang-format off
EM_JS(void, tell_page_session_refused, (const char* why), {
    if (Module.onProgramEnd) {
        Module.onProgramEnd(2, UTF8ToString(why));
    }
});
// clang-format on

// What the session records or replays: the recording opened, written to its
// file, or a new recording; a failure for an opened file too large to read.
Result<SessionRequest> session_request() {
    SessionRequest request;
    switch (static_cast<Opened>(
        write_recording_to_replay(kReplayPath, static_cast<double>(kMostRecordingBytes)))) {
        case Opened::kNone:
            request.record_file = kRecordingPath;
            return request;
        case Opened::kTooLarge:
            return Failure{std::string(kReplayPath) + ": larger than " +
                           std::to_string(kMostRecordingBytes) + " bytes, more than any recording"};
        case Opened::kWritten:
            break;
    }
    request.replay_file = kReplayPath;
    return request;
}

// "#pace-figures" after the page's address: the program thread measures
// the pacer's sleeps instead of running the game (tests/web/web_figures.mjs).
// clang-format off
EM_JS(bool, page_asks_for_pace_figures, (), { return location.hash == "#pace-figures"; });
// clang-format on

// "#dialog-probe": the program thread asks one question in the program's
// dialog and says the answer, for the browser tests of the dialog's keys
// and clicks; the buttons' places on the page go to the console first.
// clang-format off
EM_JS(bool, page_asks_for_dialog_probe, (), { return location.hash == "#dialog-probe"; });
// clang-format on

void probe_dialog(Console& console) {
    const DialogRequest request{"Unhandled Error #5", "Line:1\nIllegal function call\nContinue?"};
    for (const DialogButton& button : layout_dialog(request, 640, 480).buttons) {
        std::printf("dialog button %s: %d %d %d %d\n", button.label.c_str(), button.rect.x,
                    button.rect.y, button.rect.width, button.rect.height);
    }
    const bool yes = console.dialogs.ask_yes_no(request.caption, request.text);
    std::printf("dialog answered: %s\n", yes ? "yes" : "no");
}

// The pacer's 10 ms sleep as the browser gives it: how late it wakes, over
// many sleeps, printed as one line for the figures script.
void measure_pace() {
    constexpr int kSleeps = 300;
    SteadyPaceTime time;
    std::vector<double> waits;
    for (int sleep = 0; sleep < kSleeps; ++sleep) {
        const auto start = time.now();
        time.sleep_until(start + std::chrono::milliseconds(10));
        waits.push_back(std::chrono::duration<double, std::milli>(time.now() - start).count());
    }
    std::sort(waits.begin(), waits.end());
    double sum = 0;
    for (double wait : waits) {
        sum += wait;
    }
    std::printf("pace figures: %d sleeps of 10 ms: mean %.3f ms, p95 %.3f ms, max %.3f ms\n",
                kSleeps, sum / kSleeps, waits[kSleeps * 95 / 100], waits.back());
}

// clang-format off
EM_JS(void, hand_host_to_page, (WebHost * host), {
    Module.host = host;
    if (Module.onHostStarted) {
        Module.onHostStarted();
    }
});
// clang-format on

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int web_key_event(WebHost* host, int down, int repeat, const char* code,
                                       const char* key, int modifiers) {
    BrowserKey event{code,
                     key,
                     (modifiers & kShift) != 0,
                     (modifiers & kCtrl) != 0,
                     (modifiers & kAlt) != 0,
                     (modifiers & kAltGraph) != 0};
    return static_cast<int>(host->key_event(
        down != 0, repeat != 0, event, (modifiers & kCapsLock) != 0, (modifiers & kNumLock) != 0));
}

EMSCRIPTEN_KEEPALIVE void web_resize(WebHost* host, int width, int height) {
    host->resize({width, height});
}

EMSCRIPTEN_KEEPALIVE void web_focus(WebHost* host, int on) {
    host->focus(on != 0);
}

EMSCRIPTEN_KEEPALIVE void web_click(WebHost* host, int x, int y) {
    host->click(x, y);
}

EMSCRIPTEN_KEEPALIVE void web_screenshot(WebHost* host) {
    host->screenshot();
}

EMSCRIPTEN_KEEPALIVE void web_download_recording(WebHost* host) {
    // While the game runs it is recorded beside its name.
    host->download_recording(RecordingFile::temporary_name(kRecordingPath));
}

}  // extern "C"

int main() {
    // The host and the game's cells live as long as the page: the browser
    // ends them with the tab, and main returns at once to leave the main
    // thread to the page.
    auto* cells = new GameCells;
    const bool pace_figures = page_asks_for_pace_figures();
    const bool dialog_probe = page_asks_for_dialog_probe();
    auto* host = new WebHost([cells, pace_figures, dialog_probe](Console& console) {
        if (pace_figures) {
            measure_pace();
            return;
        }
        if (dialog_probe) {
            // A page to draw the dialog over, as the game's.
            console.screen.set_screen_mode(12, 0, 0, 0, 1);
            probe_dialog(console);
            return;
        }
        RealPacer pacer;
        run_game(console, pacer, *cells);
    });
    auto* recording = new SessionRecording;
    if (!pace_figures && !dialog_probe) {
        const Result<SessionRequest> request = session_request();
        MaybeFailure problem;
        if (!request.ok()) {
            problem = request.failure();
        } else {
            problem = recording->open(request.value());
        }
        if (problem) {
            std::fprintf(stderr, "boxing: %s\n", problem->message.c_str());
            const std::string why = (request.ok() && request.value().record_file
                                         ? "The session cannot be recorded: "
                                         : "The file opened is not a recording of this game: ") +
                                    problem->message;
            tell_page_session_refused(why.c_str());
            return 0;
        }
        recording->observe(host->console(), *cells);
        host->exit_code_of = [recording](int host_code) {
            recording->finish(stdout, stderr);
            return recording->exit_code(host_code);
        };
    }
    // The bindings as the player left them, and kept as the controls screen
    // changes them.
    auto* settings = new WebSettings(WebSettings::load());
    host->host().set_bindings(settings->settings().bindings);
    host->host().on_bindings_changed = [settings](const Bindings& bindings) {
        settings->keep_bindings(bindings);
    };
    host->start({viewport_width(), viewport_height()});
    hand_host_to_page(host);
    return 0;
}
