#pragma once

#include "host/browser_keys.h"

// The browser's own shortcuts that a page sees before the browser acts on
// them: reload, zoom, the address bar, find, print, save, the browser's full
// screen, its developer tools, history, and tabs and windows. The page leaves
// them to the browser, so a player keeps them while the game has the
// keyboard, and Ctrl with - or 0 types nothing into a prompt. The game keeps
// every other key, Ctrl+Break and Alt+Enter among them.
bool is_browser_shortcut(const BrowserKey& event);
