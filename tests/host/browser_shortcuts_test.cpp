#include "host/browser_shortcuts.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    BrowserKey event;
    bool browser;
};

BrowserKey plain(std::string_view code, std::string_view key) {
    return {code, key};
}
BrowserKey ctrl(std::string_view code, std::string_view key, bool shift = false) {
    return {code, key, shift, true};
}
BrowserKey alt(std::string_view code, std::string_view key) {
    return {code, key, false, false, true};
}

const Case kCases[] = {
    // The browser's.
    {"reload", plain("F5", "F5"), true},
    {"hard reload", ctrl("KeyR", "R", true), true},
    {"reload by letter", ctrl("KeyR", "r"), true},
    {"zoom in", ctrl("Equal", "="), true},
    {"zoom in with shift", ctrl("Equal", "+", true), true},
    {"zoom out", ctrl("Minus", "-"), true},
    {"zoom reset", ctrl("Digit0", "0"), true},
    {"zoom on the keypad", ctrl("NumpadSubtract", "-"), true},
    {"zoom out where a German keyboard has minus", ctrl("Slash", "-"), true},
    {"address bar", ctrl("KeyL", "l"), true},
    {"address bar by alt", alt("KeyD", "d"), true},
    {"find", ctrl("KeyF", "f"), true},
    {"print", ctrl("KeyP", "p"), true},
    {"save", ctrl("KeyS", "s"), true},
    {"full screen", plain("F11", "F11"), true},
    {"developer tools", plain("F12", "F12"), true},
    {"inspector", ctrl("KeyI", "I", true), true},
    {"console", ctrl("KeyJ", "J", true), true},
    {"back", alt("ArrowLeft", "ArrowLeft"), true},
    {"forward", alt("ArrowRight", "ArrowRight"), true},
    {"next tab", ctrl("Tab", "Tab"), true},
    {"close tab", ctrl("KeyW", "w"), true},
    {"reload on a Russian layout", ctrl("KeyR", "\xD0\xBA"), true},
    {"find on a French layout (KeyF types f there too)", ctrl("KeyF", "f"), true},
    {"print where Dvorak types p", ctrl("KeyR", "p"), true},
    // The game's.
    {"arrow", plain("ArrowLeft", "ArrowLeft"), false},
    {"digit", plain("Digit0", "0"), false},
    {"minus", plain("Minus", "-"), false},
    {"F1 opens the controls screen", plain("F1", "F1"), false},
    {"F3", plain("F3", "F3"), false},
    {"tab", plain("Tab", "Tab"), false},
    {"escape", plain("Escape", "Escape"), false},
    {"ctrl break", ctrl("Pause", "Cancel"), false},
    {"alt enter", alt("Enter", "Enter"), false},
    {"the bell", ctrl("KeyG", "g"), false},
    {"ctrl with an arrow", ctrl("ArrowLeft", "ArrowLeft"), false},
    {"inspector needs shift", ctrl("KeyI", "i"), false},
    {"alt with a letter", alt("KeyR", "r"), false},
    {"AltGr types", BrowserKey{"Digit0", "}", false, true, true, true}, false},
    {"ctrl alt is AltGr on some systems", BrowserKey{"KeyQ", "@", false, true, true, false}, false},
};

TEST(BrowserShortcuts, LeavesTheBrowsersOwnKeysAndKeepsTheGames) {
    for (const Case& test : kCases) {
        EXPECT_EQ(is_browser_shortcut(test.event), test.browser) << test.name;
    }
}

}  // namespace
