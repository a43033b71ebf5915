// Fuzzes the settings save's merge with any text as the file a run read, any
// text as the file at the save (another game's or the player's edits), and
// any set of changes the run made. What the merge writes must read back as
// the file at the save with the run's changes made; every line of that file
// is kept byte for byte or, when it is a setting's own line, says the
// setting's new value; a value of the table that the run did not change
// keeps its lines; and no changes leave the text as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/settings.h"

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return lines;
        }
        text.remove_prefix(end + 1);
    }
}

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The key of a "key = value" line, or empty.
std::string_view key_of(std::string_view line) {
    const std::string_view text = trimmed(line);
    const size_t equals = text.find('=');
    if (text.empty() || text.front() == '#' || equals == std::string_view::npos) {
        return {};
    }
    return trimmed(text.substr(0, equals));
}

std::set<std::string> setting_keys() {
    Settings settings;
    std::set<std::string> keys;
    for (const SettingEntry& entry : setting_table(settings)) {
        keys.insert(std::string(entry.name));
    }
    for (const BindingLine& line : binding_lines(Bindings::defaults())) {
        keys.insert(line.key);
    }
    return keys;
}

// A line the merge writes for key: "key =" or "key = value", and a
// carriage return when the line it replaces had one.
bool is_written_line(std::string_view line, std::string_view key) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line.starts_with(key) &&
           (line.substr(key.size()) == " =" || line.substr(key.size()).starts_with(" = "));
}

Settings settings_of(std::string_view text) {
    Settings settings;
    read_settings(text, "fuzz", settings);
    return settings;
}

constexpr std::string_view kInputs[] = {
    "Left",  "Right",     "Up",    "Down",  "Enter",        "W",         "A",        "1",
    "Space", "Alt+Enter", "Pad.A", "Pad.B", "Pad.DpadLeft", "Pad.Start", "Pad.Back", "Print"};

// A folder as a line of the file can hold it: one line, no blanks at its
// end (the reader takes them off).
std::string folder_value(FuzzedDataProvider& data) {
    std::string folder = "/shots/" + data.ConsumeRandomLengthString(8);
    std::erase(folder, '\n');
    return std::string(trimmed(folder));
}

// The run's changes: some values of the table, some bindings, as the
// controls screen lets them be made.
void change(FuzzedDataProvider& data, Settings& settings) {
    const int count = data.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i) {
        switch (data.ConsumeIntegralInRange(0, 3)) {
            case 0:
                settings.display.scale = data.ConsumeIntegralInRange(0, kMaxScale);
                break;
            case 1:
                settings.display.full_screen = data.ConsumeBool();
                break;
            case 2:
                settings.screenshot_dir = data.ConsumeBool() ? "" : folder_value(data);
                break;
            default: {
                const auto key =
                    static_cast<GameKey>(data.ConsumeIntegralInRange<size_t>(0, kGameKeyCount - 1));
                std::vector<BoundInput> inputs;
                const int inputs_count = data.ConsumeIntegralInRange(0, 3);
                for (int n = 0; n < inputs_count; ++n) {
                    const std::string_view name =
                        kInputs[data.ConsumeIntegralInRange<size_t>(0, std::size(kInputs) - 1)];
                    inputs.push_back(*input_named(name));
                }
                // A run never ends with no key of the keyboard to confirm:
                // the controls screen refuses such a change, as the file's
                // reader skips such a line.
                Bindings bindings = settings.bindings;
                bindings.set(key, inputs);
                if (bindings.keyboard_can_confirm()) {
                    settings.bindings = bindings;
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const std::string at_start = data.ConsumeRandomLengthString(2048);
    const std::string at_save =
        data.ConsumeBool() ? at_start : data.ConsumeRandomLengthString(2048);
    const Settings read = settings_of(at_start);
    Settings now = read;
    change(data, now);
    SettingsChanges changes;
    changes.note(read, now);
    const std::string merged = merged_settings_text(at_save, changes);

    // The changed values, and every other value as the file at the save has it.
    const Settings wanted = changes.applied_to(settings_of(at_save));
    const Settings back = settings_of(merged);
    require(back.display.scale == wanted.display.scale, "the scale reads back");
    require(back.display.full_screen == wanted.display.full_screen, "full screen reads back");
    require(back.screenshot_dir == wanted.screenshot_dir, "the screenshot folder reads back");
    require(back.bindings == wanted.bindings, "the bindings read back");
    if (changes.empty()) {
        require(merged == at_save, "no changes leave the text as it was");
        return 0;
    }

    // The table's values the run changed: only their lines may change.
    std::set<std::string> changed_table_keys;
    if (read.display.scale != now.display.scale) {
        changed_table_keys.insert("scale");
    }
    if (read.display.full_screen != now.display.full_screen) {
        changed_table_keys.insert("fullscreen");
    }
    if (read.screenshot_dir != now.screenshot_dir) {
        changed_table_keys.insert("screenshot_dir");
    }
    const std::set<std::string> keys = setting_keys();
    const std::vector<std::string_view> before = lines_of(at_save);
    const std::vector<std::string_view> after = lines_of(merged);
    require(after.size() >= before.size(), "no line is lost");
    for (size_t i = 0; i < before.size(); ++i) {
        if (after[i] == before[i]) {
            continue;
        }
        const std::string key(key_of(before[i]));
        require(keys.count(key) == 1, "only a setting's own line changes");
        require(key.starts_with("bind.") || changed_table_keys.count(key) == 1,
                "a value the run left alone keeps its line");
        require(is_written_line(after[i], key), "a changed line says its setting's value");
    }
    for (size_t i = before.size(); i < after.size(); ++i) {
        const std::string key(key_of(after[i]));
        require(after[i].empty() || after[i].starts_with("# ") || keys.count(key) == 1,
                "what is added is comments and settings' lines");
    }
    return 0;
}
