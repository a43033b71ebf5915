#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/command_line.h"
#include "host/bindings.h"
#include "host/failure.h"
#include "present/display_settings.h"

// What the program remembers between runs, in the settings file: plain
// "key = value" lines, with "#" starting a comment line.
struct Settings {
    DisplaySettings display;
    // Where Print Screen saves its pictures: an absolute folder, or one
    // starting with "~/"; empty for the pictures folder's Boxing folder.
    std::string screenshot_dir;
    // The keys and pad buttons of each game key ("bind.left = ..." lines).
    Bindings bindings = Bindings::defaults();
};

enum class SettingType { kWholeNumber, kTrueFalse, kFolder, kLook };

// One line of the settings file: its key, its type, its default (as the
// file writes it) and the variable it fills. Exactly one of the
// variables is set, the one of its type.
struct SettingEntry {
    std::string_view name;
    SettingType type;
    std::string_view default_value;
    std::string_view comment;  // the line written above it
    int* whole_number = nullptr;
    int minimum = 0;
    int maximum = 0;
    bool* true_false = nullptr;
    std::string* folder = nullptr;
    Look* look = nullptr;
};

// The table of settings, filling the variables of settings.
std::vector<SettingEntry> setting_table(Settings& settings);

// Reads the text of a settings file into settings, every entry first taking
// its default. Each malformed line, unknown key or bad value is one problem
// line "FILE:LINE: what is wrong" and is otherwise ignored.
std::vector<std::string> read_settings(std::string_view text, const std::string& file_name,
                                       Settings& settings);

// The settings file's text for settings: every entry with its comment.
std::string write_settings(const Settings& settings);

// The text of a settings file after a run, from text as it was read into
// `was`: each line of a setting whose value changed says the new value, a
// changed setting the file lacks is added at the end with its comment, and
// every other line (comments, unknown keys, bad lines, blank lines) stays as
// it was, in its place.
std::string updated_settings_text(std::string_view text, const Settings& was, const Settings& now);

// The settings for one run: the remembered ones, with what the command line
// gives in their place.
Settings settings_for_run(const Settings& remembered, const CommandLine& options);

// What to remember after a run: the remembered settings, with the window's
// factor and full-screen state where the player changed them during the run
// (what the command line gave for the run alone is not kept).
Settings settings_to_remember(const Settings& remembered, const DisplaySettings& at_start,
                              const DisplaySettings& at_end);

// The settings file of a run: what was read, and whether it may be written
// back at the end.
struct SettingsFile {
    std::string path;  // empty: no home folder to keep one in
    Settings settings;
    bool existed = false;
    std::string text;  // as it was read
    // False after a read error: a file that could not be read is left alone.
    bool writable = true;
    // Lines for standard error.
    std::vector<std::string> problems;
};

// Reads path (empty: nothing to read). A missing file gives the defaults
// quietly; one that cannot be read gives them with one problem line.
SettingsFile load_settings_file(const std::string& path);

// Writes settings to the file when they differ from what was read (or there
// was no file), creating its folders with mode 0700, keeping the player's
// own lines (updated_settings_text) and replacing the file atomically
// through its links (write_file_atomically). A file the player made
// read-only is left alone, with a failure that says so.
MaybeFailure save_settings_file(SettingsFile& file, const Settings& settings);
