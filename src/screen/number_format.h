#pragma once

#include <cstdint>
#include <string>

// number_to_text: a single-precision value as text with 7 significant digits
// and a leading blank or "-".
std::string number_to_text(float value);
// The general path of number_to_text alone, through the C library's
// formatted output; number_to_text gives the same text for every value.
std::string formatted_number_text(float value);
std::string number_to_text(double value);  // 16 significant digits, "D" exponent
// Whole numbers: a blank or "-", then the decimal digits.
std::string number_to_text(int64_t value);
std::string number_to_text(uint64_t value);
std::string number_to_text(int32_t value);  // also 8- and 16-bit values
std::string number_to_text(uint32_t value);
