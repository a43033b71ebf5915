// The settings file: its table, reading it, writing it back with the
// player's own lines kept.
#include "desktop/settings.h"

#include <charconv>
#include <optional>

#include "desktop/files.h"
#include "host/terminal_text.h"

namespace {

// A settings file is a few lines; anything much larger is not one.
constexpr size_t kMaxSettingsBytes = 64 * 1024;
constexpr mode_t kSettingsFolderMode = 0700;

constexpr std::string_view kBlanks = " \t\r";

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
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

std::vector<SettingLine> setting_lines(const Settings& settings) {
    Settings copy = settings;
    std::vector<SettingLine> lines;
    for (const SettingEntry& entry : setting_table(copy)) {
        lines.push_back({std::string(entry.name), value_text(entry), entry.comment});
    }
    for (BindingLine& binding : binding_lines(settings.bindings)) {
        lines.push_back({std::move(binding.key), std::move(binding.value), {}});
    }
    return lines;
}

std::string line_text(const SettingLine& line) {
    return line.key + (line.value.empty() ? " =" : " = " + line.value);
}

// The comment written before a line added to the file: its own, or the
// bindings' one before the first binding added.
std::string comment_before(const SettingLine& line, bool& bindings_comment_written) {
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

std::string updated_settings_text(std::string_view text, const Settings& was, const Settings& now) {
    const std::vector<SettingLine> old_lines = setting_lines(was);
    const std::vector<SettingLine> new_lines = setting_lines(now);
    std::vector<bool> in_file(new_lines.size(), false);
    std::string result;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view whole = text.substr(0, end);
        const bool has_end = end != std::string_view::npos;
        text = has_end ? text.substr(end + 1) : std::string_view();
        const std::string_view line = trimmed(whole);
        const size_t equals = line.find('=');
        size_t index = new_lines.size();
        if (!line.empty() && line.front() != '#' && equals != std::string_view::npos) {
            const std::string_view key = trimmed(line.substr(0, equals));
            for (size_t i = 0; i < new_lines.size(); ++i) {
                index = new_lines[i].key == key ? i : index;
            }
        }
        std::string kept(whole);
        if (index < new_lines.size()) {
            in_file[index] = true;
            if (new_lines[index].value != old_lines[index].value) {
                kept = line_text(new_lines[index]) + (whole.ends_with('\r') ? "\r" : "");
            }
        }
        result += kept;
        if (has_end) {
            result += '\n';
        }
    }
    bool bindings_comment_written = false;
    for (size_t i = 0; i < new_lines.size(); ++i) {
        if (in_file[i] || new_lines[i].value == old_lines[i].value) {
            continue;
        }
        if (!result.empty() && !result.ends_with('\n')) {
            result += '\n';
        }
        result +=
            comment_before(new_lines[i], bindings_comment_written) + line_text(new_lines[i]) + "\n";
    }
    return result;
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

SettingsFile load_settings_file(const std::string& path) {
    SettingsFile file;
    file.path = path;
    if (path.empty()) {
        read_settings("", path, file.settings);
        file.writable = false;
        file.problems.push_back("boxing: no home folder: the settings are not remembered");
        return file;
    }
    const Result<std::optional<std::string>> read = read_small_file(path, kMaxSettingsBytes);
    if (!read.ok()) {
        file.existed = true;
        file.writable = false;
        file.problems.push_back("boxing: cannot read " + printable(path) + ": " +
                                read.failure().message + "; playing with the default settings");
    } else if (read.value()) {
        file.existed = true;
        file.text = *read.value();
    }
    for (std::string& problem : read_settings(file.text, path, file.settings)) {
        file.problems.push_back("boxing: " + problem);
    }
    return file;
}

MaybeFailure save_settings_file(SettingsFile& file, const Settings& settings) {
    if (!file.writable) {
        return std::nullopt;
    }
    const std::string text = file.existed
                                 ? updated_settings_text(file.text, file.settings, settings)
                                 : write_settings(settings);
    if (file.existed && text == file.text) {
        return std::nullopt;
    }
    if (file.existed && is_read_only(file.path)) {
        return Failure{printable(file.path) +
                       " is read-only: the settings of this run are not saved"};
    }
    MaybeFailure problem = make_folders(parent_folder(file.path), kSettingsFolderMode);
    if (!problem) {
        problem = write_file_atomically(file.path, text);
    }
    if (!problem) {
        // A later save in the same run changes this text in its turn.
        file.settings = settings;
        file.text = text;
        file.existed = true;
        return std::nullopt;
    }
    return Failure{"cannot save the settings in " + printable(file.path) + ": " + problem->message};
}
