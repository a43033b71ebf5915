// The key table: the character and scan code each key gives with each
// modifier.
#include "console/key_table.h"

namespace {

// An extended code: character 0 and this scan code.
constexpr uint16_t extended(int scan) {
    // The scan code goes into the high byte and the low byte stays 0: extended(0x3B) is 0x3B00.
    // entry_of tells extended values from characters by that high byte.
    return static_cast<uint16_t>(scan << 8);
}

// One letter key. Its rows for both cases, and its Ctrl and Alt values, are worked out in
// build_key_table.
struct LetterScan {
    char capital;
    uint8_t scan;
};

constexpr LetterScan kLetterScans[] = {
    {'A', 0x1E}, {'B', 0x30}, {'C', 0x2E}, {'D', 0x20}, {'E', 0x12}, {'F', 0x21}, {'G', 0x22},
    {'H', 0x23}, {'I', 0x17}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {'M', 0x32}, {'N', 0x31},
    {'O', 0x18}, {'P', 0x19}, {'Q', 0x10}, {'R', 0x13}, {'S', 0x1F}, {'T', 0x14}, {'U', 0x16},
    {'V', 0x2F}, {'W', 0x11}, {'X', 0x2D}, {'Y', 0x15}, {'Z', 0x2C},
};

// A key with one or two characters (unshifted, shifted) on it; both rows
// are the same apart from their own character, which is their plain and
// Shift value.
struct CharacterKey {
    uint8_t first;
    uint8_t second;  // 0 when the key has one character
    uint8_t scan;
    // A character code or an extended value; 0 means that Ctrl with this key enters nothing. The
    // alt field follows the same rule.
    uint16_t ctrl;
    uint16_t alt;
};

// The characters are the table's row numbers, so each may appear here once and none may be a
// letter; a second row would replace the first.
constexpr CharacterKey kCharacterKeys[] = {
    {8, 0, 0x0E, 0x7F, extended(0x0E)},  // Backspace
    {13, 0, 0x1C, 10, 0},                // Enter
    {27, 0, 0x01, 27, 0},                // Esc
    {' ', 0, 0x39, 32, 0},
    {'1', '!', 0x02, 0, extended(0x78)},
    {'2', '@', 0x03, extended(0x03), extended(0x79)},
    {'3', '#', 0x04, 0, extended(0x7A)},
    {'4', '$', 0x05, 0, extended(0x7B)},
    {'5', '%', 0x06, 0, extended(0x7C)},
    {'6', '^', 0x07, 30, extended(0x7D)},
    {'7', '&', 0x08, 0, extended(0x7E)},
    {'8', '*', 0x09, 0, extended(0x7F)},
    {'9', '(', 0x0A, 0, extended(0x80)},
    {'0', ')', 0x0B, 0, extended(0x81)},
    {'-', '_', 0x0C, 31, extended(0x82)},
    {'=', '+', 0x0D, 0, extended(0x83)},
    {'[', '{', 0x1A, 27, extended(0x1A)},
    {']', '}', 0x1B, 29, extended(0x1B)},
    {'\\', '|', 0x2B, 28, extended(0x2B)},
    {';', ':', 0x27, 0, extended(0x27)},
    {'\'', '"', 0x28, 0, extended(0x28)},
    {'`', '~', 0x29, 0, extended(0x29)},
    {',', '<', 0x33, 0, extended(0x33)},
    {'.', '>', 0x34, 0, extended(0x34)},
    {'/', '?', 0x35, 0, extended(0x35)},
};

// A scan row: the row number (256 + this), the scan code stored with
// character values, and the plain / Shift / Ctrl / Alt values.
struct ScanKey {
    // Not always the key's scan code: F11 has row 0x85 but scan 0x57, and its plain value carries
    // 0x85.
    uint8_t row;
    uint8_t scan;
    uint16_t plain, shift, ctrl, alt;
};

// Every value here is extended, so entry_of takes the scan code from the value and the scan field
// does not reach the KeyBuffer.
constexpr ScanKey kScanKeys[] = {
    {0x85, 0x57, extended(0x85), extended(0x85), extended(0x89), extended(0x8B)},  // F11
    {0x86, 0x58, extended(0x86), extended(0x86), extended(0x8A), extended(0x8C)},  // F12
    {0x47, 0x47, extended(0x47), extended(0x47), extended(0x77), extended(0x97)},  // Home
    {0x48, 0x48, extended(0x48), extended(0x48), extended(0x8D), extended(0x98)},  // Up
    {0x49, 0x49, extended(0x49), extended(0x49), extended(0x84), extended(0x99)},  // Page Up
    {0x4B, 0x4B, extended(0x4B), extended(0x4B), extended(0x73), extended(0x9B)},  // Left
    {0x4D, 0x4D, extended(0x4D), extended(0x4D), extended(0x74), extended(0x9D)},  // Right
    {0x4F, 0x4F, extended(0x4F), extended(0x4F), extended(0x75), extended(0x9F)},  // End
    {0x50, 0x50, extended(0x50), extended(0x50), extended(0x91), extended(0xA0)},  // Down
    {0x51, 0x51, extended(0x51), extended(0x51), extended(0x76), extended(0xA1)},  // Page Down
    {0x52, 0x52, extended(0x52), extended(0x52), extended(0x92), extended(0xA2)},  // Insert
    {0x53, 0x53, extended(0x53), extended(0x53), extended(0x93), extended(0xA3)},  // Delete
};

// Keypad rows in SDL key order (keypad 0-9, point, / * - + Enter):
// scan, then plain, Shift, Ctrl, Alt, Num Lock, Num Lock with Shift.
struct KeypadKey {
    uint8_t scan;
    // Alt is 0 for the digits and the point, so they enter nothing while Keyboard gathers an Alt
    // code from the digits. With Num Lock, Shift turns a digit back into its navigation key.
    uint16_t plain, shift, ctrl, alt, num_lock, num_lock_shift;
};

// The index is the keypad key's number and becomes its row, 512 + index, so the order must not
// change.
constexpr KeypadKey kKeypadKeys[16] = {
    {0x52, extended(0x52), '0', extended(0x92), 0, '0', extended(0x52)},
    {0x4F, extended(0x4F), '1', extended(0x75), 0, '1', extended(0x4F)},
    {0x50, extended(0x50), '2', extended(0x91), 0, '2', extended(0x50)},
    {0x51, extended(0x51), '3', extended(0x76), 0, '3', extended(0x51)},
    {0x4B, extended(0x4B), '4', extended(0x73), 0, '4', extended(0x4B)},
    {0x4C, extended(0x4C), '5', extended(0x8F), 0, '5', extended(0x4C)},
    {0x4D, extended(0x4D), '6', extended(0x74), 0, '6', extended(0x4D)},
    {0x47, extended(0x47), '7', extended(0x77), 0, '7', extended(0x47)},
    {0x48, extended(0x48), '8', extended(0x8D), 0, '8', extended(0x48)},
    {0x49, extended(0x49), '9', extended(0x84), 0, '9', extended(0x49)},
    {0x53, extended(0x53), '.', extended(0x93), 0, '.', extended(0x53)},
    {0x35, '/', '/', extended(0x95), extended(0xA4), '/', '/'},
    {0x37, '*', '*', extended(0x96), extended(0x37), '*', '*'},
    {0x4A, '-', '-', extended(0x8E), extended(0x4A), '-', '-'},
    {0x4E, '+', '+', extended(0x90), extended(0x4E), '+', '+'},
    {0x1C, 13, 13, 10, extended(0xA6), 13, 13},
};

// Fills the four columns that all keys share. The others stay 0, and the keypad loop sets its two
// Num Lock columns afterwards.
constexpr KeyRow row_of(uint8_t scan, uint16_t plain, uint16_t shift, uint16_t ctrl, uint16_t alt) {
    KeyRow row;
    row.scan = scan;
    row.values[kPlainColumn] = plain;
    row.values[kShiftColumn] = shift;
    row.values[kCtrlColumn] = ctrl;
    row.values[kAltColumn] = alt;
    return row;
}

constexpr std::array<KeyRow, kKeyTableRows> build_key_table() {
    std::array<KeyRow, kKeyTableRows> table{};
    for (const LetterScan& letter : kLetterScans) {
        // The letter's place in the alphabet is its Ctrl value: 'C' gives 3.
        const uint16_t position = static_cast<uint16_t>(letter.capital - 'A' + 1);
        // Both cases get a row, for example 67 and 99. Subtracting 0 promotes the char to int, so
        // that both list elements have the same type.
        for (int character : {letter.capital - 0, letter.capital + ('a' - 'A')}) {
            const uint16_t own = static_cast<uint16_t>(character);
            // Plain and Shift hold the same value because the character code already tells the
            // case; Shift must not change it a second time.
            table[character] = row_of(letter.scan, own, own, position, extended(letter.scan));
        }
    }
    for (const CharacterKey& key : kCharacterKeys) {
        for (uint8_t character : {key.first, key.second}) {
            // A key with one character has 0 as its second; without this test it would fill row 0,
            // which has to stay without a scan code.
            if (character != 0) {
                table[character] = row_of(key.scan, character, character, key.ctrl, key.alt);
            }
        }
    }
    // Tab alone differs between its plain and Shift columns.
    table[9] = row_of(0x0F, 9, extended(0x0F), extended(0x94), 0);

    // F1 to F10 have consecutive codes in each column. For F3, function is 2: scan 0x3D, Shift
    // 0x56, Ctrl 0x60, Alt 0x6A.
    for (int function = 0; function < 10; ++function) {
        const int scan = 0x3B + function;
        table[kScanRows + scan] =
            row_of(static_cast<uint8_t>(scan), extended(scan), extended(0x54 + function),
                   extended(0x5E + function), extended(0x68 + function));
    }
    for (const ScanKey& key : kScanKeys) {
        // Home, row 0x47, lands in row 256 + 71 = 327.
        table[kScanRows + key.row] = row_of(key.scan, key.plain, key.shift, key.ctrl, key.alt);
    }
    for (int keypad = 0; keypad < 16; ++keypad) {
        const KeypadKey& key = kKeypadKeys[keypad];
        KeyRow row = row_of(key.scan, key.plain, key.shift, key.ctrl, key.alt);
        row.values[kNumLockColumn] = key.num_lock;
        row.values[kNumLockShiftColumn] = key.num_lock_shift;
        table[kKeypadRows + keypad] = row;
    }
    return table;
}

// Built at compile time, so the table is ready before any code runs and is never written.
constexpr std::array<KeyRow, kKeyTableRows> kKeyTable = build_key_table();

// Turns a table value into an entry. 0 gives none, 0x3B00 gives (0, 0x3B), and 97 with scan 0x1E
// gives (97, 0x1E).
std::optional<KeyEntry> entry_of(uint16_t value, uint8_t scan) {
    if (value == 0) {
        return std::nullopt;
    }
    if ((value >> 8) != 0) {
        return KeyEntry{0, static_cast<uint8_t>(value >> 8)};
    }
    return KeyEntry{static_cast<uint8_t>(value), scan};
}

}  // namespace

const std::array<KeyRow, kKeyTableRows>& key_table() {
    return kKeyTable;
}

std::optional<KeyEntry> character_key_entry(int32_t code, KeyModifiers modifiers,
                                            bool plain_column) {
    // The cast keeps the index within the 256 character rows.
    const uint8_t character = static_cast<uint8_t>(code);
    const KeyRow& row = kKeyTable[character];
    // Codes that no key in the table carries go in as they are, whatever modifiers are held: 200
    // gives (200, 0).
    if (row.scan == 0) {
        return KeyEntry{character, 0};
    }
    int column = kPlainColumn;
    if (!plain_column) {
        // Later rules override earlier ones: Alt beats Ctrl beats Shift.
        if (modifiers.shift) {
            column = kShiftColumn;
        }
        if (modifiers.ctrl) {
            column = kCtrlColumn;
        }
        if (modifiers.alt) {
            column = kAltColumn;
        }
    }
    // The chosen column may hold 0, and then there is no entry: Alt with Esc enters nothing.
    return entry_of(row.values[column], row.scan);
}

std::optional<KeyEntry> row_key_entry(int row_number, uint8_t fallback_scan, KeyModifiers modifiers,
                                      bool num_lock_digit) {
    const KeyRow& row = kKeyTable[row_number];
    // An unused row ignores the modifiers. The caller's scan code still reaches the script, as an
    // extended key.
    if (row.values[kPlainColumn] == 0) {
        return KeyEntry{0, fallback_scan};
    }
    int column = kPlainColumn;
    if (modifiers.shift) {
        column = kShiftColumn;
    }
    // Replaces the Shift choice made above: keypad 7 gives '7' with Num Lock, and the extended
    // code 0x47 with Num Lock and Shift.
    if (num_lock_digit) {
        column = modifiers.shift ? kNumLockShiftColumn : kNumLockColumn;
    }
    // Ctrl and Alt come after Num Lock and override it, so Ctrl with keypad 7 gives extended 0x77
    // in either lock state.
    if (modifiers.ctrl) {
        column = kCtrlColumn;
    }
    if (modifiers.alt) {
        column = kAltColumn;
    }
    return entry_of(row.values[column], row.scan);
}
