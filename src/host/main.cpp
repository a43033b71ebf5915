#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "game/game_script.h"
#include "game/real_pacer.h"
#include "host/command_line.h"
#include "host/host.h"
#include "host/session_recording.h"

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
    if (!recording.open(command_line.options)) {
        return SessionRecording::kBadRecording;
    }
    if (recording.headless()) {
        return recording.run_headless();
    }
    DisplaySettings display;
    display.scale = command_line.options.scale.value_or(0);
    display.full_screen = command_line.options.full_screen.value_or(false);
    GameCells cells;
    Host host(
        [&cells](Console& console) {
            RealPacer pacer;
            run_game(console, pacer, cells);
        },
        display);
    recording.observe(host.console(), cells);
    return recording.exit_code(host.run());
}
