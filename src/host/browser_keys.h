#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/host_event.h"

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
// 'z', "Semicolon": ';', "ArrowLeft": the Left arrow's), kPlaceLeftOfZ for
// "IntlBackslash"; 0 for a place none is known at.
int us_key_at(std::string_view code);

// The page's key events as the host's: each key goes down as its program key
// at its place, and comes up as the key it went down as, whatever the
// modifiers do meanwhile; the lock keys' states come with the events. The
// browser's own repeat of a held key is taken but makes nothing (the host
// repeats keys itself). Main thread only.
class BrowserKeyboard {
  public:
    // One key event of the page; the host's events it makes go to events.
    // False when the key is not the program's, and the browser's own use of
    // it stands.
    bool key_event(bool down, bool repeat, const BrowserKey& key, bool caps_lock, bool num_lock,
                   std::vector<HostEvent>& events);
    // The page lost the keyboard: every key held comes up (the releases go
    // elsewhere).
    void release_all(std::vector<HostEvent>& events);

  private:
    // The program key each key held now went down as, by its place.
    std::unordered_map<std::string, int> held_;
    std::optional<std::pair<bool, bool>> locks_;
};

// The first Unicode character of UTF-8 text when the text is that character
// alone; none otherwise.
std::optional<uint32_t> single_character(std::string_view text);
