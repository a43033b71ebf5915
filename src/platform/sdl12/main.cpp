// The desktop program: the command line, the settings, the recording and the
// SDL host, from start to exit code.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/command_line.h"
#include "desktop/settings.h"
#include "desktop/user_folders.h"
#include "game/game_script.h"
#include "game/real_pacer.h"
#include "platform/sdl12/sdl_host.h"
#include "session/session_recording.h"

namespace {

// The folder the program was started in: start-up makes the executable's
// folder current, so relative paths are resolved against this one first.
std::string start_folder() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Too long for the buffer: try a larger one. Gone or unreadable: no
        // relative path can be resolved.
        if (errno != ERANGE || buffer.size() >= (1u << 20)) {
            return "";
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

void report(const std::string& line) {
    if (!line.empty()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLineResult command_line =
        parse_command_line(std::vector<std::string>(argv + 1, argv + argc), start_folder());
    if (!command_line.ok()) {
        std::fprintf(stderr, "%s\n%s\n", command_line.error.c_str(), kTryHelp);
        return 2;
    }
    if (command_line.options.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (command_line.options.version) {
        std::fputs(version_text().c_str(), stdout);
        return 0;
    }
    SessionRecording recording;
    const CommandLine& options = command_line.options;
    if (!recording.open({options.record_file, options.replay_file, options.headless})) {
        return SessionRecording::kBadRecording;
    }
    if (recording.headless()) {
        return recording.run_headless();
    }
    // The remembered settings, with the command line's in their place for
    // this run; what the player changed of the window is kept at the end.
    const UserFolders folders = user_folders();
    const SettingsFile remembered = load_settings_file(folders.settings_file());
    for (const std::string& problem : remembered.problems) {
        report(problem);
    }
    const Settings run = settings_for_run(remembered.settings, command_line.options);
    GameCells cells;
    SdlHost host(
        [&cells](Console& console) {
            RealPacer pacer;
            run_game(console, pacer, cells);
        },
        run.display);
    host.set_screenshot_folder(folders.screenshot_folder(run.screenshot_dir));
    recording.observe(host.console(), cells);
    // After the run, or when the display went away in the middle of it.
    const auto finish = [&](int host_code) {
        const int exit_code = recording.exit_code(host_code);
        report(save_settings_file(remembered, settings_to_remember(remembered.settings, run.display,
                                                                   host.display_settings())));
        return exit_code;
    };
    host.on_display_lost = [&finish] { return finish(SdlHost::kDisplayLost); };
    return finish(host.run());
}
