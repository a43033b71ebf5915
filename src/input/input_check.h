#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_target.h"

// The rules that decide, after every keystroke, whether a typed line is still
// acceptable for its targets, and the values it stands for. None of them
// touches a page.

// The line cut into one text per target. `accepted` is false when the line
// has more items than targets or a character other than a comma after a
// closing quote. There is always at least one item, the one being typed.
struct LineItems {
    bool accepted = true;
    std::vector<std::string> items;
};

// Cuts a line at the commas outside quotes. A double quote opens a quoted
// item only as the first character of an item and is not kept; in whole-line
// mode the line is the single item.
LineItems cut_input_line(std::string_view line, size_t target_count, bool whole_line);

// The limits of one floating-point precision.
struct FloatRules {
    int max_digits;          // digits allowed with a fraction
    bool exponent_d;         // D is an exponent letter too (turned into E)
    int upper_x;             // magnitude at which the upper digits are compared
    std::string_view upper;  // leading digits of the largest value
    int lower_x;             // magnitude at which the lower digits are compared
    std::string_view lower;  // leading digits of the smallest value
};
extern const FloatRules kSingleRules;
extern const FloatRules kDoubleRules;

// Whether an item is an acceptable single or double number, or a prefix of
// one while it is being typed. Decimal items only; the &H and &O forms are
// checked by check_radix_item.
bool decimal_item_allowed(std::string_view item, const FloatRules& rules);

// The &H (up to 16 hex digits) and &O (up to 22 octal digits, 22 only when
// the first is 0 or 1) forms as an unsigned 64-bit number. The ampersand
// alone and with its letter read as 0. Empty when the item is refused.
std::optional<uint64_t> check_radix_item(std::string_view item);

// The value of one item for each kind of target; empty when it is refused.
// An empty item is accepted everywhere and reads as 0 (or the empty text).
std::optional<float> check_single_item(std::string_view item);
std::optional<double> check_double_item(std::string_view item);
std::optional<long double> check_extended_item(std::string_view item);
std::optional<int64_t> check_signed_item(std::string_view item, int bits);
std::optional<uint64_t> check_unsigned_item(std::string_view item, int bits);
// A fixed-length text: the item padded with blanks, or empty when too long.
std::optional<std::string> check_fixed_text_item(std::string_view item, size_t length);

// Checks one item against its target and stores the value when accepted.
// A refused number leaves its target at 0.
bool check_item(std::string_view item, const InputTarget& target);

// Sets a target to its empty value: the empty text, blanks for a fixed-length
// text, 0 for a number. Targets with kInputKeepOld keep their contents.
void clear_target(const InputTarget& target);

// Whether the first target asks for the whole line as one text.
bool whole_line_mode(std::span<const InputTarget> targets);

// The check run after every keystroke: cuts the line, checks the item being
// typed against its target and stores it there. An empty line is always
// accepted.
bool validate_input_line(std::string_view line, std::span<const InputTarget> targets,
                         bool whole_line);
