// The rules of a typed line: what each target type accepts and the value it
// takes.
#include "input/input_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Decides whether a typed line can still become valid values, and stores what it reads so far.
// validate_input_line cuts the line and hands the last item to check_item, which picks a checker
// by the target's type code and writes the result through the target's pointer. Unfinished forms
// such as a lone minus sign are accepted, so an item can be checked while it is being typed.
// Decimal floating-point text is judged by its digits against the limits here before the C library
// converts it.
const FloatRules kSingleRules{8, false, 39, "3402823", -44, "1401298"};
// The magnitude is the power of ten once a value is written as 0.ddd: 1.7976931E308 has one whole
// digit plus exponent 308, hence 309, and 4.940656E-324 gives 1 - 324 = -323.
const FloatRules kDoubleRules{16, true, 309, "17976931", -323, "4940656"};

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Runs of digits from `at`; returns where they end.
size_t skip_digits(std::string_view text, size_t at) {
    while (at < text.size() && is_digit(text[at])) {
        ++at;
    }
    return at;
}

// Compares the leading significant digits with a limit from the left. The
// result is >0 when the first differing digit is greater, <0 when smaller,
// 0 when all compared digits agree.
int compare_leading(std::string_view digits, std::string_view limit) {
    // Only the shared length is compared, so a short item can agree with the limit: 3E38 gives 0
    // against 3402823, while 3.5E38 differs at the second digit, 5 against 4, and gives 1.
    for (size_t k = 0; k < digits.size() && k < limit.size(); ++k) {
        if (digits[k] != limit[k]) {
            return digits[k] > limit[k] ? 1 : -1;
        }
    }
    return 0;
}

bool is_exponent_letter(char c, bool exponent_d) {
    return c == 'E' || c == 'e' || (exponent_d && (c == 'D' || c == 'd'));
}

// A scan of text the C library can read: NUL-terminated, D turned into E.
std::string scannable(std::string_view item) {
    std::string text(item);
    for (char& c : text) {
        if (c == 'D' || c == 'd') {
            c = 'E';
        }
    }
    return text;
}

template <typename Unsigned>
void store_pattern(void* variable, uint64_t pattern) {
    // The cast keeps the low bits, so the 64-bit pattern of -1 becomes 0xFFFF for a 16-bit
    // variable, and the copy writes just those two bytes.
    Unsigned value = static_cast<Unsigned>(pattern);
    std::memcpy(variable, &value, sizeof value);
}

}  // namespace

// Walks the line once, with flags for the quote state. With two targets, "A,B",5 gives the items
// A,B and 5: the first comma is inside quotes and is kept, the second starts a new item. A quote
// still open at the end is accepted.
LineItems cut_input_line(std::string_view line, size_t target_count, bool whole_line) {
    LineItems cut;
    cut.items.emplace_back();
    if (whole_line) {
        cut.items.back() = line;
        return cut;
    }
    bool at_item_start = true;
    bool in_quotes = false;
    bool after_closing_quote = false;
    for (char c : line) {
        if (in_quotes) {
            if (c == '"') {
                in_quotes = false;
                after_closing_quote = true;
            } else {
                cut.items.back() += c;
            }
            continue;
        }
        if (c == ',') {
            // A comma that would start one item too many refuses the line. With at least one
            // target, an accepted cut therefore never has more items than targets, and
            // validate_input_line can index the targets by item number.
            if (cut.items.size() >= target_count) {
                cut.accepted = false;
                return cut;
            }
            cut.items.emplace_back();
            at_item_start = true;
            after_closing_quote = false;
            continue;
        }
        if (after_closing_quote) {
            cut.accepted = false;
            return cut;
        }
        if (c == '"' && at_item_start) {
            in_quotes = true;
        } else {
            cut.items.back() += c;
        }
        at_item_start = false;
    }
    return cut;
}

// Reads sign, mantissa and exponent from left to right, refuses the item if anything is left over,
// then weighs the pieces against the precision's limits. Nothing is converted to floating point
// here.
bool decimal_item_allowed(std::string_view item, const FloatRules& rules) {
    size_t at = 0;
    if (at < item.size() && item[at] == '-') {
        ++at;
    }
    // Mantissa: digits not starting with 0, or a single 0, then maybe a point
    // and digits; or a point and digits.
    size_t whole_start = at;
    if (at < item.size() && item[at] == '0') {
        ++at;
        if (at < item.size() && is_digit(item[at])) {
            return false;
        }
    } else {
        at = skip_digits(item, at);
    }
    std::string_view whole = item.substr(whole_start, at - whole_start);
    bool has_point = at < item.size() && item[at] == '.';
    std::string_view fraction;
    if (has_point) {
        size_t fraction_start = ++at;
        at = skip_digits(item, at);
        fraction = item.substr(fraction_start, at - fraction_start);
    }

    bool whole_nonzero = !whole.empty() && whole != "0";
    size_t leading_zeros = 0;
    if (!whole_nonzero) {
        while (leading_zeros < fraction.size() && fraction[leading_zeros] == '0') {
            ++leading_zeros;
        }
    }
    bool has_nonzero = whole_nonzero || leading_zeros < fraction.size();

    // Exponent: a letter after a mantissa with a nonzero digit and not right
    // after the point; a sign; digits with no leading zero but 0 itself.
    int64_t exponent = 0;
    if (at < item.size() && is_exponent_letter(item[at], rules.exponent_d)) {
        if (!has_nonzero || (has_point && fraction.empty())) {
            return false;
        }
        ++at;
        bool negative = false;
        if (at < item.size() && (item[at] == '-' || item[at] == '+')) {
            negative = item[at] == '-';
            ++at;
        }
        size_t digits_start = at;
        // An exponent without digits yet, as in 1E or 1E-, counts as 0 and keeps the prefix
        // acceptable.
        at = skip_digits(item, at);
        std::string_view digits = item.substr(digits_start, at - digits_start);
        if (digits.size() > 1 && digits[0] == '0') {
            return false;
        }
        for (char c : digits) {
            // Far beyond every limit already; saturate so the sum cannot overflow.
            exponent = std::min<int64_t>(exponent * 10 + (c - '0'), 1000000);
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    if (at != item.size()) {
        return false;
    }
    // Items without a nonzero digit, such as a lone minus sign, a lone point or 0.00, have no
    // magnitude to compare. Past this point there is a first significant digit.
    if (!has_nonzero) {
        return true;
    }

    // For a single this is 44 - 1 = 43 zeros, for a double 322.
    size_t max_leading_zeros = static_cast<size_t>(-rules.lower_x - 1);
    if (leading_zeros > max_leading_zeros) {
        return false;
    }
    // The digit limit applies only with a fraction other than a single 0: for a single, 123456789
    // and 123456789.0 pass it, while 12345678.5 has nine digits against 8 and is refused.
    bool has_fraction = !fraction.empty() && fraction != "0";
    if (has_fraction) {
        size_t digits =
            whole.empty() ? fraction.size() - leading_zeros : whole.size() + fraction.size();
        if (digits > static_cast<size_t>(rules.max_digits)) {
            return false;
        }
    }

    // Counts the digits before the point, or minus the zeros after it, then shifts by the
    // exponent: 12.5E3 gives 2 + 3 = 5, .0012 gives -2.
    int64_t before_point =
        whole.empty() ? -static_cast<int64_t>(leading_zeros) : static_cast<int64_t>(whole.size());
    int64_t magnitude = before_point + exponent;
    std::string significant = std::string(whole) + std::string(fraction);
    significant.erase(0, significant.find_first_not_of('0'));
    if (magnitude > rules.upper_x) {
        return false;
    }
    // Digits decide only when the magnitudes tie. For a single, 3.5E38 has magnitude 39 and 35 is
    // above 3402823, so it is refused; 3.4E38 passes.
    if (magnitude == rules.upper_x && compare_leading(significant, rules.upper) > 0) {
        return false;
    }
    if (magnitude < rules.lower_x) {
        return false;
    }
    // At the bottom the tie works the other way: 1.3E-45 has magnitude -44 and is refused because
    // 13 is below 1401298, while 1.4E-45 agrees as far as it goes.
    if (magnitude == rules.lower_x && compare_leading(significant, rules.lower) < 0) {
        return false;
    }
    return true;
}

// Shifts in 4 bits per hex digit or 3 per octal digit: &H1F gives 1 * 16 + 15 = 31, &O17 gives 1 *
// 8 + 7 = 15.
std::optional<uint64_t> check_radix_item(std::string_view item) {
    if (item.empty() || item[0] != '&') {
        return std::nullopt;
    }
    if (item.size() == 1) {
        return 0;
    }
    char letter = item[1];
    std::string_view digits = item.substr(2);
    uint64_t value = 0;
    if (letter == 'H' || letter == 'h') {
        if (digits.size() > 16) {
            return std::nullopt;
        }
        for (char c : digits) {
            int digit = hex_value(c);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value << 4 | static_cast<uint64_t>(digit);
        }
        return value;
    }
    if (letter == 'O' || letter == 'o') {
        // 21 octal digits take 63 bits, which leaves a single bit for one more, so the first of 22
        // can only be 0 or 1.
        if (digits.size() > 22 || (digits.size() == 22 && digits[0] != '0' && digits[0] != '1')) {
            return std::nullopt;
        }
        for (char c : digits) {
            if (c < '0' || c > '7') {
                return std::nullopt;
            }
            value = value << 3 | static_cast<uint64_t>(c - '0');
        }
        return value;
    }
    return std::nullopt;
}

namespace {

// A floating-point item: the empty item is 0, &H and &O give their whole
// number, a decimal item within the rules is scanned with `format`.
template <typename Number>
std::optional<Number> check_float_item(std::string_view item, const FloatRules& rules,
                                       const char* format) {
    if (item.empty()) {
        return Number{0};
    }
    if (item[0] == '&') {
        auto value = check_radix_item(item);
        if (!value) {
            return std::nullopt;
        }
        return static_cast<Number>(*value);
    }
    if (!decimal_item_allowed(item, rules)) {
        return std::nullopt;
    }
    Number value{0};
    std::string text = scannable(item);
    // A lone minus sign or point is an allowed prefix that sscanf cannot convert, so it reads as
    // 0.
    if (std::sscanf(text.c_str(), format, &value) != 1) {
        value = Number{0};
    }
    // The digit limits let a few values just above the largest number
    // through (3.4028236E38 for a single); they would be stored as infinity.
    if (std::isinf(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<float> check_single_item(std::string_view item) {
    return check_float_item<float>(item, kSingleRules, "%f");
}

std::optional<double> check_double_item(std::string_view item) {
    return check_float_item<double>(item, kDoubleRules, "%lf");
}

std::optional<long double> check_extended_item(std::string_view item) {
    // The radix forms skip the double, which would round a value needing more than 53 bits.
    // Decimal items do take the double's limits and precision.
    if (!item.empty() && item[0] == '&') {
        auto value = check_radix_item(item);
        if (!value) {
            return std::nullopt;
        }
        return static_cast<long double>(*value);
    }
    auto value = check_double_item(item);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<long double>(*value);
}

namespace {

// The magnitude of a decimal whole number: an optional minus sign when
// allowed, digits with no leading zero (a lone 0 is fine). A lone minus sign
// is a prefix being typed and reads as 0. Empty when the digits exceed
// `limit` or the form is wrong.
std::optional<uint64_t> whole_magnitude(std::string_view digits, uint64_t limit) {
    if (digits.size() > 1 && digits[0] == '0') {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : digits) {
        if (!is_digit(c)) {
            return std::nullopt;
        }
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so value cannot pass limit or wrap. With limit 127 and value
        // 12, digit 7 gives (127 - 7) / 10 = 12 and passes, digit 8 gives 11 and is refused. The
        // subtraction needs a limit of at least 9.
        if (value > (limit - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

uint64_t width_mask(int bits) {
    return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}

}  // namespace

std::optional<int64_t> check_signed_item(std::string_view item, int bits) {
    if (item.empty()) {
        return 0;
    }
    if (item[0] == '&') {
        auto value = check_radix_item(item);
        if (!value || (*value & ~width_mask(bits)) != 0) {
            return std::nullopt;
        }
        // The digits are the variable's bit pattern: &HFFFF is -1 in 16 bits.
        uint64_t pattern = *value;
        // Copies the sign bit upward so that the 64-bit result keeps the value: &HFF in 8 bits
        // becomes all ones, -1, while &H7F stays 127.
        if (bits < 64 && (pattern >> (bits - 1)) != 0) {
            pattern |= ~width_mask(bits);
        }
        return static_cast<int64_t>(pattern);
    }
    bool negative = item[0] == '-';
    std::string_view digits = negative ? item.substr(1) : item;
    // Two's complement reaches one further below zero: 8 bits allow 127 but also -128.
    uint64_t largest_positive = width_mask(bits - 1);
    auto magnitude = whole_magnitude(digits, negative ? largest_positive + 1 : largest_positive);
    if (!magnitude) {
        return std::nullopt;
    }
    if (digits.empty()) {
        return 0;
    }
    long long value = 0;
    std::string text(item);
    if (std::sscanf(text.c_str(), "%lld", &value) != 1) {
        value = 0;
    }
    return static_cast<int64_t>(value);
}

std::optional<uint64_t> check_unsigned_item(std::string_view item, int bits) {
    if (item.empty()) {
        return 0;
    }
    if (item[0] == '&') {
        auto value = check_radix_item(item);
        if (!value || (*value & ~width_mask(bits)) != 0) {
            return std::nullopt;
        }
        return *value;
    }
    // No sign is stripped first, so a minus refuses the item; %llu on its own would accept one and
    // wrap the number.
    if (!whole_magnitude(item, width_mask(bits))) {
        return std::nullopt;
    }
    unsigned long long value = 0;
    std::string text(item);
    if (std::sscanf(text.c_str(), "%llu", &value) != 1) {
        value = 0;
    }
    return static_cast<uint64_t>(value);
}

std::optional<std::string> check_fixed_text_item(std::string_view item, size_t length) {
    if (item.size() > length) {
        return std::nullopt;
    }
    std::string text(item);
    // The length test has to come first, because resize would cut a longer text short. Here it can
    // only add blanks: AB at length 4 gets two.
    text.resize(length, ' ');
    return text;
}

namespace {

int target_bits(const InputTarget& target) {
    return static_cast<int>(target.type_code & kInputSizeMask);
}

bool is_whole_size(int bits) {
    return bits == 8 || bits == 16 || bits == 32 || bits == 64;
}

void store_whole(const InputTarget& target, uint64_t pattern) {
    switch (target_bits(target)) {
        case 8:
            store_pattern<uint8_t>(target.variable, pattern);
            break;
        case 16:
            store_pattern<uint16_t>(target.variable, pattern);
            break;
        case 32:
            store_pattern<uint32_t>(target.variable, pattern);
            break;
        case 64:
            store_pattern<uint64_t>(target.variable, pattern);
            break;
        default:
            break;
    }
}

}  // namespace

// Text is tested first, then floating point; what remains is a whole number, signed unless
// kInputUnsigned is set. The variable must really have the type the code names, since the casts
// check nothing.
bool check_item(std::string_view item, const InputTarget& target) {
    uint32_t code = target.type_code;
    int bits = target_bits(target);
    if (code & kInputText) {
        auto* text = static_cast<std::string*>(target.variable);
        if (target.length == 0) {
            *text = item;
            return true;
        }
        // A text that is too long leaves the variable as it was, unlike a refused number.
        auto fixed = check_fixed_text_item(item, target.length);
        if (!fixed) {
            return false;
        }
        *text = *fixed;
        return true;
    }
    if (code & kInputFloat) {
        switch (bits) {
            case 32: {
                auto value = check_single_item(item);
                *static_cast<float*>(target.variable) = value.value_or(0.0f);
                return value.has_value();
            }
            case 64: {
                auto value = check_double_item(item);
                *static_cast<double*>(target.variable) = value.value_or(0.0);
                return value.has_value();
            }
            case 256: {
                auto value = check_extended_item(item);
                *static_cast<long double*>(target.variable) = value.value_or(0.0L);
                return value.has_value();
            }
            default:
                return item.empty();  // a size this program has no variable for
        }
    }
    if (!is_whole_size(bits)) {
        return item.empty();
    }
    std::optional<uint64_t> pattern;
    if (code & kInputUnsigned) {
        pattern = check_unsigned_item(item, bits);
    } else if (auto value = check_signed_item(item, bits)) {
        pattern = static_cast<uint64_t>(*value);
    }
    // A refusal stores 0, so the value of a shorter prefix does not linger: 300 typed for 8
    // unsigned bits leaves 0, not 30.
    store_whole(target, pattern.value_or(0));
    return pattern.has_value();
}

void clear_target(const InputTarget& target) {
    uint32_t code = target.type_code;
    if (code & kInputText) {
        auto* text = static_cast<std::string*>(target.variable);
        text->assign(target.length, ' ');
        return;
    }
    if (code & kInputKeepOld) {
        return;
    }
    // Each variable is cleared by its own size; the size bits of an extended
    // target (256) would name more bytes than a long double has.
    int bits = target_bits(target);
    if (code & kInputFloat) {
        switch (bits) {
            case 32:
                *static_cast<float*>(target.variable) = 0.0f;
                break;
            case 64:
                *static_cast<double*>(target.variable) = 0.0;
                break;
            case 256:
                *static_cast<long double*>(target.variable) = 0.0L;
                break;
            default:
                break;
        }
        return;
    }
    store_whole(target, 0);
}

bool whole_line_mode(std::span<const InputTarget> targets) {
    return !targets.empty() && (targets[0].type_code & kInputText) &&
           (targets[0].type_code & kInputWholeLine);
}

bool validate_input_line(std::string_view line, std::span<const InputTarget> targets,
                         bool whole_line) {
    if (line.empty()) {
        if (!targets.empty()) {
            // Passing the empty item on makes the first target drop what an earlier keystroke
            // stored there. The other targets are not touched.
            check_item({}, targets[0]);
        }
        return true;
    }
    if (targets.empty()) {
        return false;
    }
    LineItems cut = cut_input_line(line, targets.size(), whole_line);
    if (!cut.accepted) {
        return false;
    }
    // Earlier items are not checked again: with a check after every keystroke, each was the last
    // item while it was typed, and its target was set then. For 12,5 this call stores only the 5.
    size_t last = cut.items.size() - 1;
    return check_item(cut.items[last], targets[last]);
}
