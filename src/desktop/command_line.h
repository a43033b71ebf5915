#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/failure.h"
#include "present/look.h"

// What the command line asks of one run. Settings left unset here come from
// the settings file, then from the defaults; none of these is saved.
struct CommandLine {
    bool help = false;
    bool version = false;
    std::optional<bool> full_screen;
    std::optional<int> scale;
    // Absolute: a relative path on the command line is taken from the folder
    // the program was started in.
    std::optional<std::string> screenshot_dir;
    // Absolute, as above: the file to record the session into, or the
    // recording to play back (in the window, or headless: no window, no
    // waiting, the outcome on standard output).
    std::optional<std::string> record_file;
    std::optional<std::string> replay_file;
    bool headless = false;
    // Absolute, as above: the video to render the replayed recording into,
    // with no window and no waiting.
    std::optional<std::string> video_file;
    std::optional<Look> look;
};

// The whole window factors a user may ask for.
constexpr int kMinScale = 1;
constexpr int kMaxScale = 8;

// Reads argv[1..] with getopt_long: the options, or what is wrong with them
// (the program then exits with 2). start_folder makes relative paths
// absolute; an empty one (the folder could not be read) turns a relative
// path into a failure.
Result<CommandLine> parse_command_line(const std::vector<std::string>& arguments,
                                       const std::string& start_folder);

// The --help text, one line an option.
std::string usage_text();

// "boxing" and the version.
std::string version_text();

// Where the user should look after a bad command line.
constexpr const char* kTryHelp = "Try 'boxing --help'.";

// The folder the program was started in (start-up makes the executable's
// folder current later, so relative paths are resolved against this one);
// empty when it cannot be read.
std::string current_folder();

// path itself when it is absolute, else start_folder/path; empty when the
// path is relative and start_folder is empty.
std::string absolute_path(const std::string& path, const std::string& start_folder);
