#pragma once

#include <cstdint>
#include <string>

// number_to_text: a single-precision value as text with 7 significant digits
// and a leading blank or "-".
std::string number_to_text(float value);
std::string number_to_text(double value);  // 16 significant digits, "D" exponent
std::string number_to_text(int64_t value);
std::string number_to_text(uint64_t value);
