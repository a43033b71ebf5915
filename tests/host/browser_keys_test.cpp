#include "host/browser_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"

namespace {

// An empty expected value means that the translation refuses the event, which differs from a
// ProgramKey whose character is 0: that one is a real key that types nothing.
struct Case {
    const char* name;
    BrowserKey event;
    std::optional<ProgramKey> expected;
};

// Leaves the modifier flags at their defaults; the helpers below fill them by position, so
// reordering BrowserKey's fields would silently change what these cases test.
BrowserKey plain(std::string_view code, std::string_view key) {
    return {code, key};
}
BrowserKey shifted(std::string_view code, std::string_view key) {
    return {code, key, true};
}
BrowserKey with_ctrl(std::string_view code, std::string_view key) {
    return {code, key, false, true};
}
// The sixth value is a flag of its own, apart from Ctrl (fourth) and Alt (fifth), so AltGr can be
// told from Ctrl and Alt held together.
BrowserKey with_alt_graph(std::string_view code, std::string_view key) {
    return {code, key, false, false, false, true};
}

// Each result is a key number, then a character. The number follows the layout's letter, not the
// place: "z" on KeyY gives 'z'. A shifted "!" on Digit1 keeps the number '1', while an unshifted
// "&" there gives '&' for both. Characters such as 0xDC get number 0, as no US key stands for
// them. AltGr with "@" on KeyQ keeps 'q', but Ctrl and Alt together give '@' twice.
const Case kCases[] = {
    // Keys that type nothing, by their place.
    {"arrow", plain("ArrowLeft", "ArrowLeft"), ProgramKey{sdl_key::kLeft, 0}},
    {"arrow up", plain("ArrowUp", "ArrowUp"), ProgramKey{sdl_key::kUp, 0}},
    {"page down", plain("PageDown", "PageDown"), ProgramKey{sdl_key::kPageDown, 0}},
    {"F1", plain("F1", "F1"), ProgramKey{sdl_key::kF1, 0}},
    {"F3", plain("F3", "F3"), ProgramKey{sdl_key::kF1 + 2, 0}},
    {"F12", plain("F12", "F12"), ProgramKey{sdl_key::kF12, 0}},
    {"F15", plain("F15", "F15"), ProgramKey{sdl_key::kF15, 0}},
    {"F16 is no key of the program", plain("F16", "F16"), std::nullopt},
    {"pause", plain("Pause", "Pause"), ProgramKey{sdl_key::kPause, 0}},
    // Ctrl+Break is the Pause key with Ctrl; the keyboard makes it Break.
    {"ctrl break", with_ctrl("Pause", "Cancel"), ProgramKey{sdl_key::kPause, 0}},
    {"print screen", plain("PrintScreen", "PrintScreen"), ProgramKey{sdl_key::kPrint, 0}},
    {"left shift", shifted("ShiftLeft", "Shift"), ProgramKey{sdl_key::kLeftShift, 0}},
    {"right ctrl", with_ctrl("ControlRight", "Control"), ProgramKey{sdl_key::kRightCtrl, 0}},
    {"AltGr is right Alt", plain("AltRight", "AltGraph"), ProgramKey{sdl_key::kRightAlt, 0}},
    {"caps lock", plain("CapsLock", "CapsLock"), ProgramKey{sdl_key::kCapsLock, 0}},
    // Keys that type a control character wherever they are.
    {"enter", plain("Enter", "Enter"), ProgramKey{sdl_key::kReturn, 13}},
    {"ctrl enter", with_ctrl("Enter", "Enter"), ProgramKey{sdl_key::kReturn, 10}},
    {"backspace", plain("Backspace", "Backspace"), ProgramKey{sdl_key::kBackspace, 8}},
    {"ctrl backspace", with_ctrl("Backspace", "Backspace"), ProgramKey{sdl_key::kBackspace, 127}},
    {"tab", plain("Tab", "Tab"), ProgramKey{sdl_key::kTab, 9}},
    {"escape", plain("Escape", "Escape"), ProgramKey{sdl_key::kEscape, 27}},
    {"delete", plain("Delete", "Delete"), ProgramKey{sdl_key::kDelete, 127}},
    // The keypad by its place, with its character while Num Lock is on.
    {"keypad 5", plain("Numpad5", "5"), ProgramKey{sdl_key::kKeypad0 + 5, '5'}},
    {"keypad 1 without num lock", plain("Numpad1", "End"), ProgramKey{sdl_key::kKeypad0 + 1, 0}},
    {"keypad period", plain("NumpadDecimal", "."), ProgramKey{sdl_key::kKeypadPeriod, '.'}},
    {"keypad plus", plain("NumpadAdd", "+"), ProgramKey{sdl_key::kKeypad0 + 14, '+'}},
    {"keypad enter", plain("NumpadEnter", "Enter"), ProgramKey{sdl_key::kKeypadEnter, 13}},
    // Characters as the layout types them.
    {"space", plain("Space", " "), ProgramKey{' ', ' '}},
    {"letter", plain("KeyA", "a"), ProgramKey{'a', 'a'}},
    {"capital letter", shifted("KeyB", "B"), ProgramKey{'b', 'B'}},
    {"digit", plain("Digit5", "5"), ProgramKey{'5', '5'}},
    {"shifted digit", shifted("Digit1", "!"), ProgramKey{'1', '!'}},
    {"punctuation", plain("Minus", "-"), ProgramKey{'-', '-'}},
    {"German z on the US y key", plain("KeyY", "z"), ProgramKey{'z', 'z'}},
    {"German Y on the US z key", shifted("KeyZ", "Y"), ProgramKey{'y', 'Y'}},
    {"German umlaut", shifted("BracketLeft", "\xC3\x9C"), ProgramKey{0, 0xDC}},
    {"German sharp s", plain("Minus", "\xC3\x9F"), ProgramKey{0, 0xDF}},
    {"German AltGr q", with_alt_graph("KeyQ", "@"), ProgramKey{'q', '@'}},
    {"French a on the US q key", plain("KeyQ", "a"), ProgramKey{'a', 'a'}},
    {"French ampersand on digit 1", plain("Digit1", "&"), ProgramKey{'&', '&'}},
    {"French shifted 1", shifted("Digit1", "1"), ProgramKey{'1', '1'}},
    {"French e acute", plain("Digit2", "\xC3\xA9"), ProgramKey{0, 0xE9}},
    {"euro sign", with_alt_graph("KeyE", "\xE2\x82\xAC"), ProgramKey{'e', 0x20AC}},
    // Ctrl with a letter types its control character.
    {"ctrl g", with_ctrl("KeyG", "g"), ProgramKey{'g', 7}},
    {"ctrl shift c", BrowserKey{"KeyC", "C", true, true}, ProgramKey{'c', 3}},
    {"ctrl bracket", with_ctrl("BracketLeft", "["), ProgramKey{'[', 27}},
    {"ctrl alt is AltGr on some systems", BrowserKey{"KeyQ", "@", false, true, true},
     ProgramKey{'@', '@'}},
    // Keys the page leaves to the browser.
    {"dead key", plain("BracketRight", "Dead"), std::nullopt},
    {"input method", plain("KeyA", "Process"), std::nullopt},
    {"unknown", plain("", "Unidentified"), std::nullopt},
    {"context menu", plain("ContextMenu", "ContextMenu"), std::nullopt},
};

TEST(BrowserKeys, TranslateAsTheDesktopNumbersThem) {
    for (const Case& test : kCases) {
        // Comparing optionals also fails when just one side is empty, so a refused key and a
        // translated one can't pass for each other.
        EXPECT_EQ(translate_browser_key(test.event), test.expected) << test.name;
    }
}

TEST(BrowserKeys, UsKeyAtAPlace) {
    const std::pair<std::string_view, int> cases[] = {
        {"KeyZ", 'z'},
        {"KeyQ", 'q'},
        {"Digit1", '1'},
        {"Space", ' '},
        {"Semicolon", ';'},
        {"BracketLeft", '['},
        {"Quote", '\''},
        {"Slash", '/'},
        {"ArrowLeft", sdl_key::kLeft},
        {"Enter", sdl_key::kReturn},
        {"Numpad4", sdl_key::kKeypad0 + 4},
        {"F1", sdl_key::kF1},
        {"ShiftLeft", sdl_key::kLeftShift},
        {"IntlBackslash", kPlaceLeftOfZ},
        {"", 0},
        {"Unidentified", 0},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(us_key_at(code), expected) << code;
    }
}

// The text must be one complete character and nothing more, so a key's name such as "Enter" gives
// no value. For C3 A9 the low bits join as 3 * 64 + 0x29 = 0xE9. A lead byte without its follower,
// a follower without its lead and a whole character with "x" behind it are refused too.
TEST(BrowserKeys, SingleCharacterReadsOneUtf8CharacterAlone) {
    const std::pair<std::string, std::optional<uint32_t>> cases[] = {
        {"a", 'a'},
        {"\xC3\xA9", 0xE9},
        {"\xE2\x82\xAC", 0x20AC},
        {"\xF0\x9F\x98\x80", 0x1F600},
        {"", std::nullopt},
        {"ab", std::nullopt},
        {"Enter", std::nullopt},
        {"\xC3", std::nullopt},
        {"\x80", std::nullopt},
        {"\xC3\xA9x", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(single_character(text), expected) << text;
    }
}

}  // namespace
