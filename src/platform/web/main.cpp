// The program in a browser tab: the session's recording, the settings, and
// main.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/game_script.h"
#include "game/real_pacer.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_host.h"
#include "platform/web/web_settings.h"
#include "session/session_recording.h"

namespace {

// The recording the player opened, which the page hands over for the load
// it reloaded for; null when there is none. The caller frees it.
// clang-format off
EM_JS(char*, take_recording_to_replay, (), {
    const text = Module.recordingToReplay;
    delete Module.recordingToReplay;
    if (typeof text !== "string") {
        return 0;
    }
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
// clang-format on

// clang-format off
EM_JS(void, tell_page_recording_refused, (const char* why), {
    if (Module.onProgramEnd) {
        Module.onProgramEnd(2, "The file opened is not a recording of this game: " +
                                   UTF8ToString(why));
    }
});
// clang-format on

// What the session records or replays: the recording opened, written to its
// file, or a new recording.
SessionRequest session_request() {
    SessionRequest request;
    char* replay = take_recording_to_replay();
    if (replay == nullptr) {
        request.record_file = kSessionRecordingPath;
        return request;
    }
    std::FILE* file = std::fopen(kReplayPath, "wb");
    if (file != nullptr) {
        std::fputs(replay, file);
        std::fclose(file);
    }
    std::free(replay);
    request.replay_file = kReplayPath;
    return request;
}

}  // namespace

int main() {
    // The host and the game's cells live as long as the page: the browser
    // ends them with the tab, and main returns at once to leave the main
    // thread to the page.
    auto* cells = new GameCells;
    auto* host = new WebHost([cells](Console& console) {
        RealPacer pacer;
        run_game(console, pacer, *cells);
    });
    auto* recording = new SessionRecording;
    if (MaybeFailure problem = recording->open(session_request())) {
        std::fprintf(stderr, "boxing: %s\n", problem->message.c_str());
        // The player knows the file by its own name, not by the program's.
        std::string_view why = problem->message;
        if (const std::string own = std::string(kReplayPath) + ":"; why.starts_with(own)) {
            why.remove_prefix(own.size());
        }
        tell_page_recording_refused(std::string(why).c_str());
        return 0;
    }
    recording->observe(host->console(), *cells);
    host->exit_code_of = [recording](int host_code) {
        recording->finish(stdout, stderr);
        return recording->exit_code(host_code);
    };
    // The bindings as the player left them, and kept as the controls screen
    // changes them.
    auto* settings = new WebSettings(WebSettings::load());
    host->host().set_bindings(settings->settings().bindings);
    host->host().on_bindings_changed = [settings](const Bindings& bindings) {
        settings->keep_bindings(bindings);
    };
    host->start(page_canvas_size());
    hand_host_to_page(host);
    return 0;
}
