// The desktop program: the command line, the settings, the recording and the
// SDL host, from start to exit code.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/command_line.h"
#include "desktop/settings.h"
#include "desktop/stop_signals.h"
#include "desktop/user_folders.h"
#include "desktop/video_program.h"
#include "game/game_script.h"
#include "game/real_pacer.h"
#include "platform/sdl12/sdl_host.h"
#include "session/session_recording.h"

namespace {

void report(const MaybeFailure& problem) {
    if (problem) {
        std::fprintf(stderr, "boxing: %s\n", problem->message.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything else, so that a stop signal never meets the default
    // action while the program starts (reading a recording can take a while)
    // nor while it ends.
    const StopSignals stop_signals(StopSignals::Scope::kUntilTheExit);
    const Result<CommandLine> command_line =
        parse_command_line(std::vector<std::string>(argv + 1, argv + argc), current_folder());
    if (!command_line.ok()) {
        report(command_line.failure());
        std::fprintf(stderr, "%s\n", kTryHelp);
        return 2;
    }
    const CommandLine& options = command_line.value();
    if (options.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(version_text().c_str(), stdout);
        return 0;
    }
    if (options.video_file) {
        // Made by a program of its own, which loads FFmpeg.
        std::fprintf(stderr, "boxing: %s\n",
                     run_video_program(std::vector<std::string>(argv + 1, argv + argc)).c_str());
        return 2;
    }
    SessionRecording recording;
    if (MaybeFailure problem =
            recording.open({options.record_file, options.replay_file, options.headless},
                           [&stop_signals] { return stop_signals.received() != 0; })) {
        // Stopped while it waited for a pipe: the orderly end of any stop.
        if (recording.stopped()) {
            return 0;
        }
        report(problem);
        return SessionRecording::kBadRecording;
    }
    if (recording.headless()) {
        recording.run_headless();
        return recording.exit_code(0);
    }
    // The remembered settings, with the command line's in their place for
    // this run; what the player changed of the window is kept at the end.
    const UserFolders folders = user_folders();
    SettingsFile remembered = load_settings_file(folders.settings_file());
    for (const std::string& problem : remembered.problems) {
        std::fprintf(stderr, "%s\n", problem.c_str());
    }
    const Settings run = settings_for_run(remembered.settings, options);
    GameCells cells;
    SdlHost host(
        [&cells](Console& console) {
            RealPacer pacer;
            run_game(console, pacer, cells);
        },
        run.display);
    host.set_screenshot_folder(folders.screenshot_folder(run.screenshot_dir));
    host.set_bindings(run.bindings);
    // A rebinding is kept at once, not only at a normal end.
    host.set_bindings_changed([&remembered](const Bindings& bindings) {
        Settings changed = remembered.settings;
        changed.bindings = bindings;
        report(save_settings_file(remembered, changed));
    });
    recording.observe(host.console(), cells);
    // After the run, or when the display went away in the middle of it.
    const auto finish = [&](int host_code) {
        recording.finish(stdout, stderr);
        const int exit_code = recording.exit_code(host_code);
        Settings kept =
            settings_to_remember(remembered.settings, run.display, host.display_settings());
        kept.bindings = host.bindings();
        report(save_settings_file(remembered, kept));
        return exit_code;
    };
    host.on_display_lost = [&finish] { return finish(SdlHost::kDisplayLost); };
    return finish(host.run());
}
