// The path of a key on both platforms: the same keystrokes, as SDL 1.2 over
// SDL 2 reports them on the desktop and as a browser's page sees them,
// through each platform's translation into the one Host, with the game at a
// typed prompt or in the fight, paused, waiting for a key, under the dialog
// or under the controls screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "host/browser_keys.h"
#include "host/headless.h"
#include "host/host.h"
#include "platform/sdl12/sdl_events.h"
#include "support/blank_window.h"
#include "support/queued_platform.h"

namespace {

// One key as each platform reports it. SDL: what sdl12-compat gives on a US
// keyboard under X11 (key number, X key code, character; with Ctrl a letter
// keeps its own character). Browser: the event's code and key.
struct Key {
    SDLKey sym;
    uint8_t scancode;
    uint16_t unicode;
    const char* code;
    const char* key;
};

const Key kEnter{SDLK_RETURN, 36, 13, "Enter", "Enter"};
const Key kKeypadEnter{SDLK_KP_ENTER, 0, 13, "NumpadEnter", "Enter"};
const Key kM{SDLK_m, 58, 'm', "KeyM", "m"};
const Key kTab{SDLK_TAB, 23, 9, "Tab", "Tab"};
const Key kPause{SDLK_PAUSE, 0, 0, "Pause", "Pause"};
const Key kPrint{SDLK_PRINT, 107, 0, "PrintScreen", "PrintScreen"};
const Key kF1{SDLK_F1, 67, 0, "F1", "F1"};
const Key kLeftCtrl{SDLK_LCTRL, 37, 0, "ControlLeft", "Control"};
const Key kLeftAlt{SDLK_LALT, 64, 0, "AltLeft", "Alt"};

// A keystroke: the key, with Ctrl or Alt held down around it.
struct Keystroke {
    Key key;
    bool ctrl = false;
    bool alt = false;
};

SDL_Event sdl_key_event(const Key& key, bool down, SDLMod mod) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key.sym;
    event.key.keysym.scancode = key.scancode;
    event.key.keysym.mod = mod;
    event.key.keysym.unicode = down ? key.unicode : 0;
    return event;
}

// The desktop's events for a keystroke, through its translation.
std::vector<HostEvent> desktop_events(const Keystroke& stroke) {
    std::vector<SDL_Event> sdl;
    const SDLMod mod =
        static_cast<SDLMod>((stroke.ctrl ? KMOD_LCTRL : 0) | (stroke.alt ? KMOD_LALT : 0));
    if (stroke.ctrl) {
        sdl.push_back(sdl_key_event(kLeftCtrl, true, KMOD_LCTRL));
    }
    if (stroke.alt) {
        sdl.push_back(sdl_key_event(kLeftAlt, true, mod));
    }
    sdl.push_back(sdl_key_event(stroke.key, true, mod));
    sdl.push_back(sdl_key_event(stroke.key, false, mod));
    if (stroke.alt) {
        sdl.push_back(sdl_key_event(kLeftAlt, false, KMOD_NONE));
    }
    if (stroke.ctrl) {
        sdl.push_back(sdl_key_event(kLeftCtrl, false, KMOD_NONE));
    }
    std::vector<HostEvent> events;
    for (const SDL_Event& event : sdl) {
        if (std::optional<HostEvent> translated = translate_sdl_event(event)) {
            events.push_back(*translated);
        }
    }
    return events;
}

// The browser's events for the same keystroke, through its translation.
std::vector<HostEvent> browser_events(const Keystroke& stroke) {
    BrowserKeyboard keyboard;
    std::vector<HostEvent> events;
    auto send = [&](const Key& key, bool down, bool ctrl, bool alt) {
        keyboard.key_event(down, false, BrowserKey{key.code, key.key, false, ctrl, alt, false},
                           false, false, events);
    };
    if (stroke.ctrl) {
        send(kLeftCtrl, true, true, false);
    }
    if (stroke.alt) {
        send(kLeftAlt, true, stroke.ctrl, true);
    }
    send(stroke.key, true, stroke.ctrl, stroke.alt);
    send(stroke.key, false, stroke.ctrl, stroke.alt);
    if (stroke.alt) {
        send(kLeftAlt, false, stroke.ctrl, false);
    }
    if (stroke.ctrl) {
        send(kLeftCtrl, false, false, false);
    }
    return events;
}

enum class Before { kNothing, kPause, kWaitForKey, kDialog, kControls };

struct Outcome {
    std::string entries;  // the KeyBuffer's, as character/scan
    int full_screen = 0;
    bool paused = false;
    bool key_pressed = false;
    bool dialog_open = false;
    bool controls_open = false;
    int screenshots = 0;
    bool exit_requested = false;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "entries '" << o.entries << "' full screen " << o.full_screen << " paused "
               << o.paused << " key pressed " << o.key_pressed << " dialog " << o.dialog_open
               << " controls " << o.controls_open << " screenshots " << o.screenshots << " exit "
               << o.exit_requested;
}

struct Case {
    const char* what;
    InputContext context;
    Before before;
    Keystroke stroke;
    Outcome expected;
};

// Plays a case on a fresh host, its keystroke as one platform reports it.
Outcome play(const Case& c, const std::vector<HostEvent>& events) {
    HeadlessClock clock;
    BlankWindow window;
    QueuedPlatform platform;
    Host host(clock, nullptr);
    host.start(window, {1920, 1080}, {1, false}, KeyboardTakeOver{});
    Outcome outcome;
    host.on_screenshot = [&outcome] { ++outcome.screenshots; };
    Console& console = host.console();
    console.input_context.store(c.context);
    std::future<bool> answer;
    switch (c.before) {
        case Before::kNothing:
            break;
        case Before::kPause:
            host.route(HostEvent::key_down(sdl_key::kPause, 0, false), 0);
            host.route(HostEvent::key_up(sdl_key::kPause), 0);
            break;
        case Before::kWaitForKey:
            break;
        case Before::kDialog:
            answer = std::async(std::launch::async, [&console] {
                return console.dialogs.ask_yes_no("Unhandled Error #5", "Continue?");
            });
            while (!host.dialogs().is_open()) {
                host.pass(platform);
                std::this_thread::yield();
            }
            break;
        case Before::kControls:
            host.route(HostEvent::key_down(sdl_key::kF1, 0, false), 0);
            host.route(HostEvent::key_up(sdl_key::kF1), 0);
            break;
    }
    console.key_pressed.store(0);
    for (const HostEvent& event : events) {
        host.route(event, 10);
    }
    while (auto entry = console.keys.pop()) {
        outcome.entries += (outcome.entries.empty() ? "" : " ") + std::to_string(entry->first) +
                           "/" + std::to_string(entry->second);
    }
    outcome.full_screen = console.flags.full_screen_presses.load();
    outcome.paused = (console.flags.suspend_flags.load() & 1) != 0;
    outcome.key_pressed = console.key_pressed.load() != 0;
    outcome.dialog_open = host.dialogs().is_open();
    outcome.controls_open = host.controls().is_open();
    outcome.exit_requested = console.flags.exit_requested.load() != 0;
    EXPECT_TRUE(host.keyboard().held_keys().empty()) << c.what << ": keys left held";
    host.order_stop();
    if (answer.valid()) {
        answer.get();
    }
    return outcome;
}

TEST(KeyPath, TheSameKeystrokesDoTheSameOnBothPlatforms) {
    using I = InputContext;
    const Keystroke ctrl_enter{kEnter, true, false};
    const Keystroke alt_enter{kEnter, false, true};
    const Case cases[] = {
        // Typed input ignores Ctrl+Enter's line feed; Ctrl+M is a carriage
        // return (the Enter of typed input) and Ctrl+Tab no Tab.
        {"Ctrl+Enter at a prompt",
         I::kTypingText,
         Before::kNothing,
         ctrl_enter,
         {"10/28", 0, false, true}},
        {"Ctrl+M at a prompt",
         I::kTypingText,
         Before::kNothing,
         {kM, true, false},
         {"13/50", 0, false, true}},
        {"Ctrl+Tab at a prompt",
         I::kTypingText,
         Before::kNothing,
         {kTab, true, false},
         {"0/148", 0, false, true}},
        // Only the main Enter with Alt is the full-screen key.
        {"Alt with the keypad's Enter",
         I::kFight,
         Before::kNothing,
         {kKeypadEnter, false, true},
         {"0/166", 0, false, true}},
        {"Alt+Enter in the fight", I::kFight, Before::kNothing, alt_enter, {"", 1, false, true}},
        {"Alt+Enter at a prompt",
         I::kTypingNumber,
         Before::kNothing,
         alt_enter,
         {"", 1, false, true}},
        // During a Pause the next key ends it and does nothing else: Alt ends
        // it, and Enter with it is then the full-screen key.
        {"Alt+Enter during a Pause", I::kFight, Before::kPause, alt_enter, {"", 1, false, true}},
        {"Enter during a Pause", I::kFight, Before::kPause, {kEnter}, {"", 0, false, true}},
        {"Alt+Enter during a wait for a key",
         I::kMenu,
         Before::kWaitForKey,
         alt_enter,
         {"", 1, false, true}},
        // Under the boxes full screen still changes the window.
        {"Alt+Enter with the dialog open",
         I::kFight,
         Before::kDialog,
         alt_enter,
         {"", 1, false, false, true}},
        {"Enter with the dialog open answers it",
         I::kFight,
         Before::kDialog,
         {kEnter},
         {"", 0, false, false, false}},
        {"Alt+Enter with the controls screen open",
         I::kFight,
         Before::kControls,
         alt_enter,
         {"", 1, false, false, false, true}},
        // Print never reaches the game, F1 opens the controls screen.
        {"Print during a Pause",
         I::kFight,
         Before::kPause,
         {kPrint},
         {"", 0, true, false, false, false, 1}},
        {"F1", I::kMenu, Before::kNothing, {kF1}, {"", 0, false, false, false, true}},
        {"Pause", I::kFight, Before::kNothing, {kPause}, {"", 0, true, true}},
        {"Ctrl+Pause is Break",
         I::kFight,
         Before::kNothing,
         {kPause, true, false},
         {"", 0, false, true, false, false, 0, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(play(c, desktop_events(c.stroke)), c.expected) << c.what << ", desktop";
        EXPECT_EQ(play(c, browser_events(c.stroke)), c.expected) << c.what << ", browser";
    }
}

}  // namespace
