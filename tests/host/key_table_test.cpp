/*
 * Checks the tables that turn a key and its modifiers into a KeyEntry, a character paired with a
 * scan code, and the mapping of Unicode characters to key codes by code page 437. The letter rows
 * are compared with each other by rule, while the lookups for character keys and for scan and
 * keypad rows are checked against single known entries. The last tests read the code page itself
 * and send its characters back through the mapping.
 */
#include "host/key_table.h"

#include <gtest/gtest.h>

#include "host/code_page_437.h"

namespace {

TEST(KeyTable, LetterRowsShareTheirScanCodeAndKeepTheirCase) {
    const auto& table = key_table();
    for (int capital = 'A'; capital <= 'Z'; ++capital) {
        const KeyRow& big = table[capital];
        const KeyRow& small = table[capital + 32];
        EXPECT_EQ(big.scan, small.scan);
        // Each row holds its own case even in the Shift column, because the case is already
        // settled by which row is used.
        EXPECT_EQ(big.values[kShiftColumn], capital);
        EXPECT_EQ(small.values[kShiftColumn], capital + 32);
        EXPECT_EQ(small.values[kCtrlColumn], capital - 'A' + 1);
        // The scan code sits in the high byte with character 0 below it: for 'a', 0x1E becomes
        // 0x1E00.
        EXPECT_EQ(small.values[kAltColumn], big.scan << 8);
    }
}

// The plain flag makes the lookup ignore the modifiers: 'a' with Ctrl and Alt gives 'a' instead of
// character 0. An empty result means that the combination types nothing, as for Ctrl+1. Code 200
// has no scan code and passes through Alt unchanged.
TEST(KeyTable, CharacterEntriesByModifier) {
    struct Case {
        int code;
        KeyModifiers modifiers;
        bool plain;
        std::optional<KeyEntry> expected;
    };
    const KeyModifiers none{}, shift{true, false, false}, ctrl{false, true, false},
        alt{false, false, true}, ctrl_alt{false, true, true};
    const Case cases[] = {
        {'a', none, false, KeyEntry{'a', 0x1E}},    {'a', shift, false, KeyEntry{'a', 0x1E}},
        {'a', ctrl, false, KeyEntry{1, 0x1E}},      {'a', alt, false, KeyEntry{0, 0x1E}},
        {'a', ctrl_alt, false, KeyEntry{0, 0x1E}},  // Alt overrides Ctrl
        {'a', ctrl_alt, true, KeyEntry{'a', 0x1E}}, {'1', ctrl, false, std::nullopt},
        {'6', ctrl, false, KeyEntry{30, 0x07}},     {'[', ctrl, false, KeyEntry{27, 0x1A}},
        {'~', alt, false, KeyEntry{0, 0x29}},       {13, alt, false, std::nullopt},
        {9, ctrl, false, KeyEntry{0, 0x94}},        {200, alt, false, KeyEntry{200, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.code);
        EXPECT_EQ(character_key_entry(test.code, test.modifiers, test.plain), test.expected);
    }
}

// On the keypad the last argument works as Num Lock does, and Shift reverses it: key 5 types '5'
// with exactly one of the two, and gives character 0 with both.
TEST(KeyTable, RowEntriesByModifier) {
    const KeyModifiers none{}, shift{true, false, false}, ctrl{false, true, false};
    EXPECT_EQ(row_key_entry(kScanRows + 0x3B, 0x3B, none, false), (KeyEntry{0, 0x3B}));
    EXPECT_EQ(row_key_entry(kScanRows + 0x44, 0x44, ctrl, false), (KeyEntry{0, 0x67}));
    // A scan row with nothing in it gives the scan itself.
    EXPECT_EQ(row_key_entry(kScanRows + 0x10, 0x10, shift, false), (KeyEntry{0, 0x10}));
    EXPECT_EQ(row_key_entry(kKeypadRows + 5, 0, none, true), (KeyEntry{'5', 0x4C}));
    EXPECT_EQ(row_key_entry(kKeypadRows + 5, 0, shift, true), (KeyEntry{0, 0x4C}));
    EXPECT_EQ(row_key_entry(kKeypadRows + 5, 0, shift, false), (KeyEntry{'5', 0x4C}));
    EXPECT_EQ(row_key_entry(kKeypadRows + 15, 0, ctrl, false), (KeyEntry{10, 0x1C}));
}

// Characters outside the code page get kUnicodeKeyCode plus their own number. Full-width forms
// fold to ASCII by subtracting 0xFEE0, so 0xFF01 gives 0x21, '!'; 0xFF00 lies just before that
// range and isn't folded.
TEST(CodePage437, KeyCodesOfCharacters) {
    const std::pair<uint32_t, int32_t> cases[] = {
        {'A', 'A'},
        {0x7F, 0x7F},
        {0x263A, 1},
        {0x25BC, 31},
        {0x2302, 127},
        {0xC7, 128},
        {0xE9, 130},
        {0x25A0, 254},
        {0xA0, kUnicodeKeyCode + 0xA0},  // 255 holds a blank, not a no-break space
        {0xFF01, '!'},
        {0xFF5E, '~'},
        {0x3000, ' '},
        {0x20AC, kUnicodeKeyCode + 0x20AC},
        {0xFF00, kUnicodeKeyCode + 0xFF00},
    };
    for (const auto& [unicode, code] : cases) {
        SCOPED_TRACE(unicode);
        EXPECT_EQ(character_key_code(unicode), code);
    }
}

TEST(CodePage437, BlanksStandAtPositionsZeroAnd255) {
    const auto& table = code_page_437();
    EXPECT_EQ(table[0], U' ');
    EXPECT_EQ(table[255], U' ');
}

TEST(CodePage437, EveryPositionAfterTheBlankIsDistinct) {
    const auto& table = code_page_437();
    for (int position = 1; position < 255; ++position) {
        if (position != 32) {
            // A character below 128 is its own code, and others must lead back to their position,
            // as 0x263A does to 1. If two positions held the same character, one of them would
            // fail.
            EXPECT_EQ(character_key_code(table[position]),
                      table[position] < 128 ? static_cast<int32_t>(table[position]) : position);
        }
    }
}

}  // namespace
