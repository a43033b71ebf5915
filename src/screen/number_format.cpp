// Numbers as the print statement writes them.
#include "screen/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// How a floating-point width is written: its significant digits, the
// exponent letter, and the range of plain notation (e <= max_plain_exponent
// and e - n >= min_plain_scale, for exponent e and n significant digits).
struct FloatFormat {
    int digits;
    char exponent_letter;
    int max_plain_exponent;
    int min_plain_scale;
};

constexpr FloatFormat kSingleFormat{7, 'E', 6, -8};
constexpr FloatFormat kDoubleFormat{16, 'D', 15, -17};

// The value in exponent form with `digits` significant digits, as the
// C library writes it: sign or blank, digit, point, digits, 'E', exponent.
struct ExponentForm {
    char text[48];
    int digits;
    size_t mantissa_end;  // index one past the last mantissa digit
    int exponent;
};

ExponentForm exponent_form(double value, int digits) {
    ExponentForm form{};
    form.digits = digits;
    std::snprintf(form.text, sizeof form.text, "% .*E", digits - 1, value);
    const char* letter = std::strchr(form.text, 'E');
    form.mantissa_end = static_cast<size_t>(letter - form.text);
    form.exponent = static_cast<int>(std::strtol(letter + 1, nullptr, 10));
    return form;
}

// The count of significant digits: trailing zeros of the mantissa do not count.
int significant_digits(const ExponentForm& form) {
    int count = form.digits;
    for (size_t at = form.mantissa_end - 1; at > 0; --at) {
        if (form.text[at] == '.') {
            continue;
        }
        if (form.text[at] != '0') {
            break;
        }
        --count;
    }
    return count;
}

std::string plain_notation(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "% .*f", decimals, value);
    std::string result(text);
    // Values below 1 in magnitude lose their leading zero: " .5", "-.25".
    if (result.size() > 1 && result[1] == '0') {
        result.erase(1, 1);
    }
    return result;
}

std::string exponent_notation(const ExponentForm& form, int significant, char letter) {
    std::string result;
    result += form.text[0];  // sign or blank
    result += form.text[1];  // first digit
    if (significant > 1) {
        result += '.';
        result.append(form.text + 3, static_cast<size_t>(significant - 1));
    }
    result += letter;
    result += form.exponent < 0 ? '-' : '+';
    int magnitude = std::abs(form.exponent);
    char digits[8];
    std::snprintf(digits, sizeof digits, magnitude >= 100 ? "%03d" : "%02d", magnitude);
    result += digits;
    return result;
}

// NaNs and infinities keep the sign position of every other number.
bool non_finite_text(double value, std::string& text) {
    if (std::isnan(value)) {
        text = " NaN";
        return true;
    }
    if (std::isinf(value)) {
        text = value < 0 ? "-Inf" : " Inf";
        return true;
    }
    return false;
}

std::string format_float(double value, const FloatFormat& format, bool retry_on_nine) {
    std::string special;
    if (non_finite_text(value, special)) {
        return special;
    }
    ExponentForm form = exponent_form(value, format.digits);
    // A double whose last digit comes out 9 is usually a short decimal that
    // binary cannot hold (0.1 + 0.2); one digit fewer shows it as written.
    if (retry_on_nine && form.text[form.mantissa_end - 1] == '9') {
        form = exponent_form(value, format.digits - 1);
    }
    int significant = significant_digits(form);
    if (significant == 0) {
        return " 0";
    }
    int exponent = form.exponent;
    if (exponent <= format.max_plain_exponent && exponent - significant >= format.min_plain_scale) {
        int decimals = significant - exponent - 1;
        return plain_notation(value, decimals > 0 ? decimals : 0);
    }
    return exponent_notation(form, significant, format.exponent_letter);
}

// Whole-valued singles below 2^24 in magnitude: every integer there is a
// single, so the digits come straight from the integer. Up to 9,999,999 that
// is the plain form; the eight-digit values take the exponent form with their
// last digit rounded off, a tie going to the even digit as the C library's
// formatted output rounds an exact half.
bool whole_number_text(float value, std::string& text) {
    if (!(std::fabs(value) < 0x1p24f)) {
        return false;
    }
    const int32_t whole = static_cast<int32_t>(value);
    if (static_cast<float>(whole) != value) {
        return false;
    }
    char digits[16];
    char* end = digits + sizeof digits;
    char* first = end;
    uint32_t magnitude = static_cast<uint32_t>(whole < 0 ? -whole : whole);
    const char sign = whole < 0 ? '-' : ' ';
    constexpr uint32_t kLargestPlain = 9'999'999;
    if (magnitude <= kLargestPlain) {
        do {
            *--first = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        text.assign(1, sign);
        text.append(first, end);
        return true;
    }
    uint32_t kept = magnitude / 10;
    const uint32_t dropped = magnitude % 10;
    if (dropped > 5 || (dropped == 5 && kept % 2 == 1)) {
        ++kept;  // below 2^24 this never carries into an eighth digit
    }
    while (kept % 10 == 0) {
        kept /= 10;
    }
    do {
        *--first = static_cast<char>('0' + kept % 10);
        kept /= 10;
    } while (kept != 0);
    text.assign(1, sign);
    text += *first;
    if (first + 1 != end) {
        text += '.';
        text.append(first + 1, end);
    }
    text += "E+07";
    return true;
}

}  // namespace

std::string number_to_text(float value) {
    std::string text;
    if (whole_number_text(value, text)) {
        return text;
    }
    return formatted_number_text(value);
}

std::string formatted_number_text(float value) {
    return format_float(static_cast<double>(value), kSingleFormat, false);
}

std::string number_to_text(double value) {
    return format_float(value, kDoubleFormat, true);
}

namespace {

// A blank in the sign position before the digits.
std::string with_leading_blank(std::string digits) {
    digits.insert(digits.begin(), ' ');
    return digits;
}

}  // namespace

std::string number_to_text(int64_t value) {
    return value < 0 ? std::to_string(value) : with_leading_blank(std::to_string(value));
}

std::string number_to_text(uint64_t value) {
    return with_leading_blank(std::to_string(value));
}

std::string number_to_text(int32_t value) {
    return number_to_text(static_cast<int64_t>(value));
}

std::string number_to_text(uint32_t value) {
    return number_to_text(static_cast<uint64_t>(value));
}
