#pragma once

#include <array>
#include <cstdint>
#include <optional>

// The translation from key codes to KeyBuffer entries: 528 rows of a scan
// code and eight values. Rows 0-255 belong to the character with that code,
// rows 256-511 to scan codes (row 256 + scan) and rows 512-527 to the keypad
// keys (row 512 + SDL key number - 256). A value is 0 (no entry), a character
// code 1-255, or an extended code scan x 256.
struct KeyRow {
    uint8_t scan = 0;
    std::array<uint16_t, 8> values{};
};

// The value columns, chosen by the modifiers held. Columns 5 and 6 are
// never chosen.
enum KeyColumn : int {
    kPlainColumn = 0,
    kShiftColumn = 1,
    kCtrlColumn = 2,
    kAltColumn = 3,
    kNumLockColumn = 4,
    kNumLockShiftColumn = 7,
};

constexpr int kKeyTableRows = 528;
constexpr int kScanRows = 256;
constexpr int kKeypadRows = 512;

const std::array<KeyRow, kKeyTableRows>& key_table();

// One KeyBuffer entry: an extended key has character 0 and a non-zero scan.
struct KeyEntry {
    uint8_t character = 0;
    uint8_t scan = 0;
    bool operator==(const KeyEntry&) const = default;
};

// The modifiers as the translation sees them.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The entry of a character code 0-255. A row without a scan code gives
// (code, 0). plain_column forces column 0, as for a character typed with
// AltGr.
std::optional<KeyEntry> character_key_entry(int32_t code, KeyModifiers modifiers,
                                            bool plain_column);

// The entry of a scan or keypad row. A row with nothing in its plain column
// gives (0, fallback_scan). num_lock_digit selects columns 4 and 7 for the
// keypad digits typed with Num Lock on.
std::optional<KeyEntry> row_key_entry(int row, uint8_t fallback_scan, KeyModifiers modifiers,
                                      bool num_lock_digit);
