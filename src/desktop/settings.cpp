#include "desktop/settings.h"

#include <charconv>
#include <optional>

#include "desktop/files.h"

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

// Stores value into the entry's variable; the reason when it is no value of
// the entry's type.
std::optional<std::string> set_value(const SettingEntry& entry, std::string_view value) {
    switch (entry.type) {
        case SettingType::kWholeNumber: {
            int number = 0;
            auto [end, problem] =
                std::from_chars(value.data(), value.data() + value.size(), number);
            if (problem != std::errc() || end != value.data() + value.size() ||
                number < entry.minimum || number > entry.maximum) {
                return "a whole number from " + std::to_string(entry.minimum) + " to " +
                       std::to_string(entry.maximum);
            }
            *entry.whole_number = number;
            return std::nullopt;
        }
        case SettingType::kTrueFalse:
            if (value == "true" || value == "false") {
                *entry.true_false = value == "true";
                return std::nullopt;
            }
            return std::string("true or false");
        case SettingType::kFolder:
            if (value.empty() || value.front() == '/' || value == "~" || value.starts_with("~/")) {
                *entry.folder = value;
                return std::nullopt;
            }
            return std::string("an absolute folder, one starting with ~/, or nothing");
    }
    return std::string("no value");
}

std::string value_text(const SettingEntry& entry) {
    switch (entry.type) {
        case SettingType::kWholeNumber:
            return std::to_string(*entry.whole_number);
        case SettingType::kTrueFalse:
            return *entry.true_false ? "true" : "false";
        case SettingType::kFolder:
            return *entry.folder;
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
        const std::string where = file_name + ":" + std::to_string(line_number) + ": ";
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problems.push_back(where + "not a 'key = value' line, ignored");
            continue;
        }
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (BindingsReader::is_binding_key(key)) {
            const std::string problem = bindings.read(key, value);
            if (!problem.empty()) {
                problems.push_back(where + problem);
            }
            continue;
        }
        const SettingEntry* entry = find_entry(table, key);
        if (entry == nullptr) {
            problems.push_back(where + "unknown setting '" + std::string(key) + "', ignored");
            continue;
        }
        if (std::optional<std::string> wanted = set_value(*entry, value)) {
            problems.push_back(where + "invalid " + std::string(key) + " '" + std::string(value) +
                               "' (" + *wanted + "), ignored");
        }
    }
    settings.bindings = bindings.bindings();
    return problems;
}

std::string write_settings(const Settings& settings) {
    Settings copy = settings;
    std::string text =
        "# The settings of boxing, written when it ends. \"key = value\" lines; a line\n"
        "# starting with # is a comment. Command-line options win for one run.\n";
    for (const SettingEntry& entry : setting_table(copy)) {
        text += "\n# ";
        text += entry.comment;
        text += "\n";
        const std::string value = value_text(entry);
        text += std::string(entry.name) + (value.empty() ? " =\n" : " = " + value + "\n");
    }
    text +=
        "\n# The keys and pad buttons of each key the game reads, several to a line\n"
        "# (\"Left, Pad.DpadLeft\"); a key is named by its place on a US keyboard.\n";
    text += write_bindings(settings.bindings);
    return text;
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
    const FileText read = read_small_file(path, kMaxSettingsBytes);
    file.existed = !read.missing;
    if (!read.ok() && !read.missing) {
        file.writable = false;
        file.problems.push_back("boxing: cannot read " + path + ": " + read.error +
                                "; playing with the default settings");
    }
    for (std::string& problem : read_settings(read.text, path, file.settings)) {
        file.problems.push_back("boxing: " + problem);
    }
    return file;
}

std::string save_settings_file(const SettingsFile& file, const Settings& settings) {
    const std::string text = write_settings(settings);
    if (!file.writable || (file.existed && text == write_settings(file.settings))) {
        return "";
    }
    std::string error = make_folders(parent_folder(file.path), kSettingsFolderMode);
    if (error.empty()) {
        error = write_file_atomically(file.path, text);
    }
    if (error.empty()) {
        return "";
    }
    return "boxing: cannot save the settings in " + file.path + ": " + error;
}
