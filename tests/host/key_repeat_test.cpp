/*
 * Checks which held key repeats, when, and with what text. Presses and releases are reported with
 * key_down and key_up, and due() is then asked with the current time and hands out one repeat per
 * call until none is left. Time is passed in as plain numbers, so the tests need no real waiting.
 */
#include "host/key_repeat.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/keyboard.h"

namespace {

// The repeats that come out when the host polls every 32 ms from `from` to
// `to`, as (time, key) pairs.
std::vector<std::pair<uint32_t, int>> poll(KeyRepeat& repeat, uint32_t from, uint32_t to) {
    std::vector<std::pair<uint32_t, int>> out;
    for (uint32_t now = from; now <= to; now += 32) {
        // Asked until empty, since repeats come every 30 ms and a 32 ms poll can find two of them
        // due.
        while (auto key = repeat.due(now)) {
            out.emplace_back(now, key->sdl_key);
        }
    }
    return out;
}

// Pressed at 1000, the key is first due at 1500. Polls run to 1980, and steps of 30 ms from 1500
// to 1980 make 17 repeats; one fewer is accepted for timing counted from the polls.
TEST(KeyRepeat, HeldKeyRepeatsAfterTheDelayAtTheInterval) {
    KeyRepeat repeat;
    repeat.key_down(sdl_key::kLeft, 0, 1000);
    EXPECT_TRUE(poll(repeat, 1000, 1499).empty());
    auto repeats = poll(repeat, 1500, 1999);
    // 500 ms of 30 ms steps, seen at 32 ms polls: 16 or 17 repeats.
    EXPECT_GE(repeats.size(), 16u);
    EXPECT_LE(repeats.size(), 17u);
    repeat.key_up(sdl_key::kLeft);
    EXPECT_TRUE(poll(repeat, 2000, 3000).empty());
}

TEST(KeyRepeat, RepeatsCarryTheTextOfThePress) {
    KeyRepeat repeat;
    repeat.key_down('a', 'A', 0);
    auto key = repeat.due(500);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->sdl_key, 'a');
    EXPECT_EQ(key->unicode, static_cast<uint32_t>('A'));
}

// A newer press takes over the repeat for good: releasing Enter doesn't bring back a Left that is
// still held. Shift and Caps Lock neither repeat nor take over.
TEST(KeyRepeat, OnlyTheLastKeyRepeatsAndOnlyUntilItsRelease) {
    struct Case {
        const char* what;
        std::vector<int> downs;  // pressed in this order at time 0
        std::vector<int> ups;    // released at time 10
        int repeating;           // 0 for none
    };
    const Case cases[] = {
        {"quick Enter then Left",
         {sdl_key::kReturn, sdl_key::kLeft},
         {sdl_key::kReturn, sdl_key::kLeft},
         0},
        {"Enter released, Left held",
         {sdl_key::kReturn, sdl_key::kLeft},
         {sdl_key::kReturn},
         sdl_key::kLeft},
        {"Left held, Enter pressed and released",
         {sdl_key::kLeft, sdl_key::kReturn},
         {sdl_key::kReturn},
         0},
        {"Shift after a held letter", {'a', sdl_key::kLeftShift}, {}, 'a'},
        {"Shift alone", {sdl_key::kLeftShift}, {}, 0},
        {"Caps Lock alone", {sdl_key::kCapsLock}, {}, 0},
        {"a release of another key", {'a'}, {'b'}, 'a'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyRepeat repeat;
        for (int key : c.downs) {
            repeat.key_down(key, 0, 0);
        }
        for (int key : c.ups) {
            repeat.key_up(key);
        }
        // The first poll past the 500 ms delay comes at 512, so 700 leaves room for several
        // repeats.
        auto repeats = poll(repeat, 32, 700);
        if (c.repeating == 0) {
            EXPECT_TRUE(repeats.empty());
        } else {
            ASSERT_FALSE(repeats.empty());
            for (auto [time, key] : repeats) {
                EXPECT_EQ(key, c.repeating) << time;
            }
        }
    }
}

// Switching back on revives nothing: neither a key held before nor one pressed while off repeats
// until it is pressed anew.
TEST(KeyRepeat, OffWithoutFocusAndTheHeldKeyIsForgotten) {
    KeyRepeat repeat;
    repeat.key_down(sdl_key::kUp, 0, 0);
    repeat.set_enabled(false);
    EXPECT_TRUE(poll(repeat, 0, 1000).empty());
    repeat.key_down(sdl_key::kUp, 0, 1000);
    repeat.set_enabled(true);
    EXPECT_TRUE(poll(repeat, 1000, 2000).empty()) << "pressed while off";
}

TEST(KeyRepeat, NoBurstAfterAStallAndTicksMayWrap) {
    KeyRepeat repeat;
    repeat.key_down(sdl_key::kDown, 0, 0);
    int count = 0;
    // At 5000 some 150 steps have gone by since the first was due at 500, yet only one repeat
    // comes out.
    while (repeat.due(5000)) {
        ++count;
    }
    EXPECT_EQ(count, 1);

    KeyRepeat wrapping;
    // The clock wraps between these calls. 0xFFFFFFF0 is 240 ms after the press, too early; 0x100
    // is 512 ms after it, past the delay.
    wrapping.key_down(sdl_key::kDown, 0, 0xFFFFFF00u);
    EXPECT_FALSE(wrapping.due(0xFFFFFFF0u));
    EXPECT_TRUE(wrapping.due(0x00000100u));
}

}  // namespace
