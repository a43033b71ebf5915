#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_table.h"
#include "support/fakes.h"

namespace {

// One thing the host thread tells the keyboard.
struct KeyEvent {
    // Decides which fields count: kDown uses key and unicode, kUp uses key alone, and kLockSync
    // uses the two lock states. The others keep their defaults.
    enum Kind { kDown, kUp, kLockSync } kind;
    int key = 0;
    uint32_t unicode = 0;
    bool caps_lock = false;
    bool num_lock = false;
};

// A unicode of 0 stands for a key that arrives without text, as letters under Ctrl or Alt can.
KeyEvent down(int key, uint32_t unicode = 0) {
    return {KeyEvent::kDown, key, unicode};
}
KeyEvent up(int key) {
    return {KeyEvent::kUp, key};
}
// The members are filled by position, so the zeros for key and unicode have to stand before the
// lock states.
KeyEvent locks(bool caps_lock, bool num_lock) {
    return {KeyEvent::kLockSync, 0, 0, caps_lock, num_lock};
}
// A key pressed and let go.
std::vector<KeyEvent> tap(int key, uint32_t unicode = 0) {
    return {down(key, unicode), up(key)};
}

// Takes the keyboard as a parameter so that the table test can drive a new one for each case,
// while the fixture passes its own.
void send_to(Keyboard& keyboard, const std::vector<KeyEvent>& events) {
    for (const KeyEvent& event : events) {
        switch (event.kind) {
            case KeyEvent::kDown:
                keyboard.key_down(event.key, event.unicode);
                break;
            case KeyEvent::kUp:
                keyboard.key_up(event.key);
                break;
            case KeyEvent::kLockSync:
                keyboard.lock_key_sync(event.caps_lock, event.num_lock);
                break;
        }
    }
}

class KeyboardTest : public ::testing::Test {
  protected:
    void send(const std::vector<KeyEvent>& events) { send_to(keyboard, events); }
    // Pops until the buffer is empty, so a second call returns only what arrived since the first.
    // Tests use it both to check entries and to leave none over for the next step.
    std::vector<KeyEntry> entries() {
        std::vector<KeyEntry> taken;
        while (auto entry = console.keys.pop()) {
            taken.push_back({entry->first, entry->second});
        }
        return taken;
    }
    // Reads console memory, not the keyboard's held list, so a test can check that the two agree.
    uint8_t flag_byte(size_t address) const { return console.memory[address]; }

    // Members are built in the order they are declared: the console needs the clock and dialogs,
    // and the keyboard needs the console.
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    Keyboard keyboard{console};
};

// A lone event goes in as a list of one, so {down(kLCtrl)}, tap('a'), {up(kLCtrl)} becomes four
// events: Ctrl down, a down, a up, Ctrl up.
std::vector<KeyEvent> join(std::initializer_list<std::vector<KeyEvent>> parts) {
    std::vector<KeyEvent> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The events to replay and the entries they must leave, in order. An empty expected list means
// that the events must add nothing.
struct TranslationCase {
    std::string name;
    std::vector<KeyEvent> events;
    std::vector<KeyEntry> expected;
};

constexpr int kLShift = sdl_key::kLeftShift;
constexpr int kLCtrl = sdl_key::kLeftCtrl;
constexpr int kLAlt = sdl_key::kLeftAlt;
constexpr int kRAlt = sdl_key::kRightAlt;

// An entry pairs a character with a scan code; the character is 0 where the scan code alone tells
// the key, as in {0, 0x48} for the up arrow. Modifiers can change either half: F1 gives 0x3B and
// Shift+F1 gives 0x54. Ctrl+A must give {1, 0x1E} whether the platform sends 'a', 'A', the control
// character 1 or no text.
TEST_F(KeyboardTest, TranslatesKeyEventsIntoKeyBufferEntries) {
    // Keypad digits typed under Alt build one character code and add no entries of their own: 6
    // then 5 is 6 * 10 + 5 = 65, 'A', and 3, 2, 1 is 321, which wraps at 256 to 65. Right Alt with
    // q and the text '@' gives '@' with 0x03, the scan code of the 2 key, while right Alt with a
    // and its own 'a' counts as a plain Alt combination. 0xE9 becomes 0x82 with scan code 0, and
    // 0x20AC, which code page 437 lacks, adds nothing.
    const std::vector<TranslationCase> cases = {
        {"up arrow", tap(sdl_key::kUp), {{0, 0x48}}},
        {"down arrow", tap(sdl_key::kDown), {{0, 0x50}}},
        {"left arrow", tap(sdl_key::kLeft), {{0, 0x4B}}},
        {"right arrow", tap(sdl_key::kRight), {{0, 0x4D}}},
        {"ctrl left arrow", join({{down(kLCtrl)}, tap(sdl_key::kLeft), {up(kLCtrl)}}), {{0, 0x73}}},
        {"alt up arrow", join({{down(kLAlt)}, tap(sdl_key::kUp), {up(kLAlt)}}), {{0, 0x98}}},
        {"enter", tap(13, 13), {{13, 0x1C}}},
        {"ctrl enter", join({{down(kLCtrl)}, tap(13, 10), {up(kLCtrl)}}), {{10, 0x1C}}},
        {"escape", tap(27, 27), {{27, 0x01}}},
        {"space", tap(32, 32), {{32, 0x39}}},
        {"backspace", tap(8, 8), {{8, 0x0E}}},
        {"backspace sent as 127", tap(8, 127), {{8, 0x0E}}},
        {"delete", tap(127, 127), {{0, 0x53}}},
        {"tab", tap(9, 9), {{9, 0x0F}}},
        {"shift tab", join({{down(kLShift)}, tap(9, 9), {up(kLShift)}}), {{0, 0x0F}}},
        {"small letter", tap('a', 'a'), {{'a', 0x1E}}},
        {"capital letter with shift",
         join({{down(kLShift)}, tap('z', 'Z'), {up(kLShift)}}),
         {{'Z', 0x2C}}},
        {"ctrl a as sent on X11", join({{down(kLCtrl)}, tap('a', 'a'), {up(kLCtrl)}}), {{1, 0x1E}}},
        {"ctrl a as a control character",
         join({{down(kLCtrl)}, tap('a', 1), {up(kLCtrl)}}),
         {{1, 0x1E}}},
        {"ctrl shift a",
         join({{down(kLCtrl), down(kLShift)}, tap('a', 'A'), {up(kLShift), up(kLCtrl)}}),
         {{1, 0x1E}}},
        {"ctrl a without text", join({{down(kLCtrl)}, tap('a'), {up(kLCtrl)}}), {{1, 0x1E}}},
        {"ctrl 2", join({{down(kLCtrl)}, tap('2'), {up(kLCtrl)}}), {{0, 0x03}}},
        {"alt a", join({{down(kLAlt)}, tap('a', 'a'), {up(kLAlt)}}), {{0, 0x1E}}},
        {"alt a without text", join({{down(kLAlt)}, tap('a'), {up(kLAlt)}}), {{0, 0x1E}}},
        {"right alt with its own letter",
         join({{down(kRAlt)}, tap('a', 'a'), {up(kRAlt)}}),
         {{0, 0x1E}}},
        {"digit", tap('1', '1'), {{'1', 0x02}}},
        {"digit zero", tap('0', '0'), {{'0', 0x0B}}},
        {"shifted digit", join({{down(kLShift)}, tap('1', '!'), {up(kLShift)}}), {{'!', 0x02}}},
        {"alt digit", join({{down(kLAlt)}, tap('1', '1'), {up(kLAlt)}}), {{0, 0x78}}},
        {"keypad digit with num lock", join({{locks(false, true)}, tap(257, '1')}), {{'1', 0x4F}}},
        {"keypad digit with num lock and shift",
         join({{locks(false, true), down(kLShift)}, tap(257, '1'), {up(kLShift)}}),
         {{0, 0x4F}}},
        {"keypad digit without num lock", tap(257), {{0, 0x4F}}},
        {"keypad 7 without num lock is home", tap(263), {{0, 0x47}}},
        {"keypad point with num lock", join({{locks(false, true)}, tap(266, '.')}), {{'.', 0x53}}},
        {"keypad enter", tap(sdl_key::kKeypadEnter, 13), {{13, 0x1C}}},
        {"keypad plus", tap(270, '+'), {{'+', 0x4E}}},
        {"f1", tap(sdl_key::kF1), {{0, 0x3B}}},
        {"shift f1", join({{down(kLShift)}, tap(sdl_key::kF1), {up(kLShift)}}), {{0, 0x54}}},
        {"f10", tap(sdl_key::kF10), {{0, 0x44}}},
        {"f11", tap(sdl_key::kF11), {{0, 0x85}}},
        {"ctrl f12", join({{down(kLCtrl)}, tap(sdl_key::kF12), {up(kLCtrl)}}), {{0, 0x8A}}},
        {"alt keypad 6 5",
         join({{down(kLAlt)}, tap(262, '6'), tap(261, '5'), {up(kLAlt)}}),
         {{'A', 0x1E}}},
        {"alt keypad 6 5 without num lock",
         join({{down(kLAlt)}, tap(262), tap(261), {up(kLAlt)}}),
         {{'A', 0x1E}}},
        {"alt keypad 3 2 1 wraps to 65",
         join({{down(kLAlt)}, tap(259, '3'), tap(258, '2'), tap(257, '1'), {up(kLAlt)}}),
         {{'A', 0x1E}}},
        {"alt keypad code broken by a letter",
         join({{down(kLAlt)}, tap(262, '6'), tap('x', 'x'), {up(kLAlt)}}),
         {{0, 0x2D}}},
        {"alt alone", tap(kLAlt), {}},
        {"altgr as left ctrl with right alt",
         join({{down(kLCtrl), down(kRAlt)}, tap('q', '@'), {up(kRAlt), up(kLCtrl)}}),
         {{'@', 0x03}}},
        {"altgr as right alt alone",
         join({{down(kRAlt)}, tap('q', '@'), {up(kRAlt)}}),
         {{'@', 0x03}}},
        {"altgr letter", join({{down(kRAlt)}, tap('e', 0xE9), {up(kRAlt)}}), {{0x82, 0}}},
        {"alt enter", join({{down(kLAlt)}, tap(13, 13), {up(kLAlt)}}), {}},
        {"shift alone", tap(kLShift), {}},
        {"caps lock key", tap(sdl_key::kCapsLock), {}},
        {"character from code page 437", tap(0, 0xE9), {{0x82, 0}}},
        {"graphic symbol", tap(0, 0x263A), {{1, 0}}},
        {"full-width letter", tap(0, 0xFF21), {{'A', 0x1E}}},
        {"ideographic space", tap(0, 0x3000), {{' ', 0x39}}},
        {"character outside code page 437", tap(0, 0x20AC), {}},
        {"no-break space has no position", tap(0, 0xA0), {}},
        {"unknown key without text", tap(sdl_key::kPause + 1000), {}},
        {"key repeat", {down('a', 'a'), down('a', 'a'), up('a')}, {{'a', 0x1E}, {'a', 0x1E}}},
    };
    for (const TranslationCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new console for each case keeps lock states apart: the Num Lock switched on by one
        // keypad case would otherwise change the result of a later case that expects it off.
        HeadlessClock case_clock;
        HeadlessDialogs case_dialogs;
        Console case_console{case_clock, case_dialogs};
        Keyboard case_keyboard{case_console};
        send_to(case_keyboard, test.events);
        std::vector<KeyEntry> taken;
        while (auto entry = case_console.keys.pop()) {
            taken.push_back({entry->first, entry->second});
        }
        // The sizes must match before the loop indexes both lists. A failed ASSERT leaves the
        // whole test, so the cases after it do not run.
        ASSERT_EQ(taken.size(), test.expected.size());
        for (size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i].character, test.expected[i].character) << "entry " << i;
            EXPECT_EQ(taken[i].scan, test.expected[i].scan) << "entry " << i;
        }
        // Every key let go leaves nothing held but the lock states.
        for (const HeldKey& key : case_keyboard.held_keys()) {
            // Lock states are kept in the same list as held keys and outlive the key's release, as
            // after the Caps Lock tap or a lock sync.
            EXPECT_TRUE(key.code == key_code::kNumLock || key.code == key_code::kCapsLock)
                << "still held: " << key.code;
        }
    }
}

TEST_F(KeyboardTest, TheFullScreenKeyCountsAPressAfterThePauseHasEnded) {
    // Alt with Enter alone is no full screen to the keyboard: which key is
    // the full-screen key is the bindings' (the host presses it).
    send(join({{down(kLAlt)}, tap(13, 13), {up(kLAlt)}}));
    EXPECT_EQ(console.flags.full_screen_presses.load(), 0);
    for (int press = 0; press < 2; ++press) {
        console.key_pressed.store(0);
        keyboard.press_key(key_code::kFullScreen);
        keyboard.release_key(key_code::kFullScreen);
        EXPECT_EQ(console.key_pressed.load(), 1u);
    }
    EXPECT_EQ(console.flags.full_screen_presses.load(), 2);
    // During a Pause it ends the Pause and does nothing else.
    send(tap(sdl_key::kPause));
    keyboard.press_key(key_code::kFullScreen);
    keyboard.release_key(key_code::kFullScreen);
    EXPECT_EQ(console.flags.suspend_flags.load(), 0);
    EXPECT_EQ(console.flags.full_screen_presses.load(), 2);
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(keyboard.held_keys().empty());
}

TEST_F(KeyboardTest, EveryKeyDownSetsKeyPressedEvenWithoutAnEntry) {
    for (int key : {kLShift, sdl_key::kRightCtrl, kLAlt, sdl_key::kCapsLock, sdl_key::kNumLock}) {
        SCOPED_TRACE(key);
        // Cleared for each key, so that the 1 checked below comes from this key and not from the
        // one before.
        console.key_pressed.store(0);
        send(tap(key));
        EXPECT_EQ(console.key_pressed.load(), 1u);
    }
    EXPECT_TRUE(entries().empty());
}

// Pause and Num Lock suspend in other tests; here Ctrl with Pause must ask for the exit and leave
// the suspend flags at 0.
TEST_F(KeyboardTest, BreakKeysRequestTheExit) {
    const std::vector<std::pair<std::string, std::vector<KeyEvent>>> cases = {
        {"break", tap(sdl_key::kBreak)},
        {"ctrl break", join({{down(kLCtrl)}, tap(sdl_key::kBreak), {up(kLCtrl)}})},
        // What SDL 1.2 over SDL 2 sends for the Break key.
        {"ctrl pause", join({{down(kLCtrl)}, tap(sdl_key::kPause), {up(kLCtrl)}})},
        {"ctrl scroll lock",
         join({{down(sdl_key::kRightCtrl)}, tap(sdl_key::kScrollLock), {up(sdl_key::kRightCtrl)}})},
        {"ctrl f15", join({{down(kLCtrl)}, tap(sdl_key::kF15), {up(kLCtrl)}})},
    };
    for (const auto& [name, events] : cases) {
        SCOPED_TRACE(name);
        // The fixture's console serves all the cases, so a request left by the last case would
        // hide a missing one.
        console.flags.exit_requested.store(0);
        send(events);
        EXPECT_EQ(console.flags.exit_requested.load(), 1);
        EXPECT_EQ(console.flags.suspend_flags.load(), 0);
        EXPECT_TRUE(entries().empty());
        EXPECT_TRUE(keyboard.held_keys().empty());
    }
}

TEST_F(KeyboardTest, ScrollLockAloneFlipsItsStateAndEndsNothing) {
    // 1 << 4 is 0x10. The checks mask with it, so other bits in the byte do not matter here.
    constexpr uint8_t kScrollLockOn = 1 << 4;
    send(tap(sdl_key::kScrollLock));
    EXPECT_EQ(console.flags.exit_requested.load(), 0);
    EXPECT_TRUE(keyboard.held(key_code::kScrollLockState));
    EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags1) & kScrollLockOn, kScrollLockOn);
    // A repeat of the held key does not flip it back.
    send({down(sdl_key::kScrollLock), down(sdl_key::kScrollLock)});
    // The first tap switched the state on, and the first of these two downs switched it off. Had
    // the second down flipped it too, it would be on again.
    EXPECT_FALSE(keyboard.held(key_code::kScrollLockState));
    send({up(sdl_key::kScrollLock)});
    EXPECT_FALSE(keyboard.held(key_code::kScrollLockState));
    EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags1) & kScrollLockOn, 0);
}

// Runs once for the Pause key and once for Ctrl+Num Lock. Both lists end with key releases, so the
// suspend bit also has to survive the release of the keys that set it.
TEST_F(KeyboardTest, PauseSetsTheSuspendBitAndTheNextKeyOnlyClearsIt) {
    for (const auto& pause :
         {tap(sdl_key::kPause), join({{down(kLCtrl)}, tap(sdl_key::kNumLock), {up(kLCtrl)}})}) {
        console.flags.check_pending.store(0);
        send(pause);
        EXPECT_EQ(console.flags.suspend_flags.load() & 1, 1);
        EXPECT_EQ(console.flags.check_pending.load(), 1u);
        // The key that started the pause may have set this already; clearing it shows that the key
        // ending the pause still counts as pressed, although it adds no entry.
        console.key_pressed.store(0);
        send(tap('a', 'a'));
        EXPECT_EQ(console.flags.suspend_flags.load(), 0);
        EXPECT_EQ(console.key_pressed.load(), 1u);
        EXPECT_TRUE(entries().empty());
        // The pause is over, so this key is buffered as usual. Counting the entries also empties
        // the buffer for the second round.
        send(tap('b', 'b'));
        ASSERT_EQ(entries().size(), 1u);
    }
}

TEST_F(KeyboardTest, CtrlNumLockPauseOutlastsTheNumLockSync) {
    // Ctrl+Num Lock toggles Num Lock on the platform too; the next pass's
    // sync brings the state in but is no key that ends the pause.
    send(join({{down(kLCtrl)}, tap(sdl_key::kNumLock), {up(kLCtrl)}, {locks(false, true)}}));
    // The sync must still update the lock state during a pause; only the suspend bit is to be left
    // alone.
    EXPECT_TRUE(keyboard.held(key_code::kNumLock));
    EXPECT_EQ(console.flags.suspend_flags.load() & 1, 1);
    // Switches Num Lock off and then Caps Lock on, so a change of either lock is shown not to end
    // the pause.
    send({locks(false, false), locks(true, false)});
    EXPECT_EQ(console.flags.suspend_flags.load() & 1, 1);
    send(tap(sdl_key::kDown));
    EXPECT_EQ(console.flags.suspend_flags.load(), 0);
    EXPECT_TRUE(entries().empty());
}

// Either Ctrl sets 0x04 in the first byte and either Alt sets 0x08; the other two bytes tell left
// from right. The third byte has 0x10 set in each case, so right Ctrl reads 0x10 | 0x01 = 0x11 and
// right Alt 0x10 | 0x02 = 0x12.
TEST_F(KeyboardTest, KeyboardFlagsMirrorModifiersAndLocks) {
    struct FlagCase {
        std::string name;
        int key;
        uint8_t flags1, flags2, flags3;
    };
    const std::vector<FlagCase> cases = {
        {"right shift", sdl_key::kRightShift, 0x01, 0x00, 0x10},
        {"left shift", sdl_key::kLeftShift, 0x02, 0x00, 0x10},
        {"left ctrl", sdl_key::kLeftCtrl, 0x04, 0x01, 0x10},
        {"right ctrl", sdl_key::kRightCtrl, 0x04, 0x00, 0x11},
        {"left alt", sdl_key::kLeftAlt, 0x08, 0x02, 0x10},
        {"right alt", sdl_key::kRightAlt, 0x08, 0x00, 0x12},
        {"sysreq", sdl_key::kSysReq, 0x00, 0x04, 0x10},
    };
    for (const FlagCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Only the down is sent, because the bytes have to be read while the key is held.
        send({down(test.key)});
        EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags1), test.flags1);
        EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags2), test.flags2);
        EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags3), test.flags3);
        send({up(test.key)});
        EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags1), 0);
        EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags2), 0);
    }
}

// Two bits share the value 0x80: in the first byte it is the Insert state, which outlives the key,
// and in the second it shows that the key is down now.
TEST_F(KeyboardTest, InsertFlipsItsStateOnAFreshPressWithoutModifiers) {
    send({down(sdl_key::kInsert)});
    EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags1), 0x80);
    EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags2), 0x80);
    send({down(sdl_key::kInsert), up(sdl_key::kInsert)});  // a repeat keeps the state
    EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags1), 0x80);
    EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags2), 0x00);
    // Insert under Shift must not flip the state, which is still on from the first press.
    send(join({{down(kLShift)}, tap(sdl_key::kInsert), {up(kLShift)}}));
    EXPECT_TRUE(keyboard.held(key_code::kInsertState));
    send(tap(sdl_key::kInsert));
    EXPECT_FALSE(keyboard.held(key_code::kInsertState));
    // The first down, its repeat, the press under Shift and the last tap each add an entry,
    // whether or not they flip the state.
    EXPECT_EQ(entries().size(), 4u);
}

// Caps Lock is 0x40 and Num Lock 0x20, so both together read 0x60. A sync is not a key press and
// must add no entries.
TEST_F(KeyboardTest, LockKeySyncFollowsThePlatform) {
    keyboard.lock_key_sync(true, false);
    EXPECT_TRUE(keyboard.held(key_code::kCapsLock));
    EXPECT_FALSE(keyboard.held(key_code::kNumLock));
    EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags1), 0x40);
    keyboard.lock_key_sync(true, true);
    EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags1), 0x60);
    keyboard.lock_key_sync(false, true);
    EXPECT_FALSE(keyboard.held(key_code::kCapsLock));
    EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags1), 0x20);
    EXPECT_TRUE(entries().empty());
}

TEST_F(KeyboardTest, CapsLockAndShiftChooseTheCaseOfALetterWithoutText) {
    // With Alt held the letter comes without text; Caps Lock and Shift
    // together cancel out.
    keyboard.lock_key_sync(true, false);
    send(join({{down(kLAlt)}, tap('q'), {up(kLAlt)}}));
    EXPECT_TRUE(keyboard.held(key_code::kCapsLock));
    // Counting the entry empties the buffer too; the presses below are checked by their held codes
    // instead.
    ASSERT_EQ(entries().size(), 1u);
    // Caps Lock alone makes the letter a capital. Alt stays down from here until the last send.
    send({down(kLAlt), down('q')});
    EXPECT_TRUE(keyboard.held('Q'));
    // The q is let go before it is pressed again, so the second down is a fresh press that takes
    // its case from Shift and Caps Lock together.
    send({down(kLShift), up('q'), down('q')});
    EXPECT_TRUE(keyboard.held('q'));
    send({up('q'), up(kLShift), up(kLAlt)});
    // The one code left is Caps Lock. A 'Q' left behind when q was released under Shift would make
    // this 2.
    EXPECT_EQ(keyboard.held_keys().size(), 1u);
}

TEST_F(KeyboardTest, TakeOverAddsHeldKeysInOrderAndSetsTheFlags) {
    KeyboardTakeOver state;
    state.left_shift = true;
    state.right_alt = true;
    state.caps_lock_on = true;
    state.num_lock_on = true;
    keyboard.take_over(state);
    // Pairs each held code with the platform key behind it. The key half matters because later
    // releases arrive as platform keys, not as codes.
    const std::vector<std::pair<int32_t, int>> expected = {
        {key_code::kLeftShift, sdl_key::kLeftShift},
        {key_code::kRightAlt, sdl_key::kRightAlt},
        {key_code::kCapsLock, sdl_key::kCapsLock},
        {key_code::kNumLock, sdl_key::kNumLock},
    };
    // Guards the indexing in the loop below.
    ASSERT_EQ(keyboard.held_keys().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(keyboard.held_keys()[i].code, expected[i].first);
        EXPECT_EQ(keyboard.held_keys()[i].sdl_key, expected[i].second);
    }
    // Left Shift, Alt, Num Lock and Caps Lock add up to 0x6A.
    EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags1), 0x02 | 0x08 | 0x20 | 0x40);
    EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags3), 0x12);
    // The Shift held at start-up stays held until its release arrives.
    send({up(kLShift)});
    EXPECT_FALSE(keyboard.held(key_code::kLeftShift));
    EXPECT_TRUE(entries().empty());
}

TEST_F(KeyboardTest, TakeOverOfScrollLockState) {
    KeyboardTakeOver state;
    state.scroll_lock_on = true;
    keyboard.take_over(state);
    EXPECT_TRUE(keyboard.held(key_code::kScrollLockState));
    // The exact match shows that the fields left at their defaults set no modifier or lock bit in
    // this byte.
    EXPECT_EQ(flag_byte(LowMemory::kKeyboardFlags1), 0x10);
}

// The letter is held as 'A' because of its text, yet its release names the key 'a', and Shift is
// already up by then. The release must therefore find the code that the press stored and not work
// it out again.
TEST_F(KeyboardTest, KeyUpReleasesWhatItsKeyPressed) {
    send({down(kLShift), down('a', 'A')});
    EXPECT_TRUE(keyboard.held('A'));
    send({up(kLShift), up('a')});
    EXPECT_TRUE(keyboard.held_keys().empty());
    // A key up with no key down before it changes nothing.
    send({up('z'), up(0)});
    EXPECT_TRUE(keyboard.held_keys().empty());
}

TEST_F(KeyboardTest, HeldKeysKeepOneEntryPerCode) {
    send({down('a', 'a'), down('a', 'a'), down('b', 'b')});
    ASSERT_EQ(keyboard.held_keys().size(), 2u);
    EXPECT_EQ(keyboard.held_keys()[0].code, 'a');
    EXPECT_EQ(keyboard.held_keys()[1].code, 'b');
    // Works on the code directly, without a key event, and the other code must stay.
    keyboard.release_key('a');
    ASSERT_EQ(keyboard.held_keys().size(), 1u);
    EXPECT_EQ(keyboard.held_keys()[0].code, 'b');
}

TEST_F(KeyboardTest, KeyCodeZeroIsHeldAsItsStandIn) {
    keyboard.press_key(0);
    EXPECT_TRUE(keyboard.held(key_code::kZero));
    // Taken once into a variable, because a second call to entries would find the buffer empty.
    auto taken = entries();
    ASSERT_EQ(taken.size(), 1u);
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(taken[0], (KeyEntry{0, 0}));
    keyboard.release_key(0);
    EXPECT_TRUE(keyboard.held_keys().empty());
}

// Passes when no call fails on these values and nothing stays held; the entries they may add are
// not checked. The list includes a negative code, 256, both sides of the 16-bit limit and the
// largest int32_t.
TEST_F(KeyboardTest, AnyKeyCodeIsSafe) {
    // Codes the host never sends still stay inside the table and the ring.
    for (int32_t code : {-1, 256, 0x1234, 0xFFFF, 0x10000, 100271, 200010, 0x7FFFFFFF}) {
        keyboard.press_key(code);
        keyboard.release_key(code);
    }
    // 0x10FFFF is the last Unicode code point and 0xFFFFFFFF lies far beyond it. No key up
    // follows, so text arriving with key 0 must not leave a code held.
    for (uint32_t unicode : {0x7Fu, 0x80u, 0xFFFFu, 0x10FFFFu, 0xFFFFFFFFu}) {
        keyboard.key_down(0, unicode);
    }
    EXPECT_TRUE(keyboard.held_keys().empty());
}

}  // namespace
