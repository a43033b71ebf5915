// The browser's shortcuts, by the key's place and what it types.
#include "host/browser_shortcuts.h"

#include <algorithm>
#include <string_view>

namespace {

bool one_of(std::string_view value, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

char lower_letter(char typed) {
    if (typed >= 'a' && typed <= 'z') {
        return typed;
    }
    if (typed >= 'A' && typed <= 'Z') {
        return static_cast<char>(typed - 'A' + 'a');
    }
    return 0;
}

// The letter of a shortcut with Ctrl, in lower case, or 0. Browsers follow
// the letter the layout types (Ctrl+Z is undo wherever Z is), and on a layout
// that types no Latin letters the letter of the key's place.
char letter_of(const BrowserKey& event) {
    if (event.key.size() == 1) {
        return lower_letter(event.key[0]);
    }
    const bool latin = !event.key.empty() && static_cast<unsigned char>(event.key[0]) < 0x80;
    if (!latin && event.code.size() == 4 && event.code.starts_with("Key")) {
        return lower_letter(event.code[3]);
    }
    return 0;
}

}  // namespace

bool is_browser_shortcut(const BrowserKey& event) {
    const std::string_view code = event.code;
    // Keys that are the browser's with or without modifiers: reload, the
    // address bar, its full screen, its developer tools, back and forward.
    if (one_of(code, {"F5", "F6", "F11", "F12", "BrowserBack", "BrowserForward", "BrowserRefresh",
                      "BrowserHome", "BrowserSearch"})) {
        return true;
    }
    if (event.alt_graph) {
        return false;  // AltGr types: it is no Ctrl+Alt shortcut
    }
    if (event.alt && !event.ctrl) {
        // History (Alt+Left, Alt+Right, Alt+Home), the address bar (Alt+D),
        // closing the window (Alt+F4).
        return one_of(code, {"ArrowLeft", "ArrowRight", "Home", "F4"}) || letter_of(event) == 'd';
    }
    if (!event.ctrl || event.alt) {
        return false;
    }
    // Zoom: Ctrl with +, = or - and 0, on the main keys or the keypad.
    if (one_of(code, {"Equal", "Minus", "Digit0", "NumpadAdd", "NumpadSubtract", "Numpad0"}) ||
        one_of(event.key, {"+", "=", "-", "0"})) {
        return true;
    }
    // Tabs and windows.
    if (one_of(code, {"Tab", "PageUp", "PageDown", "F4"})) {
        return true;
    }
    switch (letter_of(event)) {
        case 'r':  // reload
        case 'l':  // the address bar
        case 'k':  // its search
        case 'f':  // find
        case 'p':  // print
        case 's':  // save
        case 'u':  // the page's source
        case 'h':  // history
        case 'd':  // bookmark
        case 'j':  // downloads
        case 't':  // tabs and windows
        case 'w':
        case 'n':
        case 'q':
            return true;
        case 'i':  // developer tools: Ctrl+Shift+I, J, C, K, E, M
        case 'c':
        case 'e':
        case 'm':
            return event.shift;
        default:
            return false;
    }
}
