/*
 * Checks the tables that turn a key and its modifiers into a buffer entry, and the mapping from
 * Unicode to key codes. One table holds rows for characters, for scan codes and for the keypad,
 * with a column for each modifier state. A column value is a character in the low byte, or an
 * extended code in the high byte over a zero. The lookup functions pick row and column and give a
 * pair of character and scan code, or nothing where the value is zero.
 */
#include "console/key_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/code_page_437.h"

namespace {

TEST(KeyTable, LetterRowsShareTheirScanCodeAndKeepTheirCase) {
    const auto& table = key_table();
    for (int capital = 'A'; capital <= 'Z'; ++capital) {
        const KeyRow& big = table[capital];
        // In ASCII a small letter is 32 above its capital.
        const KeyRow& small = table[capital + 32];
        EXPECT_EQ(big.scan, small.scan);
        EXPECT_EQ(big.values[kShiftColumn], capital);
        // Shift does not change the letter, because the row was chosen by a character that already
        // has its case.
        EXPECT_EQ(small.values[kShiftColumn], capital + 32);
        // Ctrl gives 1 for A up to 26 for Z.
        EXPECT_EQ(small.values[kCtrlColumn], capital - 'A' + 1);
        EXPECT_EQ(small.values[kAltColumn], big.scan << 8);
    }
}

TEST(KeyTable, CharacterEntriesByModifier) {
    struct Case {
        int code;
        KeyModifiers modifiers;
        bool plain;
        std::optional<KeyEntry> expected;
    };
    // The three flags stand for Shift, Ctrl and Alt, in that order.
    const KeyModifiers none{}, shift{true, false, false}, ctrl{false, true, false},
        alt{false, false, true}, ctrl_alt{false, true, true};
    // The third field asks for the plain column whatever the modifiers are. Ctrl with 1 and Alt
    // with Enter have a zero in the table and so make no entry. Ctrl with Tab holds an extended
    // code, so the entry carries 0x94 and not the key's own scan code 0x0F. Code 200 comes back as
    // itself with scan code 0, even under Alt.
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

TEST(KeyTable, RowEntriesByModifier) {
    const KeyModifiers none{}, shift{true, false, false}, ctrl{false, true, false};
    EXPECT_EQ(row_key_entry(kScanRows + 0x3B, 0x3B, none, false), (KeyEntry{0, 0x3B}));
    // 0x44 is the tenth function key, and its Ctrl codes start at 0x5E: 0x5E + 9 = 0x67.
    EXPECT_EQ(row_key_entry(kScanRows + 0x44, 0x44, ctrl, false), (KeyEntry{0, 0x67}));
    // A scan row with nothing in it gives the scan itself.
    EXPECT_EQ(row_key_entry(kScanRows + 0x10, 0x10, shift, false), (KeyEntry{0, 0x10}));
    // The last argument is the Num Lock state. It makes keypad 5 a digit, and Shift turns either
    // state into the other.
    EXPECT_EQ(row_key_entry(kKeypadRows + 5, 0, none, true), (KeyEntry{'5', 0x4C}));
    EXPECT_EQ(row_key_entry(kKeypadRows + 5, 0, shift, true), (KeyEntry{0, 0x4C}));
    EXPECT_EQ(row_key_entry(kKeypadRows + 5, 0, shift, false), (KeyEntry{'5', 0x4C}));
    EXPECT_EQ(row_key_entry(kKeypadRows + 15, 0, ctrl, false), (KeyEntry{10, 0x1C}));
}

// (0, x) in the tables: an extended code.
constexpr uint16_t ext(int scan) {
    // For example, 0x4B becomes 0x4B00: character 0 with scan code 0x4B.
    return static_cast<uint16_t>(scan << 8);
}

TEST(KeyTable, OtherCharacterRows) {
    struct Row {
        int first, second;  // the two characters of a key (second 0: one)
        uint8_t scan;
        uint16_t ctrl, alt;
    };
    // Each row is one key. Its two characters have separate table rows but must agree in scan
    // code, Ctrl and Alt. A zero under Ctrl or Alt means that the combination makes no entry.
    const Row rows[] = {
        {8, 0, 0x0E, 0x7F, ext(0x0E)},
        {13, 0, 0x1C, 10, 0},
        {27, 0, 0x01, 27, 0},
        {' ', 0, 0x39, 32, 0},
        {'1', '!', 0x02, 0, ext(0x78)},
        {'2', '@', 0x03, ext(0x03), ext(0x79)},
        {'3', '#', 0x04, 0, ext(0x7A)},
        {'4', '$', 0x05, 0, ext(0x7B)},
        {'5', '%', 0x06, 0, ext(0x7C)},
        {'6', '^', 0x07, 30, ext(0x7D)},
        {'7', '&', 0x08, 0, ext(0x7E)},
        {'8', '*', 0x09, 0, ext(0x7F)},
        {'9', '(', 0x0A, 0, ext(0x80)},
        {'0', ')', 0x0B, 0, ext(0x81)},
        {'-', '_', 0x0C, 31, ext(0x82)},
        {'=', '+', 0x0D, 0, ext(0x83)},
        {'[', '{', 0x1A, 27, ext(0x1A)},
        {']', '}', 0x1B, 29, ext(0x1B)},
        {'\\', '|', 0x2B, 28, ext(0x2B)},
        {';', ':', 0x27, 0, ext(0x27)},
        {'\'', '"', 0x28, 0, ext(0x28)},
        {'`', '~', 0x29, 0, ext(0x29)},
        {',', '<', 0x33, 0, ext(0x33)},
        {'.', '>', 0x34, 0, ext(0x34)},
        {'/', '?', 0x35, 0, ext(0x35)},
    };
    const auto& table = key_table();
    for (const Row& row : rows) {
        for (int character : {row.first, row.second}) {
            if (character == 0) {
                continue;
            }
            SCOPED_TRACE(character);
            const KeyRow& got = table[character];
            EXPECT_EQ(got.scan, row.scan);
            EXPECT_EQ(got.values[kPlainColumn], character);
            EXPECT_EQ(got.values[kShiftColumn], character);
            EXPECT_EQ(got.values[kCtrlColumn], row.ctrl);
            EXPECT_EQ(got.values[kAltColumn], row.alt);
        }
    }
    // Tab stands apart from the list because its Shift column holds an extended code and not the
    // character itself.
    const KeyRow& tab = table[9];
    EXPECT_EQ(tab.scan, 0x0F);
    EXPECT_EQ(tab.values[kPlainColumn], 9);
    EXPECT_EQ(tab.values[kShiftColumn], ext(0x0F));
    EXPECT_EQ(tab.values[kCtrlColumn], ext(0x94));
    EXPECT_EQ(tab.values[kAltColumn], 0);
}

TEST(KeyTable, ScanRows) {
    struct Row {
        int row;
        uint8_t scan;
        uint16_t plain, shift, ctrl, alt;
    };
    // The row number is mostly the scan code too, but not in the first two: rows 0x85 and 0x86
    // have scan codes 0x57 and 0x58.
    std::vector<Row> rows = {
        {0x85, 0x57, ext(0x85), ext(0x85), ext(0x89), ext(0x8B)},
        {0x86, 0x58, ext(0x86), ext(0x86), ext(0x8A), ext(0x8C)},
        {0x47, 0x47, ext(0x47), ext(0x47), ext(0x77), ext(0x97)},
        {0x48, 0x48, ext(0x48), ext(0x48), ext(0x8D), ext(0x98)},
        {0x49, 0x49, ext(0x49), ext(0x49), ext(0x84), ext(0x99)},
        {0x4B, 0x4B, ext(0x4B), ext(0x4B), ext(0x73), ext(0x9B)},
        {0x4D, 0x4D, ext(0x4D), ext(0x4D), ext(0x74), ext(0x9D)},
        {0x4F, 0x4F, ext(0x4F), ext(0x4F), ext(0x75), ext(0x9F)},
        {0x50, 0x50, ext(0x50), ext(0x50), ext(0x91), ext(0xA0)},
        {0x51, 0x51, ext(0x51), ext(0x51), ext(0x76), ext(0xA1)},
        {0x52, 0x52, ext(0x52), ext(0x52), ext(0x92), ext(0xA2)},
        {0x53, 0x53, ext(0x53), ext(0x53), ext(0x93), ext(0xA3)},
    };
    // The ten function keys use four unbroken runs of codes. For the last one, f = 9, they are
    // 0x44 plain, 0x5D with Shift, 0x67 with Ctrl and 0x71 with Alt.
    for (int f = 0; f < 10; ++f) {
        const int scan = 0x3B + f;
        rows.push_back({scan, static_cast<uint8_t>(scan), ext(scan), ext(0x54 + f), ext(0x5E + f),
                        ext(0x68 + f)});
    }
    const auto& table = key_table();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.row);
        const KeyRow& got = table[kScanRows + row.row];
        EXPECT_EQ(got.scan, row.scan);
        EXPECT_EQ(got.values[kPlainColumn], row.plain);
        EXPECT_EQ(got.values[kShiftColumn], row.shift);
        EXPECT_EQ(got.values[kCtrlColumn], row.ctrl);
        EXPECT_EQ(got.values[kAltColumn], row.alt);
    }
}

TEST(KeyTable, KeypadRows) {
    struct Row {
        uint8_t scan;
        uint16_t plain, shift, ctrl, alt, num_lock, num_lock_shift;
    };
    // Keypad 0-9, point, / * - + Enter: row 512 + SDL key number - 256.
    const Row rows[16] = {
        {0x52, ext(0x52), '0', ext(0x92), 0, '0', ext(0x52)},
        {0x4F, ext(0x4F), '1', ext(0x75), 0, '1', ext(0x4F)},
        {0x50, ext(0x50), '2', ext(0x91), 0, '2', ext(0x50)},
        {0x51, ext(0x51), '3', ext(0x76), 0, '3', ext(0x51)},
        {0x4B, ext(0x4B), '4', ext(0x73), 0, '4', ext(0x4B)},
        {0x4C, ext(0x4C), '5', ext(0x8F), 0, '5', ext(0x4C)},
        {0x4D, ext(0x4D), '6', ext(0x74), 0, '6', ext(0x4D)},
        {0x47, ext(0x47), '7', ext(0x77), 0, '7', ext(0x47)},
        {0x48, ext(0x48), '8', ext(0x8D), 0, '8', ext(0x48)},
        {0x49, ext(0x49), '9', ext(0x84), 0, '9', ext(0x49)},
        {0x53, ext(0x53), '.', ext(0x93), 0, '.', ext(0x53)},
        {0x35, '/', '/', ext(0x95), ext(0xA4), '/', '/'},
        {0x37, '*', '*', ext(0x96), ext(0x37), '*', '*'},
        {0x4A, '-', '-', ext(0x8E), ext(0x4A), '-', '-'},
        {0x4E, '+', '+', ext(0x90), ext(0x4E), '+', '+'},
        {0x1C, 13, 13, 10, ext(0xA6), 13, 13},
    };
    const auto& table = key_table();
    for (int keypad = 0; keypad < 16; ++keypad) {
        SCOPED_TRACE(keypad);
        const Row& row = rows[keypad];
        // Digits and the point move the cursor when plain and type with Shift, and Num Lock swaps
        // the two; their Alt column is empty. The operators and Enter give the same character in
        // all four of these columns.
        const KeyRow& got = table[kKeypadRows + keypad];
        EXPECT_EQ(got.scan, row.scan);
        EXPECT_EQ(got.values[kPlainColumn], row.plain);
        EXPECT_EQ(got.values[kShiftColumn], row.shift);
        EXPECT_EQ(got.values[kCtrlColumn], row.ctrl);
        EXPECT_EQ(got.values[kAltColumn], row.alt);
        EXPECT_EQ(got.values[kNumLockColumn], row.num_lock);
        EXPECT_EQ(got.values[kNumLockShiftColumn], row.num_lock_shift);
        // Two columns hold nothing for the keypad; checking them catches a value that was put in
        // the wrong place.
        EXPECT_EQ(got.values[5], 0);
        EXPECT_EQ(got.values[6], 0);
    }
}

TEST(CodePage437, KeyCodesOfCharacters) {
    // A character of the code page gets its position, so the smiling face 0x263A is 1. Full-width
    // forms fold to ASCII by taking off 0xFEE0: 0xFF01 becomes 0x21, the exclamation mark. 0xFF00
    // lies just before that range and, like the euro sign, is kept as its Unicode number on top of
    // kUnicodeKeyCode.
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
    // Positions 0 and 255 are left out because both hold a blank, the same character as 32, and
    // cannot be told apart by a search.
    for (int position = 1; position < 255; ++position) {
        if (position != 32) {
            // ASCII characters map to themselves and the others to their position: 127 holds
            // 0x2302 and must give 127. If a non-ASCII character stood at two positions, the
            // search could return only one of them and the other would fail here.
            EXPECT_EQ(character_key_code(table[position]),
                      table[position] < 128 ? static_cast<int32_t>(table[position]) : position);
        }
    }
}

}  // namespace
