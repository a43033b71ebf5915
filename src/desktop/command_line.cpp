// Reading the command line in the getopt_long conventions, and the --help
// and --version texts.
#include "desktop/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "host/terminal_text.h"
#include "host/version.h"

namespace {

enum OptionCode : int {
    kHelp = 'h',
    kVersion = 'V',
    kFullScreen = 256,
    kWindow,
    kScale,
    kScreenshotDir,
    kRecord,
    kReplay,
    kHeadless,
    kVideo,
    kLook,
};

constexpr option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"fullscreen", no_argument, nullptr, kFullScreen},
    {"window", no_argument, nullptr, kWindow},
    {"scale", required_argument, nullptr, kScale},
    {"screenshot-dir", required_argument, nullptr, kScreenshotDir},
    {"record", required_argument, nullptr, kRecord},
    {"replay", required_argument, nullptr, kReplay},
    {"headless", no_argument, nullptr, kHeadless},
    {"video", required_argument, nullptr, kVideo},
    {"look", required_argument, nullptr, kLook},
    {nullptr, 0, nullptr, 0},
};

// The plus stops the parsing at the first argument that is not an option, and the colon makes a
// missing value come back as ':' instead of '?', which lets the two faults have their own
// messages.
constexpr const char* kShortOptions = "+:hV";

// The long option whose code is code, or null.
const option* find_option(int code) {
    // The name test keeps the end entry out: its code is 0, and so is optopt after an unknown long
    // option, which must give null here.
    for (const option& entry : kOptions) {
        if (entry.name != nullptr && entry.val == code) {
            return &entry;
        }
    }
    return nullptr;
}

// The option as it is written in full: "--scale", or "-x" for a short one.
std::string option_label(int code) {
    const option* known = find_option(code);
    if (known != nullptr) {
        return std::string("--") + known->name;
    }
    return std::string("-") + static_cast<char>(code);
}

// A whole number from kMinScale to kMaxScale, nothing else.
std::optional<int> parse_scale(std::string_view text) {
    // from_chars skips no blanks and takes no plus sign. "4x" stops before the end of the text, ""
    // and a number too large for int set problem, and "-1" or "9" parses but falls to the range
    // test.
    int value = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem != std::errc() || end != text.data() + text.size() || value < kMinScale ||
        value > kMaxScale) {
        return std::nullopt;
    }
    return value;
}

// Sets path to optarg made absolute; a failure instead for an empty path,
// or a relative one when the start folder could not be read.
MaybeFailure take_path(std::optional<std::string>& path, std::string_view what,
                       const std::string& start_folder) {
    // optarg is getopt_long's global for the value of the option just returned, so this has to run
    // before the next call of getopt_long.
    const std::string_view given(optarg);
    path = absolute_path(optarg, start_folder);
    // The empty value needs its own test: absolute_path turns "" with start folder "/a" into
    // "/a/", which is not empty. An empty result for a value that has text means a relative path
    // without a start folder.
    if (given.empty() || path->empty()) {
        return Failure{"invalid " + std::string(what) + " '" + printable(given) + "'" +
                       (given.empty() ? ": it is empty" : ": the current folder cannot be read")};
    }
    return std::nullopt;
}

// The long options that start as written does ("--he" for --help and
// --headless), as getopt_long matches abbreviations.
std::vector<std::string> long_options_starting(std::string_view written) {
    std::vector<std::string> found;
    if (!written.starts_with("--")) {
        return found;
    }
    // Cuts the dashes and any value off: in "--he=5" the sign is at 4, so 2 characters are kept,
    // "he". Without a sign, npos less 2 is still far beyond the end, and substr stops at the end
    // of the text.
    const std::string_view prefix = written.substr(2, written.find('=') - 2);
    for (const option& entry : kOptions) {
        if (entry.name != nullptr && std::string_view(entry.name).starts_with(prefix)) {
            found.push_back(std::string("'--") + entry.name + "'");
        }
    }
    return found;
}

// What getopt_long's '?' means: an unknown or ambiguous option (optopt 0 for
// a long one), or a long option without a value given one.
Failure unknown_option(const char* written) {
    // A code from the table means a long option that takes no value was given one: "--window=1"
    // leaves kWindow in optopt.
    const option* known = find_option(optopt);
    if (known != nullptr) {
        return Failure{"option '" + option_label(optopt) + "' doesn't allow an argument"};
    }
    // What remains non-zero is an unknown short option's letter, which may be any byte, hence
    // printable.
    if (optopt != 0) {
        return Failure{"invalid option -- '" +
                       printable(std::string(1, static_cast<char>(optopt))) + "'"};
    }
    // optopt is 0 from here on, so the written text has to tell the cases apart: "--re" matches
    // --record and --replay and is ambiguous, while "--foo" matches nothing.
    const std::vector<std::string> matches = long_options_starting(written);
    if (matches.size() > 1) {
        std::string text = "option '" + printable(written) + "' is ambiguous; possibilities:";
        for (const std::string& match : matches) {
            text += " " + match;
        }
        return Failure{text};
    }
    return Failure{"unrecognized option '" + printable(written) + "'"};
}

}  // namespace

std::string current_folder() {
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

// Joins text only: "." and ".." parts and links stay as they are, and nothing is looked up on the
// disk.
std::string absolute_path(const std::string& path, const std::string& start_folder) {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    if (start_folder.empty()) {
        return "";
    }
    // A start folder that ends in a slash, such as the root, gets no second one: "/" and "a.png"
    // give "/a.png".
    if (start_folder.back() == '/') {
        return start_folder + path;
    }
    return start_folder + "/" + path;
}

Result<CommandLine> parse_command_line(const std::vector<std::string>& arguments,
                                       const std::string& start_folder) {
    // getopt_long wants writable C strings and keeps its place in globals:
    // optind = 0 starts it afresh, opterr = 0 keeps its own messages off.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("boxing"));
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;
    optind = 0;
    opterr = 0;

    CommandLine options;
    for (;;) {
        const int code = getopt_long(argc, argv.data(), kShortOptions, kOptions, nullptr);
        if (code == -1) {
            break;
        }
        switch (code) {
            case kHelp:
                options.help = true;
                break;
            case kVersion:
                options.version = true;
                break;
            case kFullScreen:
                options.full_screen = true;
                break;
            case kWindow:
                options.full_screen = false;
                break;
            case kScale:
                options.scale = parse_scale(optarg);
                if (!options.scale) {
                    return Failure{"invalid scale '" + printable(optarg) +
                                   "': a whole number from 1 to 8"};
                }
                break;
            case kScreenshotDir:
                if (MaybeFailure problem =
                        take_path(options.screenshot_dir, "screenshot folder", start_folder)) {
                    return *problem;
                }
                break;
            case kRecord:
                if (MaybeFailure problem =
                        take_path(options.record_file, "recording file", start_folder)) {
                    return *problem;
                }
                break;
            case kReplay:
                if (MaybeFailure problem =
                        take_path(options.replay_file, "recording file", start_folder)) {
                    return *problem;
                }
                break;
            case kHeadless:
                options.headless = true;
                break;
            case kVideo:
                if (MaybeFailure problem =
                        take_path(options.video_file, "video file", start_folder)) {
                    return *problem;
                }
                break;
            case kLook:
                options.look = look_named(optarg);
                if (!options.look) {
                    return Failure{"invalid look '" + printable(optarg) + "': sharp or crt"};
                }
                break;
            case ':':
                return Failure{"option '" + option_label(optopt) + "' requires an argument"};
            default:
                return unknown_option(argv[optind - 1]);
        }
    }
    if (optind < argc) {
        return Failure{"unexpected argument '" + printable(argv[optind]) + "'"};
    }
    if (options.record_file && options.replay_file) {
        return Failure{"--record and --replay cannot be given together"};
    }
    if (options.headless && !options.replay_file) {
        return Failure{"--headless plays a recording back: it needs --replay FILE"};
    }
    if (options.video_file && !options.replay_file) {
        return Failure{"--video renders a recording: it needs --replay FILE"};
    }
    return options;
}

std::string usage_text() {
    return "Usage: boxing [OPTION]...\n"
           "A boxing game for one player at the keyboard.\n"
           "\n"
           "      --fullscreen          start in full screen\n"
           "      --window              start in a window\n"
           "      --scale=N             the window's size as a whole factor of 640x480, 1 to 8\n"
           "      --screenshot-dir=DIR  save screenshots (Print Screen) into DIR\n"
           "      --record=FILE         record the session into FILE\n"
           "      --replay=FILE         play the recording FILE back in the window\n"
           "      --headless            with --replay: no window and no waiting; print the\n"
           "                            outcome, exit 3 if the game no longer plays the same\n"
           "      --video=FILE          with --replay: render the recording into the video\n"
           "                            FILE (.mp4, .webm or .mkv), at --scale (2 unless\n"
           "                            given) and --look (sharp unless given)\n"
           "      --look=LOOK           the picture: sharp, or crt (scanlines and phosphor\n"
           "                            mask)\n"
           "  -h, --help                show this help and exit\n"
           "  -V, --version             show the version and exit\n"
           "\n"
           "The window's size, full-screen state and look are remembered in\n"
           "$XDG_CONFIG_HOME/boxing/boxing.conf (~/.config/boxing/boxing.conf), which may\n"
           "also name the screenshot folder; options given here win for one run and are\n"
           "not saved. Screenshots go to the Boxing folder in the pictures folder\n"
           "unless another is given.\n"
           "\n"
           "Exit status: 0 at a normal end, 1 for a video stopped before its end, 2 for\n"
           "a bad command line, recording or video file, 3 for a replay that diverged,\n"
           "100 when the window cannot start, 101 when the display went away under it.\n";
}

std::string version_text() {
    return "boxing " + program_version() + "\n";
}
