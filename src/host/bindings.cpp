#include "host/bindings.h"

#include <algorithm>

#include "console/keyboard.h"
#include "host/terminal_text.h"

namespace {

// The name is what settings lines use after their prefix, and the label is the wording for people.
// The press holds a key code, the character typed with it (0 for none) and whether Alt is down.
struct GameKeyInfo {
    GameKey key;
    std::string_view name;
    std::string_view label;
    GameKeyPress press;
};

// Rows must stand in the order of the GameKey values, because info() indexes the table by value
// instead of searching it. A row out of place would silently give one key the press and label of
// another.
constexpr GameKeyInfo kGameKeys[kGameKeyCount] = {
    {GameKey::kLeft, "left", "Left (left punch)", {sdl_key::kLeft, 0, false}},
    {GameKey::kRight, "right", "Right (right punch)", {sdl_key::kRight, 0, false}},
    {GameKey::kUp, "up", "Up (long punch)", {sdl_key::kUp, 0, false}},
    {GameKey::kDown, "down", "Down (block)", {sdl_key::kDown, 0, false}},
    {GameKey::kEnter, "enter", "Enter", {sdl_key::kReturn, 13, false}},
    {GameKey::kBackspace, "backspace", "Backspace", {sdl_key::kBackspace, 8, false}},
    {GameKey::kPause, "pause", "Pause", {sdl_key::kPause, 0, false}},
    {GameKey::kDigit0, "digit0", "0", {'0', '0', false}},
    {GameKey::kDigit1, "digit1", "1", {'1', '1', false}},
    {GameKey::kDigit2, "digit2", "2", {'2', '2', false}},
    {GameKey::kDigit3, "digit3", "3", {'3', '3', false}},
    {GameKey::kDigit4, "digit4", "4", {'4', '4', false}},
    {GameKey::kDigit5, "digit5", "5", {'5', '5', false}},
    {GameKey::kDigit6, "digit6", "6", {'6', '6', false}},
    {GameKey::kDigit7, "digit7", "7", {'7', '7', false}},
    {GameKey::kDigit8, "digit8", "8", {'8', '8', false}},
    {GameKey::kDigit9, "digit9", "9", {'9', '9', false}},
    {GameKey::kFullScreen, "fullscreen", "Full screen", {sdl_key::kReturn, 13, true}},
    {GameKey::kScreenshot, "screenshot", "Screenshot", {sdl_key::kPrint, 0, false}},
};

// There is no range check, so the key must be one of the kGameKeyCount real keys.
const GameKeyInfo& info(GameKey key) {
    return kGameKeys[static_cast<size_t>(key)];
}

struct KeyName {
    int key;
    std::string_view name;
};

// Keys without a character of their own, and the punctuation keys by the
// name of their place.
constexpr KeyName kKeyNames[] = {
    {sdl_key::kLeft, "Left"},
    {sdl_key::kRight, "Right"},
    {sdl_key::kUp, "Up"},
    {sdl_key::kDown, "Down"},
    {sdl_key::kReturn, "Enter"},
    {sdl_key::kKeypadEnter, "KeypadEnter"},
    {sdl_key::kBackspace, "Backspace"},
    {sdl_key::kTab, "Tab"},
    {sdl_key::kEscape, "Escape"},
    {sdl_key::kSpace, "Space"},
    {sdl_key::kPause, "Pause"},
    {sdl_key::kPrint, "Print"},
    {sdl_key::kInsert, "Insert"},
    {sdl_key::kDelete, "Delete"},
    {sdl_key::kHome, "Home"},
    {sdl_key::kEnd, "End"},
    {sdl_key::kPageUp, "PageUp"},
    {sdl_key::kPageDown, "PageDown"},
    {sdl_key::kKeypadPeriod, "KeypadPeriod"},
    {267, "KeypadDivide"},
    {268, "KeypadMultiply"},
    {269, "KeypadMinus"},
    {270, "KeypadPlus"},
    {'-', "Minus"},
    {'=', "Equals"},
    {'[', "LeftBracket"},
    {']', "RightBracket"},
    {'\\', "Backslash"},
    {';', "Semicolon"},
    {'\'', "Quote"},
    {'`', "Backquote"},
    {',', "Comma"},
    {'.', "Period"},
    {'/', "Slash"},
};

// The position of a name is its PadInput value, in both directions, so this list must follow the
// order of that enum.
constexpr std::string_view kPadNames[kPadInputCount] = {
    "A",
    "B",
    "X",
    "Y",
    "Back",
    "Guide",
    "Start",
    "LeftStick",
    "RightStick",
    "LeftShoulder",
    "RightShoulder",
    "DpadUp",
    "DpadDown",
    "DpadLeft",
    "DpadRight",
    "LeftStickLeft",
    "LeftStickRight",
    "LeftStickUp",
    "LeftStickDown",
    "RightStickLeft",
    "RightStickRight",
    "RightStickUp",
    "RightStickDown",
    "LeftTrigger",
    "RightTrigger",
};

constexpr std::string_view kPadPrefix = "Pad.";
constexpr std::string_view kAltPrefix = "Alt+";
// key_name writes "Keypad" and "F" as its own literals, so a change to either prefix has to be
// made there too, or written names could no longer be read.
constexpr std::string_view kKeypadPrefix = "Keypad";
constexpr std::string_view kFunctionPrefix = "F";

// Ignores case for the letters A to Z and compares all other characters exactly. The sizes are
// compared first because std::equal, given no end for the second text, would otherwise read past a
// shorter one.
bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// Two characters at most, so the value cannot overflow. Both limits are included, and a leading
// zero is accepted: "07" is 7. Signs, spaces and an empty text give no number.
std::optional<int> small_number(std::string_view text, int minimum, int maximum) {
    if (text.empty() || text.size() > 2) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

// The order of the tests matters. The table comes first, so "KeypadEnter" is found before the
// keypad digits are tried, and single characters come before function keys, so "F" is the letter
// and "F12" is kF1 + 11.
std::optional<int> key_named(std::string_view name) {
    for (const KeyName& entry : kKeyNames) {
        if (same_letters(entry.name, name)) {
            return entry.key;
        }
    }
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= '0' && c <= '9') {
            return c;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            // Letter keys are held by their lower-case code. Setting this bit turns 'A' (0x41)
            // into 'a' (0x61) and leaves 'a' alone.
            return c | 0x20;
        }
    }
    if (name.size() > kKeypadPrefix.size() &&
        same_letters(name.substr(0, kKeypadPrefix.size()), kKeypadPrefix)) {
        if (auto digit = small_number(name.substr(kKeypadPrefix.size()), 0, 9)) {
            return sdl_key::kKeypad0 + *digit;
        }
    }
    if (name.size() > 1 && same_letters(name.substr(0, 1), kFunctionPrefix)) {
        if (auto number = small_number(name.substr(1), 1, 15)) {
            return sdl_key::kF1 + *number - 1;
        }
    }
    return std::nullopt;
}

// The reverse of key_named: the name it gives for a table key, digit, letter, keypad digit or
// function key reads back as the same code.
std::string key_name(int key) {
    for (const KeyName& entry : kKeyNames) {
        if (entry.key == key) {
            return std::string(entry.name);
        }
    }
    if (key >= '0' && key <= '9') {
        return std::string(1, static_cast<char>(key));
    }
    if (key >= 'a' && key <= 'z') {
        return std::string(1, static_cast<char>(key - 32));
    }
    if (key >= sdl_key::kKeypad0 && key <= sdl_key::kKeypad9) {
        return "Keypad" + std::to_string(key - sdl_key::kKeypad0);
    }
    if (key >= sdl_key::kF1 && key <= sdl_key::kF15) {
        return "F" + std::to_string(key - sdl_key::kF1 + 1);
    }
    // Every code that key_named returns or defaults() binds has been named above, so this form is
    // left for codes from elsewhere.
    return "Key" + std::to_string(key);
}

// Strips spaces and tabs only. The result is a view into the caller's text and is valid no longer
// than that text; a blank text gives an empty view.
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

constexpr std::string_view kBindPrefix = "bind.";

}  // namespace

GameKeyPress game_key_press(GameKey key) {
    return info(key).press;
}

std::string_view game_key_name(GameKey key) {
    return info(key).name;
}

std::string_view game_key_label(GameKey key) {
    return info(key).label;
}

// The match is exact, including case, unlike the names of keys and buttons.
std::optional<GameKey> game_key_named(std::string_view name) {
    for (const GameKeyInfo& entry : kGameKeys) {
        if (entry.name == name) {
            return entry.key;
        }
    }
    return std::nullopt;
}

// A pad name is tried first and never falls through to the keyboard: "pad.dpadup" is a button, and
// an unknown button gives nothing. Alt+ is removed once and applies to keys alone.
std::optional<BoundInput> input_named(std::string_view name) {
    name = trimmed(name);
    if (name.size() > kPadPrefix.size() &&
        same_letters(name.substr(0, kPadPrefix.size()), kPadPrefix)) {
        const std::string_view button = name.substr(kPadPrefix.size());
        for (size_t index = 0; index < kPadInputCount; ++index) {
            if (same_letters(kPadNames[index], button)) {
                return BoundInput::pad(static_cast<PadInput>(index));
            }
        }
        return std::nullopt;
    }
    bool alt = false;
    if (name.size() > kAltPrefix.size() &&
        same_letters(name.substr(0, kAltPrefix.size()), kAltPrefix)) {
        alt = true;
        // The rest is not trimmed again, so "Alt+ A" with a space inside is not recognised.
        name = name.substr(kAltPrefix.size());
    }
    if (std::optional<int> key = key_named(name)) {
        return BoundInput::key(*key, alt);
    }
    return std::nullopt;
}

std::string input_name(const BoundInput& input) {
    if (input.device == BoundInput::Device::kPad) {
        // The code is a plain int used as an index into kPadNames, so a value outside the table
        // must be stopped here.
        if (input.code < 0 || input.code >= static_cast<int>(kPadInputCount)) {
            return "Pad.?";
        }
        return std::string(kPadPrefix) + std::string(kPadNames[input.code]);
    }
    return (input.alt ? std::string(kAltPrefix) : std::string()) + key_name(input.code);
}

// Fills the lists directly and not through add, so nothing removes duplicates. An input added here
// must not already stand under another game key.
Bindings Bindings::defaults() {
    using P = PadInput;
    Bindings bindings;
    auto bind = [&bindings](GameKey key, std::vector<BoundInput> inputs) {
        bindings.inputs_[static_cast<size_t>(key)] = std::move(inputs);
    };
    bind(GameKey::kLeft, {BoundInput::key(sdl_key::kLeft), BoundInput::pad(P::kDpadLeft),
                          BoundInput::pad(P::kLeftStickLeft), BoundInput::pad(P::kX),
                          BoundInput::pad(P::kLeftShoulder)});
    bind(GameKey::kRight, {BoundInput::key(sdl_key::kRight), BoundInput::pad(P::kDpadRight),
                           BoundInput::pad(P::kLeftStickRight), BoundInput::pad(P::kB),
                           BoundInput::pad(P::kRightShoulder)});
    bind(GameKey::kUp, {BoundInput::key(sdl_key::kUp), BoundInput::pad(P::kDpadUp),
                        BoundInput::pad(P::kLeftStickUp), BoundInput::pad(P::kY),
                        BoundInput::pad(P::kRightTrigger)});
    bind(GameKey::kDown, {BoundInput::key(sdl_key::kDown), BoundInput::pad(P::kDpadDown),
                          BoundInput::pad(P::kLeftStickDown), BoundInput::pad(P::kA),
                          BoundInput::pad(P::kLeftTrigger)});
    bind(GameKey::kEnter, {BoundInput::key(sdl_key::kReturn),
                           BoundInput::key(sdl_key::kKeypadEnter), BoundInput::pad(P::kStart)});
    bind(GameKey::kBackspace, {BoundInput::key(sdl_key::kBackspace)});
    bind(GameKey::kPause, {BoundInput::key(sdl_key::kPause), BoundInput::pad(P::kBack)});
    for (int digit = 0; digit <= 9; ++digit) {
        // Relies on the ten digit keys being consecutive in GameKey, as the characters '0' to '9'
        // are.
        bind(static_cast<GameKey>(static_cast<int>(GameKey::kDigit0) + digit),
             {BoundInput::key('0' + digit)});
    }
    // Alt with Enter is a separate input from plain Enter, so both can be bound at once.
    bind(GameKey::kFullScreen, {BoundInput::key(sdl_key::kReturn, true)});
    bind(GameKey::kScreenshot, {BoundInput::key(sdl_key::kPrint)});
    return bindings;
}

// Replaces the whole list; an empty one leaves the game key unbound. The list passed in must not
// be this key's own, since that is cleared before it is read.
void Bindings::set(GameKey key, const std::vector<BoundInput>& inputs) {
    inputs_[static_cast<size_t>(key)].clear();
    for (const BoundInput& input : inputs) {
        add(key, input);
    }
}

// The input is first removed from every list, this key's included, and then appended. So binding
// it again moves it from its old key, or to the end of the same list. It is taken by value, so the
// erasing cannot alter it when the caller passes an element of a list.
void Bindings::add(GameKey key, BoundInput input) {
    for (std::vector<BoundInput>& list : inputs_) {
        list.erase(std::remove(list.begin(), list.end(), input), list.end());
    }
    inputs_[static_cast<size_t>(key)].push_back(input);
}

std::optional<GameKey> Bindings::bound_to(const BoundInput& input) const {
    for (size_t index = 0; index < kGameKeyCount; ++index) {
        const std::vector<BoundInput>& list = inputs_[index];
        if (std::find(list.begin(), list.end(), input) != list.end()) {
            return static_cast<GameKey>(index);
        }
    }
    return std::nullopt;
}

// Full screen and screenshot carry no key press. Every other game key becomes its standard press,
// whatever input it was bound to.
KeyAction game_key_action(GameKey key) {
    if (key == GameKey::kFullScreen) {
        return KeyAction{KeyAction::Kind::kFullScreen};
    }
    if (key == GameKey::kScreenshot) {
        return KeyAction{KeyAction::Kind::kScreenshot};
    }
    const GameKeyPress press = game_key_press(key);
    return KeyAction{KeyAction::Kind::kKey, press.key, press.text, press.alt};
}

// Bindings are looked up by place, while key is what the keyboard layout makes of it and is passed
// on for unbound keys.
KeyAction key_action(const Bindings& bindings, int key, int place, uint32_t text, bool alt) {
    // Alt with a key is that key unless Alt with it is bound of its own
    // (Alt+Enter), and it keeps Alt for the keyboard's own rules.
    std::optional<GameKey> bound;
    if (alt) {
        bound = bindings.bound_to(BoundInput::key(place, true));
    }
    if (!bound) {
        // With the defaults, Alt+Enter has been found above as full screen. Alt+Left has no
        // binding of its own, so it is found here as Left and keeps its Alt.
        bound = bindings.bound_to(BoundInput::key(place));
    }
    if (bound) {
        KeyAction action = game_key_action(*bound);
        if (action.kind == KeyAction::Kind::kKey) {
            // If the two differ, the standard character of the game key stays: a letter bound to
            // Left sends Left with text 0, so the letter is not typed.
            if (action.key == key) {
                // The layout agrees: the key keeps the character it types
                // (Shift+1 is still "!").
                action.text = text;
            }
            action.alt = alt;
        }
        return action;
    }
    const Bindings defaults = Bindings::defaults();
    // A key that has a default use but is bound to nothing now gives an empty action. If Left is
    // rebound to A, the arrow key must not still act as Left by passing through below.
    if (defaults.bound_to(BoundInput::key(place)) ||
        (alt && defaults.bound_to(BoundInput::key(place, true)))) {
        return KeyAction{};
    }
    // Keys with no part in the bindings, such as letters under the defaults, go through unchanged
    // so that text can be typed.
    return KeyAction{KeyAction::Kind::kKey, key, text, alt};
}

bool BindingsReader::is_binding_key(std::string_view key) {
    // substr shortens its count to what is there, so a key shorter than the prefix simply compares
    // unequal.
    return key.substr(0, kBindPrefix.size()) == kBindPrefix;
}

std::string BindingsReader::read(std::string_view key, std::string_view value) {
    const std::optional<GameKey> game_key = game_key_named(key.substr(kBindPrefix.size()));
    if (!game_key) {
        return "unknown game key \"" + printable(key) + "\"";
    }
    std::string problem;
    auto note = [&problem](const std::string& what) {
        problem += problem.empty() ? what : "; " + what;
    };
    const size_t index = static_cast<size_t>(*game_key);
    if (seen_[index]) {
        note("\"" + printable(key) + "\" given again: this line holds");
    }
    seen_[index] = true;
    std::vector<BoundInput> inputs;
    value = trimmed(value);
    while (!value.empty()) {
        const size_t comma = value.find(',');
        const std::string_view name = trimmed(value.substr(0, comma));
        value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
        if (name.empty()) {
            continue;
        }
        const std::optional<BoundInput> input = input_named(name);
        if (!input) {
            note("unknown key or button \"" + printable(name) + "\"");
            continue;
        }
        const std::optional<GameKey> before = bindings_.bound_to(*input);
        if (before && *before != *game_key && seen_[static_cast<size_t>(*before)]) {
            note(printable(name) + " moves from bind." + std::string(game_key_name(*before)));
        }
        if (std::find(inputs.begin(), inputs.end(), *input) == inputs.end()) {
            inputs.push_back(*input);
        }
    }
    bindings_.set(*game_key, inputs);
    return problem;
}

// Gives one line for each game key in table order, unbound ones too. Their value is empty, which
// read takes as no inputs, so an unbound key stays unbound when the lines are read back. By
// default bind.enter has the value "Enter, KeypadEnter, Pad.Start".
std::vector<BindingLine> binding_lines(const Bindings& bindings) {
    std::vector<BindingLine> lines;
    for (const GameKeyInfo& entry : kGameKeys) {
        BindingLine line{std::string(kBindPrefix) + std::string(entry.name), ""};
        const std::vector<BoundInput>& inputs = bindings.inputs(entry.key);
        for (size_t index = 0; index < inputs.size(); ++index) {
            line.value += (index == 0 ? "" : ", ") + input_name(inputs[index]);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}
