#pragma once

#include <cstdint>
#include <optional>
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

// The most a settings text may hold, in a file or in the browser's storage:
// a settings file is a few lines, and anything much larger is not one.
constexpr size_t kMostSettingsBytes = 64 * 1024;

// What a run changed of the settings it read, kept as changes: which lines
// it gave a new value, and the value it left each of them at. Saved, they
// are merged into the settings as they are at that moment, so that the
// lines another game or the player changed meanwhile stay theirs.
class SettingsChanges {
  public:
    // Notes every line whose value differs between before and now, the
    // run's settings before and after it changed them.
    void note(const Settings& before, const Settings& now);
    bool empty() const;
    void clear();
    // settings with these changes made: a binding given inputs takes them
    // off the game keys they were on.
    Settings applied_to(const Settings& settings) const;

  private:
    Settings values_;
    // One flag a line, in the order the file is written (no vector<bool>:
    // its code costs the browser's download more than the flags save).
    std::vector<uint8_t> changed_;
};

// The text of the settings with changes merged in, from the text as it is
// now (none: there is none yet, and the whole file is written). Each line of
// a changed value says the new value, a changed value the text lacks is
// added at the end with its comment, and every other line (comments,
// unknown keys, bad lines, blank lines) stays as it was, byte for byte. A
// line that would read back otherwise than the merge meant (a binding whose
// input a changed binding took, where the text has no line of its own for
// it and its defaults would give the input back) is written too. Of two
// games that change the same value, the later save wins.
std::string merged_settings_text(std::optional<std::string_view> text,
                                 const SettingsChanges& changes);

// The settings for one run: the remembered ones, with what the command line
// gives in their place.
Settings settings_for_run(const Settings& remembered, const CommandLine& options);

// What to remember after a run: the remembered settings, with the window's
// factor and full-screen state where the player changed them during the run
// (what the command line gave for the run alone is not kept).
Settings settings_to_remember(const Settings& remembered, const DisplaySettings& at_start,
                              const DisplaySettings& at_end);

// The settings file of a run: what was read, and what the run has changed
// of it since it was last saved.
struct SettingsFile {
    std::string path;  // empty: no home folder to keep one in
    // As the run has them: as read, with the run's changes.
    Settings settings;
    SettingsChanges unsaved;
    // False after a read error: a file that could not be read is left alone.
    bool writable = true;
    // Lines for standard error.
    std::vector<std::string> problems;
};

// The settings file of a text read from outside the program (a file, the
// browser's storage) under name: the text, none when there is none (the
// defaults, quietly), or why it could not be read (the defaults, with one
// problem line, and nothing is ever written back).
SettingsFile settings_read_from(const std::string& name,
                                const Result<std::optional<std::string>>& read);

// Reads path (empty: nothing to read), at most kMostSettingsBytes.
SettingsFile load_settings_file(const std::string& path);

// Saves what settings changes of file.settings, with the changes not saved
// yet, as a merge: under the lock of the file's temporary file, the file is
// read as it is now, the changes are merged in (merged_settings_text) and
// the file is replaced atomically through its links (FileReplacement),
// its folders made with mode 0700 when missing. Nothing is written when the
// merge changes nothing. A file the player made read-only is left alone,
// with a failure that says so; the changes are then kept for a later save.
MaybeFailure save_settings_file(SettingsFile& file, const Settings& settings);
