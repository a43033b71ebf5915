// The program in a browser tab: the session's recording, the settings, and
// main.
#include <emscripten.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "game/game_script.h"
#include "game/real_pacer.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_host.h"
#include "platform/web/web_settings.h"
#include "session/session_recording.h"

namespace {

// What became of the recording the player opened, which the page hands over
// for the load it reloaded for.
enum class Opened { kNone = 0, kWritten = 1, kTooLarge = 2 };

// Writes the opened recording into path, byte for byte (a NUL in it as well,
// which the reader then refuses), when it is no larger than most_bytes.
// clang-format off
EM_JS(int, write_recording_to_replay, (const char* path, double most_bytes), {
    const text = Module.recordingToReplay;
    delete Module.recordingToReplay;
    if (typeof text !== "string") {
        return 0;
    }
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
            request.record_file = kSessionRecordingPath;
            return request;
        case Opened::kTooLarge:
            return Failure{"larger than " + std::to_string(kMostRecordingBytes) +
                           " bytes, more than any recording"};
        case Opened::kWritten:
            break;
    }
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
    const Result<SessionRequest> request = session_request();
    MaybeFailure problem = request.ok() ? recording->open(request.value()) : request.failure();
    if (problem) {
        std::fprintf(stderr, "boxing: %s\n", problem->message.c_str());
        // The player knows the file by its own name, not by the program's:
        // "/replay.rec:4: ..." is told as "line 4: ...".
        std::string message = problem->message;
        if (const std::string own = std::string(kReplayPath) + ":"; message.starts_with(own)) {
            message.erase(0, own.size());
            if (message.starts_with(' ')) {
                message.erase(0, 1);
            } else if (!message.empty() && std::isdigit(static_cast<unsigned char>(message[0]))) {
                message.insert(0, "line ");
            }
        }
        const std::string why = (request.ok() && request.value().record_file
                                     ? "The session cannot be recorded: "
                                     : "The file opened is not a recording of this game: ") +
                                message;
        tell_page_session_refused(why.c_str());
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
