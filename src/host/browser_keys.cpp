// The page's key events in the program's key numbers and text.
#include "host/browser_keys.h"

#include <array>

#include "console/keyboard.h"

namespace {

// Keys known by their place: the key number, and the character the key
// types when it types one whatever the layout.
struct PlacedKey {
    std::string_view code;
    int key;
    uint32_t text;
};

constexpr std::array kPlacedKeys = {
    PlacedKey{"Enter", sdl_key::kReturn, 13},
    PlacedKey{"NumpadEnter", sdl_key::kKeypadEnter, 13},
    PlacedKey{"Backspace", sdl_key::kBackspace, 8},
    PlacedKey{"Tab", sdl_key::kTab, 9},
    PlacedKey{"Escape", sdl_key::kEscape, 27},
    PlacedKey{"Delete", sdl_key::kDelete, 127},
    PlacedKey{"ArrowUp", sdl_key::kUp, 0},
    PlacedKey{"ArrowDown", sdl_key::kDown, 0},
    PlacedKey{"ArrowRight", sdl_key::kRight, 0},
    PlacedKey{"ArrowLeft", sdl_key::kLeft, 0},
    PlacedKey{"Insert", sdl_key::kInsert, 0},
    PlacedKey{"Home", sdl_key::kHome, 0},
    PlacedKey{"End", sdl_key::kEnd, 0},
    PlacedKey{"PageUp", sdl_key::kPageUp, 0},
    PlacedKey{"PageDown", sdl_key::kPageDown, 0},
    PlacedKey{"Pause", sdl_key::kPause, 0},
    PlacedKey{"PrintScreen", sdl_key::kPrint, 0},
    PlacedKey{"NumLock", sdl_key::kNumLock, 0},
    PlacedKey{"CapsLock", sdl_key::kCapsLock, 0},
    PlacedKey{"ScrollLock", sdl_key::kScrollLock, 0},
    PlacedKey{"ShiftRight", sdl_key::kRightShift, 0},
    PlacedKey{"ShiftLeft", sdl_key::kLeftShift, 0},
    PlacedKey{"ControlRight", sdl_key::kRightCtrl, 0},
    PlacedKey{"ControlLeft", sdl_key::kLeftCtrl, 0},
    PlacedKey{"AltRight", sdl_key::kRightAlt, 0},
    PlacedKey{"AltLeft", sdl_key::kLeftAlt, 0},
    PlacedKey{"MetaLeft", sdl_key::kLeftSuper, 0},
    PlacedKey{"MetaRight", sdl_key::kRightSuper, 0},
};

// The keypad from 0 to 9, then its period, divide, multiply, minus, plus,
// Enter (above) and equals, in the order of their key numbers.
constexpr std::array<std::string_view, 17> kKeypadCodes = {
    "Numpad0",        "Numpad1",        "Numpad2",   "Numpad3", "Numpad4",       "Numpad5",
    "Numpad6",        "Numpad7",        "Numpad8",   "Numpad9", "NumpadDecimal", "NumpadDivide",
    "NumpadMultiply", "NumpadSubtract", "NumpadAdd", "",        "NumpadEqual",
};

// F1 to F15 follow each other in the key numbers.
std::optional<int> function_key(std::string_view code) {
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') {
        return std::nullopt;
    }
    int number = 0;
    for (char digit : code.substr(1)) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        number = number * 10 + (digit - '0');
    }
    if (number < 1 || number > 15 || code[1] == '0') {
        return std::nullopt;
    }
    return sdl_key::kF1 + number - 1;
}

std::optional<int> keypad_key(std::string_view code) {
    for (size_t index = 0; index < kKeypadCodes.size(); ++index) {
        if (!kKeypadCodes[index].empty() && kKeypadCodes[index] == code) {
            return sdl_key::kKeypad0 + static_cast<int>(index);
        }
    }
    return std::nullopt;
}

// The letter or digit printed on a key of the main block at this place
// ("KeyQ": 'q', "Digit2": '2'); 0 for other places.
int place_character(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        return code[3] - 'A' + 'a';
    }
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
        return code[5];
    }
    return 0;
}

// What Ctrl makes of a typed character: a letter's control character, and
// the desktop's few others; every other character stays itself.
uint32_t with_ctrl(uint32_t character) {
    if (character >= 'a' && character <= 'z') {
        return character - 'a' + 1;
    }
    if (character >= 'A' && character <= 'Z') {
        return character - 'A' + 1;
    }
    switch (character) {
        case '[':
            return 27;
        case '\\':
            return 28;
        case ']':
            return 29;
        case '6':
            return 30;
        case 13:
            return 10;
        case 8:
            return 127;
        case 9:
            return 0;  // Ctrl+Tab types nothing (no Ctrl+I)
        default:
            return character;
    }
}

// The main block's keys of a US keyboard that type punctuation, by place.
struct PunctuationPlace {
    std::string_view code;
    int key;
};

constexpr std::array kPunctuationPlaces = {
    PunctuationPlace{"Space", ' '},        PunctuationPlace{"Minus", '-'},
    PunctuationPlace{"Equal", '='},        PunctuationPlace{"BracketLeft", '['},
    PunctuationPlace{"BracketRight", ']'}, PunctuationPlace{"Backslash", '\\'},
    PunctuationPlace{"Semicolon", ';'},    PunctuationPlace{"Quote", '\''},
    PunctuationPlace{"Backquote", '`'},    PunctuationPlace{"Comma", ','},
    PunctuationPlace{"Period", '.'},       PunctuationPlace{"Slash", '/'},
};

}  // namespace

int us_key_at(std::string_view code) {
    if (code == "IntlBackslash") {
        return kPlaceLeftOfZ;
    }
    if (int letter_or_digit = place_character(code); letter_or_digit != 0) {
        return letter_or_digit;
    }
    for (const PunctuationPlace& place : kPunctuationPlaces) {
        if (place.code == code) {
            return place.key;
        }
    }
    for (const PlacedKey& placed : kPlacedKeys) {
        if (placed.code == code) {
            return placed.key;
        }
    }
    if (std::optional<int> key = function_key(code)) {
        return *key;
    }
    return keypad_key(code).value_or(0);
}

std::optional<uint32_t> single_character(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 1;
    uint32_t character = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        character = lead & 0x0F;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
    } else if (lead >= 0x80) {
        return std::nullopt;
    }
    if (text.size() != length) {
        return std::nullopt;
    }
    for (size_t index = 1; index < length; ++index) {
        const auto next = static_cast<unsigned char>(text[index]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        character = (character << 6) | (next & 0x3F);
    }
    return character;
}

std::optional<ProgramKey> translate_browser_key(const BrowserKey& event) {
    const bool ctrl_combination = event.ctrl && !event.alt && !event.alt_graph;
    for (const PlacedKey& placed : kPlacedKeys) {
        if (placed.code == event.code) {
            const uint32_t text = ctrl_combination ? with_ctrl(placed.text) : placed.text;
            return ProgramKey{placed.key, text};
        }
    }
    if (std::optional<int> key = function_key(event.code)) {
        return ProgramKey{*key, 0};
    }
    const std::optional<uint32_t> typed = single_character(event.key);
    if (std::optional<int> key = keypad_key(event.code)) {
        // With Num Lock off the keypad's digits name the keys they stand for
        // ("End", "ArrowDown") and type nothing.
        return ProgramKey{*key, typed.value_or(0)};
    }
    if (!typed || *typed < 32 || *typed == 127) {
        // Dead keys, an input method's keys, keys of no known place.
        return std::nullopt;
    }
    int key = 0;
    if (event.alt_graph) {
        key = place_character(event.code);
    } else if (*typed >= 'A' && *typed <= 'Z') {
        key = static_cast<int>(*typed - 'A' + 'a');
    } else if (*typed < 127) {
        key = static_cast<int>(*typed);
        if (event.shift && place_character(event.code) != 0) {
            // A shifted character on a letter or digit key ("!" on Digit1):
            // the key's own number is its unshifted character.
            key = place_character(event.code);
        }
    }
    return ProgramKey{key, ctrl_combination ? with_ctrl(*typed) : *typed};
}

bool BrowserKeyboard::key_event(bool down, bool repeat, const BrowserKey& key, bool caps_lock,
                                bool num_lock, std::vector<HostEvent>& events) {
    if (locks_ != std::pair{caps_lock, num_lock}) {
        locks_ = {caps_lock, num_lock};
        events.push_back(HostEvent::lock_keys(caps_lock, num_lock));
    }
    const std::string place(key.code);
    const std::optional<ProgramKey> translated = translate_browser_key(key);
    if (!down) {
        auto held = held_.find(place);
        if (held == held_.end()) {
            // Some systems keep Print Screen's press to themselves and let
            // the page see its release alone.
            if (translated && translated->key == sdl_key::kPrint) {
                events.push_back(HostEvent::key_down(sdl_key::kPrint, 0, key.alt));
                events.push_back(HostEvent::key_up(sdl_key::kPrint));
            }
            return translated.has_value();
        }
        events.push_back(HostEvent::key_up(held->second));
        held_.erase(held);
        return true;
    }
    if (!translated) {
        return false;
    }
    if (repeat) {
        return true;
    }
    // Bindings go by the key's place, as a US keyboard has it there.
    events.push_back(
        HostEvent::key_down(translated->key, translated->text, key.alt, us_key_at(key.code)));
    if (translated->key != 0) {
        // Text without a key number of its own has no key to release.
        held_[place] = translated->key;
    }
    return true;
}

void BrowserKeyboard::release_all(std::vector<HostEvent>& events) {
    for (const auto& [place, key] : held_) {
        events.push_back(HostEvent::key_up(key));
    }
    held_.clear();
}
