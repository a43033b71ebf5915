#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A key event of a web page, as the browser reports it: `code` names the
// key's place on the keyboard whatever the layout ("KeyZ", "ArrowLeft",
// "Numpad5"), `key` what the key typed on the player's layout ("y" on a
// German keyboard's KeyZ, "@" with AltGr) or the name of a key that types
// nothing ("ArrowLeft", "Shift", "Dead").
struct BrowserKey {
    std::string_view code;
    std::string_view key;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    // AltGr held (getModifierState("AltGraph")): the key's text is its
    // third character, never a Ctrl combination.
    bool alt_graph = false;
};

// A browser key in the program's terms: its key number (console/keyboard.h)
// and the character it types (Unicode), as the desktop's key events give
// them. Key 0 with a character: text from a key that has no key number of
// its own (a letter outside ASCII), which the keyboard types and releases at
// once.
struct ProgramKey {
    int key = 0;
    uint32_t text = 0;
    bool operator==(const ProgramKey&) const = default;
};

// The program's key for a browser key event; none for a key the program has
// no use for (a dead key, an input method's key, an unknown key), which the
// page leaves to the browser.
//
// Keys that type nothing are known by their place (code); keys that type a
// character by what they type (key), so that every layout types its own
// letters. The key number of a character key is its unshifted character (a
// letter in lower case), as the desktop numbers it; with AltGr the letter or
// digit of the key's place. Ctrl with a letter types its control character,
// as on the desktop.
std::optional<ProgramKey> translate_browser_key(const BrowserKey& event);

// The key in the same place on a US keyboard, which bindings go by: the
// program's key number of the key a US layout has at this place ("KeyZ":
// 'z', "Semicolon": ';', "ArrowLeft": the Left arrow's); 0 for a place a US
// keyboard has no key at ("IntlBackslash") or none known.
int us_key_at(std::string_view code);

// The first Unicode character of UTF-8 text when the text is that character
// alone; none otherwise.
std::optional<uint32_t> single_character(std::string_view text);
