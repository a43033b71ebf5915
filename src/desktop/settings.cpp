// The settings file: its table, reading it, writing it back with the
// player's own lines kept.
#include "desktop/settings.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "desktop/files.h"
#include "host/file_paths.h"
#include "host/file_replacement.h"
#include "host/terminal_text.h"

namespace {

// Only the owner may list or enter folders made with this mode. save_settings_file hands it to
// make_folders.
constexpr mode_t kSettingsFolderMode = 0700;

// The carriage return counts as a blank so that a file with CRLF line ends reads the same: "scale
// = 2\r" still gives the value "2".
constexpr std::string_view kBlanks = " \t\r";

// Gives a view into text, not a copy, so the result lasts only as long as the characters behind
// text. Text that is empty or all blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // The second search cannot fail, since a character that is no blank was just found. For " a b
    // " first is 1 and the last such character is at 3, so the length is 3 - 1 + 1 = 3: "a b".
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Stores value into the entry's variable; a failure that says what was
// wanted when it is no value of the entry's type.
MaybeFailure set_value(const SettingEntry& entry, std::string_view value) {
    switch (entry.type) {
        case SettingType::kWholeNumber: {
            int number = 0;
            auto [end, problem] =
                std::from_chars(value.data(), value.data() + value.size(), number);
            if (problem != std::errc() || end != value.data() + value.size() ||
                number < entry.minimum || number > entry.maximum) {
                return Failure{"a whole number from " + std::to_string(entry.minimum) + " to " +
                               std::to_string(entry.maximum)};
            }
            *entry.whole_number = number;
            return std::nullopt;
        }
        case SettingType::kTrueFalse:
            if (value == "true" || value == "false") {
                *entry.true_false = value == "true";
                return std::nullopt;
            }
            return Failure{"true or false"};
        case SettingType::kFolder:
            if (value.empty() || value.front() == '/' || value == "~" || value.starts_with("~/")) {
                *entry.folder = value;
                return std::nullopt;
            }
            return Failure{"an absolute folder, one starting with ~/, or nothing"};
        case SettingType::kLook:
            if (std::optional<Look> look = look_named(value)) {
                *entry.look = *look;
                return std::nullopt;
            }
            return Failure{"sharp or crt"};
    }
    return Failure{"no value"};
}

std::string value_text(const SettingEntry& entry) {
    switch (entry.type) {
        case SettingType::kWholeNumber:
            return std::to_string(*entry.whole_number);
        case SettingType::kTrueFalse:
            return *entry.true_false ? "true" : "false";
        case SettingType::kFolder:
            return *entry.folder;
        case SettingType::kLook:
            return std::string(look_name(*entry.look));
    }
    return "";
}

// The pointer leads into table, so it is good only while that vector lives unchanged. Null means
// that no entry has this name.
const SettingEntry* find_entry(const std::vector<SettingEntry>& table, std::string_view name) {
    for (const SettingEntry& entry : table) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

std::vector<SettingEntry> setting_table(Settings& settings) {
    std::vector<SettingEntry> table;
    SettingEntry scale{"scale", SettingType::kWholeNumber, "0",
                       "The window's size as a whole factor of 640x480, 1 to 8; 0 for the largest "
                       "that fits the desktop."};
    scale.whole_number = &settings.display.scale;
    scale.minimum = 0;
    scale.maximum = kMaxScale;
    table.push_back(scale);

    SettingEntry full_screen{"fullscreen", SettingType::kTrueFalse, "false",
                             "Start in full screen: true or false."};
    full_screen.true_false = &settings.display.full_screen;
    table.push_back(full_screen);

    SettingEntry screenshots{"screenshot_dir", SettingType::kFolder, "",
                             "Where Print Screen saves pictures; empty for the Boxing folder in "
                             "the pictures folder."};
    screenshots.folder = &settings.screenshot_dir;
    table.push_back(screenshots);

    SettingEntry look{"look", SettingType::kLook, "sharp",
                      "The picture: sharp, or crt for the scanlines and phosphor mask of an old "
                      "monitor."};
    look.look = &settings.display.look;
    table.push_back(look);
    return table;
}

std::vector<std::string> read_settings(std::string_view text, const std::string& file_name,
                                       Settings& settings) {
    const std::vector<SettingEntry> table = setting_table(settings);
    for (const SettingEntry& entry : table) {
        set_value(entry, entry.default_value);
    }
    std::vector<std::string> problems;
    BindingsReader bindings;
    int line_number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_number;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string where = printable(file_name) + ":" + std::to_string(line_number) + ": ";
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problems.push_back(where + "not a 'key = value' line, ignored");
            continue;
        }
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (BindingsReader::is_binding_key(key)) {
            const std::string problem = bindings.read(key, value, line_number);
            if (!problem.empty()) {
                problems.push_back(where + problem);
            }
            continue;
        }
        const SettingEntry* entry = find_entry(table, key);
        if (entry == nullptr) {
            problems.push_back(where + "unknown setting '" + printable(key) + "', ignored");
            continue;
        }
        if (MaybeFailure wanted = set_value(*entry, value)) {
            problems.push_back(where + "invalid " + printable(key) + " '" + printable(value) +
                               "' (" + wanted->message + "), ignored");
        }
    }
    for (const BindingsReader::LineNote& note : bindings.moves_from_defaults()) {
        problems.push_back(printable(file_name) + ":" + std::to_string(note.line) + ": " +
                           note.text);
    }
    settings.bindings = bindings.bindings();
    return problems;
}

namespace {

// comment_before puts "# " before the first line only, so every further line of this text must
// bring its own.
constexpr std::string_view kBindingsComment =
    "The keys and pad buttons of each key the game reads, several to a line\n"
    "# (\"Left, Pad.DpadLeft\"); a key is named by its place on a US keyboard.";

// One line of the file as the program writes it: the table's settings,
// each with its comment, then the bindings, under one comment for all.
struct SettingLine {
    std::string key;
    std::string value;
    std::string_view comment;
};

// updated_settings_text compares two of these lists index by index, so the keys and their order
// must be the same for any settings. A line that came and went with a value would pair different
// keys there.
std::vector<SettingLine> setting_lines(const Settings& settings) {
    // setting_table needs settings it can point into and change, so it gets a copy. The comment
    // views in the result outlive that copy, because they refer to string literals.
    Settings copy = settings;
    std::vector<SettingLine> lines;
    for (const SettingEntry& entry : setting_table(copy)) {
        lines.push_back({std::string(entry.name), value_text(entry), entry.comment});
    }
    for (BindingLine& binding : binding_lines(settings.bindings)) {
        // The empty comment is what marks a line as a binding for comment_before.
        lines.push_back({std::move(binding.key), std::move(binding.value), {}});
    }
    return lines;
}

// An empty value gives "key =" with no blank at the end, and read_settings takes that back as an
// empty value.
std::string line_text(const SettingLine& line) {
    return line.key + (line.value.empty() ? " =" : " = " + line.value);
}

// The comment written before a line added to the file: its own, or the
// bindings' one before the first binding added.
std::string comment_before(const SettingLine& line, bool& bindings_comment_written) {
    // The text starts with a line feed, which leaves a blank line above the comment. A table entry
    // therefore needs a comment that is not empty, or it would be given the one for the bindings.
    if (!line.comment.empty()) {
        return "\n# " + std::string(line.comment) + "\n";
    }
    if (bindings_comment_written) {
        return {};
    }
    bindings_comment_written = true;
    return "\n# " + std::string(kBindingsComment) + "\n";
}

}  // namespace

std::string write_settings(const Settings& settings) {
    std::string text =
        "# The settings of boxing, written when it ends. \"key = value\" lines; a line\n"
        "# starting with # is a comment. Command-line options win for one run.\n";
    bool bindings_comment_written = false;
    for (const SettingLine& line : setting_lines(settings)) {
        text += comment_before(line, bindings_comment_written) + line_text(line) + "\n";
    }
    return text;
}

namespace {

// text with the lines of the keys to write saying their new values: every
// line of such a key in its place (a key given twice says it twice), and a
// key the text lacks added at the end with its comment. Every other line
// stays as it was.
std::string with_lines(std::string_view text, const std::vector<SettingLine>& lines,
                       const std::vector<uint8_t>& to_write) {
    std::vector<uint8_t> in_text(lines.size(), 0);
    std::string result;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view whole = text.substr(0, end);
        const bool has_end = end != std::string_view::npos;
        text = has_end ? text.substr(end + 1) : std::string_view();
        const std::string_view line = trimmed(whole);
        const size_t equals = line.find('=');
        size_t index = lines.size();
        if (!line.empty() && line.front() != '#' && equals != std::string_view::npos) {
            const std::string_view key = trimmed(line.substr(0, equals));
            for (size_t i = 0; i < lines.size(); ++i) {
                index = lines[i].key == key ? i : index;
            }
        }
        if (index < lines.size() && to_write[index]) {
            in_text[index] = 1;
            result += line_text(lines[index]) + (whole.ends_with('\r') ? "\r" : "");
        } else {
            result += whole;
        }
        if (has_end) {
            result += '\n';
        }
    }
    bool bindings_comment_written = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!to_write[i] || in_text[i]) {
            continue;
        }
        if (!result.empty() && !result.ends_with('\n')) {
            result += '\n';
        }
        result += comment_before(lines[i], bindings_comment_written) + line_text(lines[i]) + "\n";
    }
    return result;
}

Settings settings_of_text(std::string_view text) {
    Settings settings;
    read_settings(text, "", settings);
    return settings;
}

// The table's entry of line index, or null for a binding's line (they come
// after the table's).
const SettingEntry* table_entry(const std::vector<SettingEntry>& table, size_t index) {
    return index < table.size() ? &table[index] : nullptr;
}

}  // namespace

void SettingsChanges::note(const Settings& before, const Settings& now) {
    const std::vector<SettingLine> old_lines = setting_lines(before);
    const std::vector<SettingLine> new_lines = setting_lines(now);
    changed_.resize(new_lines.size(), 0);
    for (size_t i = 0; i < new_lines.size(); ++i) {
        if (new_lines[i].value != old_lines[i].value) {
            changed_[i] = 1;
        }
    }
    values_ = now;
}

bool SettingsChanges::empty() const {
    return std::find(changed_.begin(), changed_.end(), 1) == changed_.end();
}

void SettingsChanges::clear() {
    changed_.clear();
}

Settings SettingsChanges::applied_to(const Settings& settings) const {
    Settings result = settings;
    Settings values = values_;
    const std::vector<SettingEntry> table = setting_table(result);
    const std::vector<SettingEntry> from = setting_table(values);
    for (size_t i = 0; i < changed_.size(); ++i) {
        if (!changed_[i]) {
            continue;
        }
        if (const SettingEntry* entry = table_entry(table, i)) {
            set_value(*entry, value_text(from[i]));
        } else {
            const auto key = static_cast<GameKey>(i - table.size());
            result.bindings.set(key, values_.bindings.inputs(key));
        }
    }
    return result;
}

std::string merged_settings_text(std::optional<std::string_view> text,
                                 const SettingsChanges& changes) {
    if (!text) {
        return write_settings(changes.applied_to(settings_of_text("")));
    }
    const Settings current = settings_of_text(*text);
    const std::vector<SettingLine> now = setting_lines(current);
    const std::vector<SettingLine> wanted = setting_lines(changes.applied_to(current));
    std::vector<uint8_t> to_write(wanted.size(), 0);
    for (size_t i = 0; i < wanted.size(); ++i) {
        to_write[i] = wanted[i].value != now[i].value;
    }
    // Each round writes the lines that read back otherwise than wanted; a
    // line once written says what is wanted, so this ends when every line
    // reads back right, at the latest once every line is written.
    for (;;) {
        std::string merged = with_lines(*text, wanted, to_write);
        const std::vector<SettingLine> back = setting_lines(settings_of_text(merged));
        bool more = false;
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (back[i].value != wanted[i].value && !to_write[i]) {
                to_write[i] = 1;
                more = true;
            }
        }
        if (!more) {
            return merged;
        }
    }
}

Settings settings_for_run(const Settings& remembered, const CommandLine& options) {
    Settings run = remembered;
    if (options.scale) {
        run.display.scale = *options.scale;
    }
    if (options.full_screen) {
        run.display.full_screen = *options.full_screen;
    }
    if (options.screenshot_dir) {
        run.screenshot_dir = *options.screenshot_dir;
    }
    if (options.look) {
        run.display.look = *options.look;
    }
    return run;
}

Settings settings_to_remember(const Settings& remembered, const DisplaySettings& at_start,
                              const DisplaySettings& at_end) {
    Settings kept = remembered;
    if (at_end.scale != at_start.scale) {
        kept.display.scale = at_end.scale;
    }
    if (at_end.full_screen != at_start.full_screen) {
        kept.display.full_screen = at_end.full_screen;
    }
    if (at_end.look != at_start.look) {
        kept.display.look = at_end.look;
    }
    return kept;
}

SettingsFile settings_read_from(const std::string& name,
                                const Result<std::optional<std::string>>& read) {
    SettingsFile file;
    file.path = name;
    std::string_view text;
    if (!read.ok()) {
        file.writable = false;
        file.problems.push_back("boxing: cannot read " + printable(name) + ": " +
                                read.failure().message + "; playing with the default settings");
    } else if (read.value()) {
        text = *read.value();
    }
    for (std::string& problem : read_settings(text, name, file.settings)) {
        file.problems.push_back("boxing: " + problem);
    }
    return file;
}

SettingsFile load_settings_file(const std::string& path) {
    if (path.empty()) {
        SettingsFile file = settings_read_from(path, std::optional<std::string>());
        file.writable = false;
        file.problems.push_back("boxing: no home folder: the settings are not remembered");
        return file;
    }
    return settings_read_from(path, read_small_file(path, kMostSettingsBytes));
}

namespace {

const FileReplacement::Rules kSettingsReplacement{".saving", FileReplacement::Leftover::kReuse,
                                                  1000, "another program is saving it"};

Failure cannot_save(const std::string& path, const Failure& why) {
    return Failure{"cannot save the settings in " + printable(path) + ": " + why.message};
}

// Under the lock: the file read as it is now, the changes merged in, and
// the new version written and put in place (nothing, when the merge changes
// nothing).
MaybeFailure write_merged(FileReplacement& replacement, const std::string& path,
                          const SettingsChanges& changes) {
    const Result<std::optional<std::string>> now =
        read_small_file(replacement.target(), kMostSettingsBytes);
    if (!now.ok()) {
        return cannot_save(path, now.failure());
    }
    const std::string text = merged_settings_text(now.value(), changes);
    if (now.value() && text == *now.value()) {
        return std::nullopt;
    }
    if (text.size() > kMostSettingsBytes) {
        return cannot_save(path, Failure{"they would be larger than " +
                                         std::to_string(kMostSettingsBytes) + " bytes"});
    }
    if (now.value() && is_read_only(path)) {
        return Failure{printable(path) + " is read-only: the settings of this run are not saved"};
    }
    if (MaybeFailure problem = replacement.write(text)) {
        return cannot_save(path, *problem);
    }
    if (MaybeFailure problem = replacement.put_in_place()) {
        return cannot_save(path, *problem);
    }
    return std::nullopt;
}

// The changes merged into the file at path as it is now, under its lock.
MaybeFailure merge_into_file(const std::string& path, const SettingsChanges& changes) {
    if (MaybeFailure problem = make_folders(parent_folder(path), kSettingsFolderMode)) {
        return cannot_save(path, *problem);
    }
    Result<FileReplacement> begun = FileReplacement::begin(path, kSettingsReplacement);
    if (!begun.ok()) {
        return cannot_save(path, begun.failure());
    }
    remove_old_temporaries(begun.value().target());
    MaybeFailure problem = write_merged(begun.value(), path, changes);
    // A version put in place has no temporary file left to remove.
    begun.value().discard();
    return problem;
}

}  // namespace

MaybeFailure save_settings_file(SettingsFile& file, const Settings& settings) {
    file.unsaved.note(file.settings, settings);
    file.settings = settings;
    if (!file.writable || file.unsaved.empty()) {
        return std::nullopt;
    }
    MaybeFailure problem = merge_into_file(file.path, file.unsaved);
    if (!problem) {
        file.unsaved.clear();
    }
    return problem;
}
