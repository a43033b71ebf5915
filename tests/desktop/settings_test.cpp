#include "desktop/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/files.h"
#include "support/failure_text.h"
#include "support/temporary_folder.h"
#include "support/text_file.h"

namespace {

struct ReadCase {
    std::string text;
    int scale;
    bool full_screen;
    std::string screenshot_dir;
    std::vector<std::string> problems;
};

TEST(Settings, ReadFillsTheVariablesAndReportsBadLines) {
    // A bad line changes nothing and reading goes on: after scale = 2 and four bad scales the
    // value is still 2. Line numbers count blank lines, so the colour on the second line is
    // reported as f:2. A # starts a comment only at the start of a line; inside a value, as in
    // fights #1, it belongs to the value.
    const std::vector<ReadCase> cases = {
        {"", 0, false, "", {}},
        {"scale = 3\nfullscreen = true\nscreenshot_dir = /srv/shots\n", 3, true, "/srv/shots", {}},
        {"  # a comment\n\n\tscale=2  \r\nfullscreen=false", 2, false, "", {}},
        {"screenshot_dir = ~/Pictures/fights #1\n", 0, false, "~/Pictures/fights #1", {}},
        {"scale = 4\nscale = 5\n", 5, false, "", {}},
        {"scale 3\n", 0, false, "", {"f:1: not a 'key = value' line, ignored"}},
        {"\ncolour = red\n", 0, false, "", {"f:2: unknown setting 'colour', ignored"}},
        {"scale = 2\nscale = 9\nscale = 2.5\nscale = x\nscale =\n",
         2,
         false,
         "",
         {"f:2: invalid scale '9' (a whole number from 0 to 8), ignored",
          "f:3: invalid scale '2.5' (a whole number from 0 to 8), ignored",
          "f:4: invalid scale 'x' (a whole number from 0 to 8), ignored",
          "f:5: invalid scale '' (a whole number from 0 to 8), ignored"}},
        {"fullscreen = yes\n",
         0,
         false,
         "",
         {"f:1: invalid fullscreen 'yes' (true or false), ignored"}},
        {"screenshot_dir = shots\n",
         0,
         false,
         "",
         {"f:1: invalid screenshot_dir 'shots' (an absolute folder, one starting with ~/, or "
          "nothing), ignored"}},
        {"= 3\nfullscreen = true\n", 0, true, "", {"f:1: unknown setting '', ignored"}},
    };
    for (const ReadCase& c : cases) {
        Settings settings;
        // No row expects 7, so a scale that read_settings failed to reset would show; the empty
        // text must bring it back to 0.
        settings.display.scale = 7;  // every entry starts from its default
        const std::vector<std::string> problems = read_settings(c.text, "f", settings);
        EXPECT_EQ(settings.display.scale, c.scale) << c.text;
        EXPECT_EQ(settings.display.full_screen, c.full_screen) << c.text;
        EXPECT_EQ(settings.screenshot_dir, c.screenshot_dir) << c.text;
        EXPECT_EQ(problems, c.problems) << c.text;
    }
}

// The look: a word of its own, given for one run by --look and kept when
// the controls screen changed it.
TEST(Settings, TheLookIsReadGivenAndKept) {
    Settings settings;
    EXPECT_TRUE(read_settings("look = crt\n", "f", settings).empty());
    EXPECT_EQ(settings.display.look, Look::kCrt);
    EXPECT_EQ(read_settings("look = soft\n", "f", settings),
              std::vector<std::string>{"f:1: invalid look 'soft' (sharp or crt), ignored"});
    EXPECT_EQ(settings.display.look, Look::kSharp);

    CommandLine options;
    options.look = Look::kCrt;
    const Settings run = settings_for_run(Settings{}, options);
    EXPECT_EQ(run.display.look, Look::kCrt);
    EXPECT_EQ(settings_to_remember(Settings{}, run.display, run.display).display.look, Look::kSharp)
        << "--look is for one run";
    DisplaySettings changed = run.display;
    changed.look = Look::kSharp;
    Settings remembered;
    remembered.display.look = Look::kCrt;
    EXPECT_EQ(settings_to_remember(remembered, run.display, changed).display.look, Look::kSharp);
}

TEST(Settings, WrittenTextReadsBackTheSame) {
    Settings written;
    written.display.scale = 5;
    written.display.full_screen = true;
    written.screenshot_dir = "/home/player/my shots = #1";
    written.display.look = Look::kCrt;
    Settings read;
    EXPECT_TRUE(read_settings(write_settings(written), "f", read).empty());
    EXPECT_EQ(write_settings(read), write_settings(written));
    EXPECT_EQ(read.display.scale, 5);
    EXPECT_TRUE(read.display.full_screen);
    EXPECT_EQ(read.screenshot_dir, written.screenshot_dir);
    EXPECT_EQ(read.display.look, Look::kCrt);

    // Every key is written with the comment that says what it is.
    const std::string defaults = write_settings(Settings{});
    EXPECT_NE(defaults.find("\nscale = 0\n"), std::string::npos) << defaults;
    EXPECT_NE(defaults.find("\nfullscreen = false\n"), std::string::npos) << defaults;
    EXPECT_NE(defaults.find("\nscreenshot_dir =\n"), std::string::npos) << defaults;
    EXPECT_NE(defaults.find("\nlook = sharp\n"), std::string::npos) << defaults;
}

TEST(Settings, CommandLineWinsForTheRunAndIsNotRemembered) {
    Settings remembered;
    remembered.display.scale = 2;
    remembered.screenshot_dir = "/srv/shots";
    CommandLine options;
    options.full_screen = true;
    options.scale = 4;
    options.screenshot_dir = "/tmp/today";
    // An option that was given replaces the remembered value; one without a value lets it through,
    // as the empty CommandLine shows with scale 2.
    const Settings run = settings_for_run(remembered, options);
    EXPECT_EQ(run.display.scale, 4);
    EXPECT_TRUE(run.display.full_screen);
    EXPECT_EQ(run.screenshot_dir, "/tmp/today");
    EXPECT_EQ(settings_for_run(remembered, CommandLine{}).display.scale, 2);

    struct Case {
        DisplaySettings at_end;
        int kept_scale;
        bool kept_full_screen;
    };
    // The run started at factor 4 in full screen, from the command line.
    const std::vector<Case> cases = {
        {{4, true}, 2, false},   // left as it started: the file keeps its values
        {{4, false}, 2, false},  // Alt+Enter back to the window
        {{3, true}, 3, false},   // a resize
    };
    for (const Case& c : cases) {
        // Each display setting is compared between the run's start and its end, and only one that
        // changed is taken from the end. For {3, true}, the scale went from 4 to 3 and is kept as
        // 3, while full screen is as it started, so the remembered false stays.
        const Settings kept = settings_to_remember(remembered, run.display, c.at_end);
        EXPECT_EQ(kept.display.scale, c.kept_scale);
        EXPECT_EQ(kept.display.full_screen, c.kept_full_screen);
        // The folder from the command line, /tmp/today, must not reach the file.
        EXPECT_EQ(kept.screenshot_dir, "/srv/shots");
    }
    // With no command line the start equals the remembered settings, so a switch to full screen
    // during the run is remembered.
    const Settings toggled =
        settings_to_remember(Settings{}, DisplaySettings{0, false}, DisplaySettings{0, true});
    EXPECT_TRUE(toggled.display.full_screen);
}

TEST(SettingsFile, SaveCreatesPrivateFoldersAndLoadReadsItBack) {
    TemporaryFolder folder;
    const std::string path = folder.file("config/boxing/boxing.conf");
    SettingsFile first = load_settings_file(path);
    EXPECT_TRUE(first.problems.empty());

    Settings changed = first.settings;
    changed.display.full_screen = true;
    EXPECT_EQ(message_of(save_settings_file(first, changed)), "");
    for (const char* made : {"config", "config/boxing"}) {
        struct stat status {};
        ASSERT_EQ(stat(folder.file(made).c_str(), &status), 0) << made;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << made;
    }
    SettingsFile second = load_settings_file(path);
    EXPECT_TRUE(second.problems.empty());
    EXPECT_TRUE(second.settings.display.full_screen);

    // Nothing changed: the file, with the player's own lines, stays as it is.
    write_text(path, read_text(path) + "# my note\nbogus\n");
    SettingsFile edited = load_settings_file(path);
    EXPECT_EQ(edited.problems.size(), 1u);
    EXPECT_EQ(message_of(save_settings_file(edited, edited.settings)), "");
    EXPECT_NE(read_text(path).find("# my note\nbogus\n"), std::string::npos);

    // Two saves in one run (a rebinding at once, the window at the end): the
    // second keeps the first.
    Settings rebound = edited.settings;
    rebound.bindings.set(GameKey::kUp, {BoundInput::key('w')});
    EXPECT_EQ(message_of(save_settings_file(edited, rebound)), "");
    Settings windowed = edited.settings;
    windowed.display.full_screen = false;
    EXPECT_EQ(message_of(save_settings_file(edited, windowed)), "");
    SettingsFile third = load_settings_file(path);
    EXPECT_EQ(third.settings.bindings, rebound.bindings);
    EXPECT_FALSE(third.settings.display.full_screen);
    EXPECT_NE(read_text(path).find("# my note\nbogus\n"), std::string::npos);
}

TEST(SettingsFile, UnreadableFileGivesTheDefaultsAndIsLeftAlone) {
    TemporaryFolder folder;
    const std::string path = folder.file("boxing.conf");
    // A folder in the file's place cannot be read as a file, whoever runs the test.
    std::filesystem::create_directory(path);
    SettingsFile file = load_settings_file(path);
    // The next line indexes the list, so the count has to be certain first.
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_EQ(file.problems[0], "boxing: cannot read " + path +
                                    ": Is a directory; playing with the default settings");
    EXPECT_EQ(file.settings.display.scale, 0);
    Settings changed = file.settings;
    changed.display.scale = 3;
    // The load has already reported the trouble. The save then does nothing and returns no error,
    // so a file that could not be read is not replaced by defaults.
    EXPECT_EQ(message_of(save_settings_file(file, changed)), "");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(SettingsFile, UnwritableFolderIsReportedOnce) {
    // A file where the configuration folder should be: as root too, nothing
    // can be made under it. Found at the start, it is reported there.
    TemporaryFolder folder;
    write_text(folder.file("config"), "not a folder");
    const std::string path = folder.file("config/boxing/boxing.conf");
    SettingsFile blocked = load_settings_file(path);
    // A missing folder counts as a file not there yet, but a plain file in the path is a real
    // error, so the load reports it.
    EXPECT_EQ(blocked.problems,
              std::vector<std::string>{"boxing: cannot read " + path +
                                       ": Not a directory; playing with the default settings"});
    Settings changed = blocked.settings;
    changed.display.full_screen = true;
    // An empty message although nothing could be saved: the player was told at the start and is
    // not told again.
    EXPECT_EQ(message_of(save_settings_file(blocked, changed)), "");

    // Blocked after the start, it is reported at the save.
    const std::string later_path = folder.file("later/boxing/boxing.conf");
    // Here the folder is merely absent, so the load finds no problem and the later save is really
    // tried.
    SettingsFile later = load_settings_file(later_path);
    EXPECT_TRUE(later.problems.empty());
    write_text(folder.file("later"), "not a folder");
    // The settings reused from above have full screen on, which differs from the defaults in
    // later, so there is something to write.
    EXPECT_EQ(message_of(save_settings_file(later, changed)),
              "cannot save the settings in " + later_path + ": Not a directory");
}

TEST(SettingsFile, NoHomeFolderMeansNothingRemembered) {
    SettingsFile file = load_settings_file("");
    EXPECT_EQ(file.problems,
              std::vector<std::string>{"boxing: no home folder: the settings are not remembered"});
    // With an empty path there is nowhere to save to, and the save stays silent because the load
    // has said so.
    EXPECT_EQ(message_of(save_settings_file(file, file.settings)), "");
}

// Saves a change in a child process whose files may not grow past 100
// bytes: the write of the longer text gets SIGXFSZ, which ends the child in
// the middle of the save, or, with the signal ignored, fails as on a full
// disk. Returns the child's wait status.
int save_with_a_file_size_limit(const std::string& path, bool ignore_signal) {
    const pid_t child = fork();
    if (child == 0) {
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        rlimit small{100, 100};
        setrlimit(RLIMIT_FSIZE, &small);
        if (ignore_signal) {
            signal(SIGXFSZ, SIG_IGN);
        }
        SettingsFile file = load_settings_file(path);
        Settings changed = file.settings;
        changed.screenshot_dir = "/" + std::string(1000, 'x');
        const std::string error = message_of(save_settings_file(file, changed));
        _exit(error.ends_with(": File too large") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(SettingsFile, InterruptedSaveLeavesTheOldFileWhole) {
    TemporaryFolder folder;
    const std::string path = folder.file("boxing.conf");
    const std::string old_text = write_settings(Settings{});
    write_text(path, old_text);

    const int killed = save_with_a_file_size_limit(path, false);
    ASSERT_TRUE(WIFSIGNALED(killed));
    EXPECT_EQ(WTERMSIG(killed), SIGXFSZ);
    EXPECT_EQ(read_text(path), old_text);
    EXPECT_TRUE(std::filesystem::exists(path + ".saving"));

    const int full = save_with_a_file_size_limit(path, true);
    ASSERT_TRUE(WIFEXITED(full));
    EXPECT_EQ(WEXITSTATUS(full), 0) << "the failed write was not reported as such";
    EXPECT_EQ(read_text(path), old_text);
    // The killed save's temporary file was there until the next save, which
    // took it over and removed it when it failed.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 1);
}

TEST(Files, ReadSmallFileRefusesWhatIsNoSmallFile) {
    TemporaryFolder folder;
    write_text(folder.file("big"), std::string(200, 'x'));
    ASSERT_EQ(mkfifo(folder.file("pipe").c_str(), 0600), 0);
    const Result<std::optional<std::string>> absent = read_small_file(folder.file("absent"), 100);
    // An absent file is a success without a value and not an error, which lets a caller tell it
    // from a file that cannot be read.
    ASSERT_TRUE(absent.ok());
    EXPECT_FALSE(absent.value());
    // The limit is inclusive: 200 bytes are refused at 100 and read whole at 200.
    EXPECT_EQ(message_of(read_small_file(folder.file("big"), 100)), "File too large");
    EXPECT_EQ(read_small_file(folder.file("big"), 200).value(), std::string(200, 'x'));
    // A named pipe with no writer would block an ordinary open.
    EXPECT_EQ(message_of(read_small_file(folder.file("pipe"), 100)), "not a regular file");
}

SettingsChanges changes_between(const Settings& before, const Settings& now) {
    SettingsChanges changes;
    changes.note(before, now);
    return changes;
}

Settings settings_of(const std::string& text) {
    Settings settings;
    read_settings(text, "f", settings);
    return settings;
}

constexpr std::string_view kBindingsComment =
    "\n# The keys and pad buttons of each key the game reads, several to a line\n# "
    "(\"Left, Pad.DpadLeft\"); a key is named by its place on a US keyboard.\n";

// The save changes the lines of the settings that changed and nothing else.
TEST(Settings, MergedTextKeepsThePlayersLines) {
    Settings full_screen;
    full_screen.display.full_screen = true;
    Settings scaled = full_screen;
    scaled.display.scale = 3;
    Settings rebound = full_screen;
    rebound.bindings.set(GameKey::kUp, {BoundInput::key('w')});
    struct Case {
        std::string what;
        std::string text;
        Settings now;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"comments, unknown keys and bad lines in their places",
         "# mine\nvolume = 11\nfullscreen = false\nnonsense\n\nscale = 0\n", full_screen,
         "# mine\nvolume = 11\nfullscreen = true\nnonsense\n\nscale = 0\n"},
        {"a key given twice says the new value twice", "fullscreen = false\nfullscreen=false\n",
         full_screen, "fullscreen = true\nfullscreen = true\n"},
        {"CRLF lines keep their ends", "# mine\r\nfullscreen = false\r\n", full_screen,
         "# mine\r\nfullscreen = true\r\n"},
        {"a missing setting is added at the end", "# mine\nfullscreen = false", scaled,
         "# mine\nfullscreen = true\n\n# The window's size as a whole factor of 640x480, 1 to "
         "8; 0 for the largest that fits the desktop.\nscale = 3\n"},
        {"nothing changed", "# mine\nfullscreen = true\n", full_screen,
         "# mine\nfullscreen = true\n"},
        {"a binding changed in its place", "# mine\nbind.up = Up, Pad.DpadUp\nfullscreen = true\n",
         rebound, "# mine\nbind.up = W\nfullscreen = true\n"},
        {"a changed binding missing from the file is added under the bindings' comment",
         "fullscreen = true\n", rebound,
         "fullscreen = true\n" + std::string(kBindingsComment) + "bind.up = W\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string merged =
            merged_settings_text(c.text, changes_between(settings_of(c.text), c.now));
        EXPECT_EQ(merged, c.expected);
    }
}

// The changes of a run go into the text as it is when they are saved: what
// another game or the player wrote there meanwhile stays.
TEST(Settings, ChangesAreMergedIntoTheTextAsItIsNow) {
    struct Case {
        std::string what;
        std::string at_start;  // the text the run read
        std::function<void(Settings&)> change;
        std::string at_save;  // the text when the run saves
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"lines added while the game ran stay", "fullscreen = false\n",
         [](Settings& s) { s.display.full_screen = true; },
         "fullscreen = false\n# added\nvolume = 11\n", "fullscreen = true\n# added\nvolume = 11\n"},
        {"another game's value stays where this run changed another",
         "scale = 0\nfullscreen = false\n", [](Settings& s) { s.display.scale = 2; },
         "scale = 0\nfullscreen = true\n", "scale = 2\nfullscreen = true\n"},
        {"the same value: the later save wins", "fullscreen = false\n",
         [](Settings& s) {
             s.display.full_screen = false;
             s.display.scale = 1;
         },
         "fullscreen = true\n",
         "fullscreen = true\n\n# The window's size as a whole factor of 640x480, 1 to 8; 0 for "
         "the largest that fits the desktop.\nscale = 1\n"},
        {"a value changed back is still a change", "fullscreen = true\n",
         [](Settings& s) { s.display.full_screen = false; }, "fullscreen = true\n",
         "fullscreen = false\n"},
        {"the file gone: written whole", "fullscreen = false\n",
         [](Settings& s) { s.display.full_screen = true; }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Settings read = settings_of(c.at_start);
        Settings now = read;
        c.change(now);
        const SettingsChanges changes = changes_between(read, now);
        if (c.at_save.empty()) {
            const std::string whole = merged_settings_text(std::nullopt, changes);
            EXPECT_EQ(whole, write_settings(changes.applied_to(Settings{})));
            EXPECT_TRUE(settings_of(whole).display.full_screen);
            continue;
        }
        EXPECT_EQ(merged_settings_text(c.at_save, changes), c.expected);
    }
}

// A binding cleared or given another key reads back as the run left it,
// whatever lines the file had: an input another line had moved is written
// where it now belongs.
TEST(Settings, BindingsReadBackAsTheRunLeftThem) {
    struct Case {
        std::string what;
        std::string text;
        std::function<void(Bindings&)> change;
        std::string expected;
    };
    const std::string left_pads = "Pad.DpadLeft, Pad.LeftStickLeft, Pad.X, Pad.LeftShoulder";
    const std::vector<Case> cases = {
        {"a moved key's binding cleared", "bind.down = Left\n",
         [](Bindings& b) { b.set(GameKey::kDown, {}); },
         "bind.down =\n" + std::string(kBindingsComment) + "bind.left = " + left_pads + "\n"},
        {"a key moved twice", "bind.up = W\nbind.left = W\n",
         [](Bindings& b) { b.set(GameKey::kUp, {BoundInput::key('w')}); },
         "bind.up = W\nbind.left =\n"},
        {"a line between that would take the key back is written too",
         "bind.right = B\nbind.left = W\nbind.up = W\n",
         [](Bindings& b) { b.set(GameKey::kRight, {BoundInput::key('w')}); },
         "bind.right = W\nbind.left =\nbind.up =\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Settings read = settings_of(c.text);
        Settings now = read;
        c.change(now.bindings);
        const std::string merged = merged_settings_text(c.text, changes_between(read, now));
        EXPECT_EQ(merged, c.expected);
        EXPECT_EQ(settings_of(merged).bindings, now.bindings);
    }
}

// Every message that quotes the file (or the browser's stored text) shows
// its control bytes escaped: none clears the screen, sets the terminal's
// title or cuts the message at a NUL.
TEST(Settings, ControlBytesInMessagesAreEscaped) {
    struct Case {
        std::string what;
        std::string text;
        std::string name;
        std::string problem;
    };
    const std::string nul(1, '\0');
    const std::vector<Case> cases = {
        {"a value", "scale = 2" + nul + "\x1b[31m\n", "f",
         "f:1: invalid scale '2\\x00\\e[31m' (a whole number from 0 to 8), ignored"},
        {"a key", "colour\x1b = red\n", "f", "f:1: unknown setting 'colour\\e', ignored"},
        {"a game key", "bind.\x1b[2J = Left\n", "f", "f:1: unknown game key \"bind.\\e[2J\""},
        {"a key of a binding", "bind.left = Left, \x1b]0;pwned\x07\n", "f",
         "f:1: unknown key or button \"\\e]0;pwned\\x07\""},
        {"a key of a binding with a NUL", "bind.up = Up" + nul + "x\n", "f",
         "f:1: unknown key or button \"Up\\x00x\""},
        {"the file's name", "nonsense\n", "boxing\x1b[2J.conf",
         "boxing\\e[2J.conf:1: not a 'key = value' line, ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings;
        EXPECT_EQ(read_settings(c.text, c.name, settings), std::vector<std::string>{c.problem});
    }
}

// What the player did to the file stays done: its link, its other lines,
// its mode, its being read-only; an earlier save's leftovers go.
TEST(SettingsFile, SaveKeepsWhatThePlayerMadeOfTheFile) {
    // The two texts differ in one value, so comparing with saved also shows that the comment and
    // the unknown key were kept.
    const std::string mine = "# mine\nvolume = 11\nfullscreen = false\n";
    const std::string saved = "# mine\nvolume = 11\nfullscreen = true\n";
    struct Case {
        std::string what;
        // Prepares the folder; returns the path the program is given.
        std::function<std::string(const TemporaryFolder&)> prepare;
        // What follows the path in the message; empty when the save must succeed.
        std::string message;  // of the save
        std::function<void(const TemporaryFolder&)> check;
    };
    const auto mode_of = [](const std::string& path) {
        struct stat status {};
        // lstat looks at the name itself and does not follow a link, so a link put in the file's
        // place would not pass for the file.
        lstat(path.c_str(), &status);
        return status.st_mode & 07777;
    };
    const std::vector<Case> cases = {
        {"a symbolic link",
         [&](const TemporaryFolder& folder) {
             std::filesystem::create_directory(folder.file("dotfiles"));
             write_text(folder.file("dotfiles/boxing.conf"), mine);
             // A relative target is resolved from the folder the link is in, not from the folder
             // the test runs in.
             symlink("dotfiles/boxing.conf", folder.file("boxing.conf").c_str());
             return folder.file("boxing.conf");
         },
         "",
         [&](const TemporaryFolder& folder) {
             // Renaming a new file over the link would replace the link and leave the old text in
             // dotfiles; the save has to go to the target.
             EXPECT_TRUE(std::filesystem::is_symlink(folder.file("boxing.conf")));
             EXPECT_EQ(read_text(folder.file("dotfiles/boxing.conf")), saved);
             EXPECT_FALSE(std::filesystem::exists(folder.file("dotfiles/boxing.conf.saving")));
         }},
        {"its mode",
         [&](const TemporaryFolder& folder) {
             write_text(folder.file("boxing.conf"), mine);
             // Set by chmod because the mode of a newly made file depends on the umask. A save
             // that puts a new file in place has to carry this mode over.
             chmod(folder.file("boxing.conf").c_str(), 0640);
             return folder.file("boxing.conf");
         },
         "",
         [&](const TemporaryFolder& folder) {
             EXPECT_EQ(read_text(folder.file("boxing.conf")), saved);
             EXPECT_EQ(mode_of(folder.file("boxing.conf")), 0640u);
         }},
        {"read-only",
         [&](const TemporaryFolder& folder) {
             write_text(folder.file("boxing.conf"), mine);
             chmod(folder.file("boxing.conf").c_str(), 0444);
             return folder.file("boxing.conf");
         },
         " is read-only: the settings of this run are not saved",
         [&](const TemporaryFolder& folder) {
             // The refusal must leave both the text and the mode alone.
             EXPECT_EQ(read_text(folder.file("boxing.conf")), mine);
             EXPECT_EQ(mode_of(folder.file("boxing.conf")), 0444u);
         }},
        {"an earlier save killed half way",
         [&](const TemporaryFolder& folder) {
             write_text(folder.file("boxing.conf"), mine);
             write_text(folder.file("boxing.conf.saving"), "# half a file");
             write_text(folder.file("boxing.conf.Ab12Cd"), "# an older program's");
             write_text(folder.file("boxing.conf.Ef34Gh"), "# a save of now");
             const auto long_ago =
                 std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
             // Two hours old, this file counts as a leftover and is removed. The one named Ef34Gh
             // was written just now and could belong to a save still going on, so it stays. The
             // .saving file goes although it is new.
             std::filesystem::last_write_time(folder.file("boxing.conf.Ab12Cd"), long_ago);
             return folder.file("boxing.conf");
         },
         "",
         [&](const TemporaryFolder& folder) {
             EXPECT_EQ(read_text(folder.file("boxing.conf")), saved);
             EXPECT_FALSE(std::filesystem::exists(folder.file("boxing.conf.saving")));
             EXPECT_FALSE(std::filesystem::exists(folder.file("boxing.conf.Ab12Cd")));
             EXPECT_TRUE(std::filesystem::exists(folder.file("boxing.conf.Ef34Gh")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row, so files left by one cannot change the next.
        TemporaryFolder folder;
        const std::string path = c.prepare(folder);
        SettingsFile file = load_settings_file(path);
        Settings changed = file.settings;
        // Every prepared file says fullscreen = false, so there is a change to save in each row.
        changed.display.full_screen = true;
        const std::string message = message_of(save_settings_file(file, changed));
        // An expected error starts with the path as the program was given it.
        EXPECT_EQ(message, c.message.empty() ? "" : path + c.message);
        c.check(folder);
    }
}

}  // namespace
