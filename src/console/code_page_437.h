#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Code page 437 as Unicode: the graphic symbols in positions 1-31 and 127,
// the letters, box drawing and symbols in 128-254, and a blank in 0 and 255.
const std::array<char32_t, 256>& code_page_437();

// Text in code page 437 (the bytes the pages show) as UTF-8, each byte
// through the table above.
std::string utf8_from_code_page_437(std::string_view text);

// Key codes for characters with no code page 437 position.
constexpr int32_t kUnicodeKeyCode = 0x40000000;

// The key code a typed Unicode character presses: the character itself
// below 128, else its first code page position 1-255, else the ASCII form of
// a full-width character, 32 for the ideographic space, else
// kUnicodeKeyCode + u.
int32_t character_key_code(uint32_t unicode);
