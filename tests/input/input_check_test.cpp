/*
 * Checks the rules for a line of typed input. cut_input_line splits the line into items, the check
 * functions turn an item into a value or refuse it, and validate_input_line does both and stores
 * through an InputTarget. A line is checked while it is still being typed, so unfinished forms
 * such as "-" or "1E" are accepted with the value they have so far. The tables pair each item with
 * the verdict and, where it is accepted, the value.
 */
#include "input/input_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct SingleCase {
    const char* item;
    bool accepted;
    float value;  // when accepted
};

TEST(SingleItem, FormsAndLimits) {
    // Zeros right after the point do not count as digits: .00012345678 has eight, while 1234567.89
    // has nine and is refused. At the limits X is compared first, then the digits: 1E38 has X = 1
    // + 38 = 39 and its 1 is below 3402823, while 3.41E38 has the same X but a third digit above
    // the 0. At the lower end 1.4E-45 has X = -44, and 1.3E-45 fails on its second digit. The
    // octal item with a leading 2 would need a 65th bit.
    const SingleCase cases[] = {
        // Forms and the prefixes met while typing them.
        {"", true, 0.0f},
        {"-", true, 0.0f},
        {".", true, 0.0f},
        {"-.", true, 0.0f},
        {"12", true, 12.0f},
        {"12.", true, 12.0f},
        {"12.5", true, 12.5f},
        {"12a", false, 0},
        {"0", true, 0.0f},
        {"-0", true, 0.0f},
        {"05", false, 0},
        {"00", false, 0},
        {"0.5", true, 0.5f},
        {".25", true, 0.25f},
        {"--1", false, 0},
        {"1-", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1..", false, 0},
        // Exponents.
        {"1E", true, 1.0f},
        {"1E-", true, 1.0f},
        {"1E+", true, 1.0f},
        {"1E5", true, 1e5f},
        {"1e5", true, 1e5f},
        {"1.5E3", true, 1500.0f},
        {"1E-5", true, 1e-5f},
        {"1E0", true, 1.0f},
        {"1E05", false, 0},
        {"1E00", false, 0},
        {"1.E5", false, 0},
        {"0E5", false, 0},
        {"0.0E1", false, 0},
        {".E5", false, 0},
        {"E5", false, 0},
        {"1D5", false, 0},
        {"1E5E", false, 0},
        {"1E--", false, 0},
        // Digit count: eight with a fraction, any number without.
        {"123456789", true, 123456789.0f},
        {"1234567.8", true, 1234567.8f},
        {"1234567.89", false, 0},
        {"12345678.0", true, 12345678.0f},
        {".12345678", true, 0.12345678f},
        {".123456789", false, 0},
        {".00012345678", true, 0.00012345678f},
        // Upper limit: X = digits before the point + exponent.
        {"1E38", true, 1e38f},
        {"3.4E38", true, 3.4e38f},
        {"3.402823E38", true, 3.402823e38f},
        {"3.41E38", false, 0},
        {"3.5E38", false, 0},
        {"1E39", false, 0},
        {"340282300000000000000000000000000000000", true, 3.402823e38f},
        {"3402823000000000000000000000000000000000", false, 0},
        // Lower limit.
        {"1.4E-45", true, 1.4e-45f},
        {"1.3E-45", false, 0},
        {"1E-46", false, 0},
        {".1E-44", true, 1e-45f},  // X = -44: 1 against 1401298 stops at the first digit
        // Hexadecimal and octal.
        {"&", true, 0.0f},
        {"&H", true, 0.0f},
        {"&h1F", true, 31.0f},
        {"&H1F", true, 31.0f},
        {"&HFFFFFFFFFFFFFFFF", true, 18446744073709551615.0f},
        {"&H1FFFFFFFFFFFFFFFF", false, 0},
        {"&HG", false, 0},
        {"&O17", true, 15.0f},
        {"&o8", false, 0},
        {"&O1777777777777777777777", true, 18446744073709551615.0f},
        {"&O2777777777777777777777", false, 0},
        {"&X", false, 0},
        {"&-1", false, 0},
    };
    for (const SingleCase& c : cases) {
        SCOPED_TRACE(c.item);
        auto value = check_single_item(c.item);
        // Must stop the test on a mismatch, because reading *value from an empty result below
        // would be undefined.
        ASSERT_EQ(value.has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(*value, c.value);
        }
    }
}

TEST(SingleItem, ValuesJustAboveTheLargestAreRefusedRatherThanStoredAsInfinity) {
    // Eight digits pass the digit limit and the first seven match 3402823.
    EXPECT_FALSE(check_single_item("3.4028236E38").has_value());
    // The largest float is about 3.4028235E38. This item still converts to a finite float, but
    // 3.4028236E38 is past the halfway point to 2^128 and would become infinity, which comparing
    // seven digits does not show.
    EXPECT_TRUE(check_single_item("3.4028234E38").has_value());
}

TEST(DoubleItem, FormsAndLimits) {
    struct Case {
        const char* item;
        bool accepted;
        double value;
    };
    // A double takes D as well as E before the exponent, and up to sixteen digits with a fraction:
    // 123456789012345.67 has seventeen. Digits are compared as far as they are typed, so 4.9E-324
    // passes against 4.940656 and 4.8E-324 does not.
    const Case cases[] = {
        {"1D5", true, 1e5},
        {"1d-5", true, 1e-5},
        {"1E308", true, 1e308},
        {"1.7976931E308", true, 1.7976931e308},
        {"1.7976932E308", false, 0},
        {"1E309", false, 0},
        {"4.940656E-324", true, 4.940656e-324},
        {"4.9E-324", true, 4.9e-324},
        {"4.8E-324", false, 0},
        {"1234567890123456", true, 1234567890123456.0},
        {"123456789012345.6", true, 123456789012345.6},
        {"123456789012345.67", false, 0},
        {"&HFF", true, 255.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto value = check_double_item(c.item);
        ASSERT_EQ(value.has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(*value, c.value);
        }
    }
    // The first eight digits match the limit 1.7976931, so the refusal has to come from the
    // converted value.
    EXPECT_FALSE(check_double_item("1.79769315E308").has_value());  // overflows to infinity
    auto extended = check_extended_item("2.5D3");
    ASSERT_TRUE(extended.has_value());
    EXPECT_EQ(*extended, 2500.0L);
}

TEST(WholeItem, SignedRanges) {
    struct Case {
        const char* item;
        int bits;
        bool accepted;
        int64_t value;
    };
    // Hexadecimal and octal give the bit pattern, so &HFFFF in 16 bits is -1 and &H10000 needs a
    // 17th bit. Decimal numbers go by value: -32768 fits where 32768 does not. The long row of
    // nines is too large even for 64 bits, so the running value must not wrap round into the
    // range.
    const Case cases[] = {
        {"", 16, true, 0},
        {"-", 16, true, 0},
        {"0", 16, true, 0},
        {"-0", 16, true, 0},
        {"01", 16, false, 0},
        {"32767", 16, true, 32767},
        {"32768", 16, false, 0},
        {"-32768", 16, true, -32768},
        {"-32769", 16, false, 0},
        {"127", 8, true, 127},
        {"-128", 8, true, -128},
        {"128", 8, false, 0},
        {"2147483647", 32, true, 2147483647},
        {"-2147483649", 32, false, 0},
        {"9223372036854775807", 64, true, INT64_MAX},
        {"-9223372036854775808", 64, true, INT64_MIN},
        {"9223372036854775808", 64, false, 0},
        {"99999999999999999999999", 64, false, 0},
        {"&HFFFF", 16, true, -1},
        {"&H7FFF", 16, true, 32767},
        {"&H10000", 16, false, 0},
        {"&O177777", 16, true, -1},
        {"&HFFFFFFFFFFFFFFFF", 64, true, -1},
        {"1.5", 16, false, 0},
        {"1E3", 16, false, 0},
        {"+1", 16, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " in " + std::to_string(c.bits) + " bits");
        auto value = check_signed_item(c.item, c.bits);
        ASSERT_EQ(value.has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(*value, c.value);
        }
    }
}

TEST(WholeItem, UnsignedRanges) {
    struct Case {
        const char* item;
        int bits;
        bool accepted;
        uint64_t value;
    };
    // An unsigned target refuses even a lone "-", which a signed one accepts as an unfinished
    // number. &HFF in 8 bits is 255 here.
    const Case cases[] = {
        {"255", 8, true, 255},
        {"256", 8, false, 0},
        {"-", 8, false, 0},
        {"-1", 16, false, 0},
        {"65535", 16, true, 65535},
        {"4294967295", 32, true, 4294967295u},
        {"4294967296", 32, false, 0},
        {"18446744073709551615", 64, true, UINT64_MAX},
        {"18446744073709551616", 64, false, 0},
        {"&HFF", 8, true, 255},
        {"&H100", 8, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " in " + std::to_string(c.bits) + " bits");
        auto value = check_unsigned_item(c.item, c.bits);
        ASSERT_EQ(value.has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(*value, c.value);
        }
    }
}

TEST(CutInputLine, QuotesAndCommas) {
    struct Case {
        const char* line;
        size_t targets;
        bool accepted;
        std::vector<std::string> items;
    };
    // A quote has a meaning just as the first character of an item: it hides commas up to the
    // closing quote, after which a comma or the end must follow. An open quote passes, since the
    // line may still grow. After a letter or a leading blank the quote is ordinary text. A comma
    // starts another item even when nothing follows it, so "a", needs two targets.
    const Case cases[] = {
        {"", 1, true, {""}},
        {"abc", 1, true, {"abc"}},
        {"a,b", 1, false, {}},
        {"a,b", 2, true, {"a", "b"}},
        {"a,", 2, true, {"a", ""}},
        {"\"a,b\"", 1, true, {"a,b"}},
        {"\"a,b", 1, true, {"a,b"}},
        {"\"a\"x", 1, false, {}},
        {"\"a\",b", 2, true, {"a", "b"}},
        {"\"a\",", 1, false, {}},
        {"a\"b", 1, true, {"a\"b"}},
        {" \"a\"", 1, true, {" \"a\""}},
        {"x,\"y,z\"", 2, true, {"x", "y,z"}},
        {"\"\"", 1, true, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LineItems cut = cut_input_line(c.line, c.targets, false);
        ASSERT_EQ(cut.accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(cut.items, c.items);
        }
    }
    // With true the line is one item as it stands, quotes and commas included.
    LineItems whole = cut_input_line("\"a\",b,c", 1, true);
    EXPECT_TRUE(whole.accepted);
    EXPECT_EQ(whole.items, std::vector<std::string>{"\"a\",b,c"});
}

TEST(ValidateInputLine, StoresTheItemBeingTyped) {
    float number = 7.0f;
    std::string name = "old";
    InputTarget targets[] = {InputTarget::single(&number), InputTarget::text(&name)};
    // One item for two targets is accepted, as the second may still come; three items for two
    // targets are refused below.
    EXPECT_TRUE(validate_input_line("12", targets, false));
    EXPECT_EQ(number, 12.0f);
    EXPECT_TRUE(validate_input_line("12,Jo", targets, false));
    EXPECT_EQ(name, "Jo");
    EXPECT_FALSE(validate_input_line("12,Jo,x", targets, false));
    // A refused number leaves its target at 0 until the shorter line is checked.
    EXPECT_FALSE(validate_input_line("12a", targets, false));
    EXPECT_EQ(number, 0.0f);
}

TEST(FixedText, PaddedAndLimited) {
    std::string text = "x";
    InputTarget target = InputTarget::fixed_text(&text, 4);
    clear_target(target);
    // For a fixed text of length 4, empty means four blanks, and a shorter item is filled up the
    // same way. Five characters are refused, not cut.
    EXPECT_EQ(text, "    ");
    EXPECT_TRUE(check_item("ab", target));
    EXPECT_EQ(text, "ab  ");
    EXPECT_TRUE(check_item("abcd", target));
    EXPECT_FALSE(check_item("abcde", target));
}

TEST(ClearTarget, EveryKindBecomesEmpty) {
    // Each variable starts as something other than empty, so a kind that clear_target passed over
    // would show.
    float single = 1;
    double real = 1;
    long double extended = 1;
    int8_t i8 = 1;
    int64_t i64 = 1;
    uint32_t u32 = 1;
    std::string text = "x";
    for (const InputTarget& target :
         {InputTarget::single(&single), InputTarget::double_precision(&real),
          InputTarget::extended(&extended), InputTarget::int8(&i8), InputTarget::int64(&i64),
          InputTarget::uint32(&u32), InputTarget::text(&text)}) {
        clear_target(target);
    }
    EXPECT_EQ(single, 0);
    EXPECT_EQ(real, 0);
    EXPECT_EQ(extended, 0);
    EXPECT_EQ(i8, 0);
    EXPECT_EQ(i64, 0);
    EXPECT_EQ(u32, 0u);
    EXPECT_EQ(text, "");

    int16_t kept = 5;
    // kInputKeepOld beside the 16 makes clear_target leave the old value alone.
    clear_target({kInputKeepOld | 16, &kept});
    EXPECT_EQ(kept, 5);
}

}  // namespace
