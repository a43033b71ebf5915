/*
 * Pins down the exact text that numbers turn into, for floats, doubles and integers. The tables
 * compare number_to_text with literal strings, while the threaded sweep compares it with
 * formatted_number_text, a second route to the same text. In these results the first position is a
 * blank or a minus sign, a fraction below 1 has no zero before its point, and a float or double
 * goes to exponent form when its plain form needs too many digits.
 */
#include "screen/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

TEST(NumberToText, SinglePrecisionTable) {
    struct Case {
        float value;
        const char* text;
    };
    // Seven digits is the limit for a float: 9999999 prints plainly and 10000000 becomes 1E+07.
    // The same limit holds after the point, so .0000001 stays plain, while 0.00000015 would need
    // eight places and becomes 1.5E-07. 16777216 is rounded to seven digits, 1.677722E+07.
    const Case cases[] = {
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {1.0f, " 1"},
        {-1.0f, "-1"},
        {0.5f, " .5"},
        {-0.5f, "-.5"},
        {100.0f, " 100"},
        {65536.0f, " 65536"},
        {1234567.0f, " 1234567"},
        {9999999.0f, " 9999999"},
        {12345678.0f, " 1.234568E+07"},
        {16777216.0f, " 1.677722E+07"},
        {10000000.0f, " 1E+07"},
        {0.1f, " .1"},
        {2.0f / 3.0f, " .6666667"},
        {3.14159265f, " 3.141593"},
        {-123.456f, "-123.456"},
        {0.001f, " .001"},
        {0.0000001f, " .0000001"},
        {0.00000015f, " 1.5E-07"},
        {0.00000001f, " 1E-08"},
        {3.4e38f, " 3.4E+38"},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
        // Beyond the table: rounding of values binary cannot hold, negatives below 1 and in
        // exponent form, and the printed statistics' whole numbers.
        {-0.25f, "-.25"},
        {0.3f, " .3"},
        {0.99999994f, " .9999999"},
        {1.1f, " 1.1"},
        {-2.5e-12f, "-2.5E-12"},
        {12.0f, " 12"},
        {50.0f, " 50"},
        {-12345678.0f, "-1.234568E+07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number_to_text(c.value), c.text) << "value " << c.value;
    }
}

// Whole values below 2^24 take their digits from the integer; every one of
// them, of both signs, must read as the C library's formatted output gives
// it. The formatted output takes about a microsecond a value, so the range
// is shared out among a few threads.
TEST(NumberToText, WholeValuesMatchTheFormattedOutputUpToTwoToTheTwentyFour) {
    constexpr int32_t kEnd = 1 << 24;
    // hardware_concurrency may return 0 when the count is unknown. The lower bound of 1 matters,
    // because with no workers the test would pass without checking a value.
    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    // Each worker writes only its own slot, so no lock is needed; -1 means that no mismatch was
    // found.
    std::vector<int32_t> first_mismatch(threads, -1);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // The threads interleave: with 8 of them, thread 3 takes 3, 11, 19 and so on. A thread
            // stops at its first mismatch, which keeps a broken build from flooding the log.
            for (int32_t whole = t; whole < kEnd && first_mismatch[t] < 0; whole += threads) {
                // A float holds every integer below 2^24 exactly, so the conversion loses nothing.
                const float value = static_cast<float>(whole);
                if (number_to_text(value) != formatted_number_text(value) ||
                    number_to_text(-value) != formatted_number_text(-value)) {
                    first_mismatch[t] = whole;
                }
            }
        });
    }
    // The slots may be read only after the joins, and a thread destroyed while still joinable
    // would end the program.
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (int32_t whole : first_mismatch) {
        if (whole >= 0) {
            const float value = static_cast<float>(whole);
            ADD_FAILURE() << "+-" << whole << ": " << number_to_text(value) << " and "
                          << number_to_text(-value) << " against " << formatted_number_text(value)
                          << " and " << formatted_number_text(-value);
        }
    }
}

// Infinity keeps its minus sign, but a NaN shows a blank whichever way its sign bit is set.
TEST(NumberToText, NansAndInfinitiesKeepTheSignPosition) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(number_to_text(nan), " NaN");
    EXPECT_EQ(number_to_text(-nan), " NaN");
    EXPECT_EQ(number_to_text(inf), " Inf");
    EXPECT_EQ(number_to_text(-inf), "-Inf");
    EXPECT_EQ(number_to_text(std::numeric_limits<double>::infinity()), " Inf");
}

TEST(NumberToText, DoublePrecision) {
    struct Case {
        double value;
        const char* text;
    };
    // Doubles allow sixteen digits and mark the exponent with D: 1e15 has sixteen digits and
    // prints plainly, 1e16 has seventeen and does not. -2.5e-12 needs thirteen places and stays
    // plain here, though the same value as a float takes exponent form.
    const Case cases[] = {
        {0.0, " 0"},
        {-1.0, "-1"},
        {0.5, " .5"},
        {0.1, " .1"},
        {0.1 + 0.2, " .3"},
        {0.7 + 0.1, " .8"},  // 7.999999999999999E-01: a 16th digit 9 retries with 15
        {1.0 / 3.0, " .3333333333333333"},
        {1e15, " 1000000000000000"},
        {1e16, " 1D+16"},
        {1234567890123456.0, " 1234567890123456"},
        {1.5e-17, " 1.5D-17"},
        {1e-300, " 1D-300"},
        {-2.5e-12, "-.0000000000025"},
        {3.14159265358979, " 3.14159265358979"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number_to_text(c.value), c.text) << "value " << c.value;
    }
}

// Integers are written out in full, up to twenty digits, and never in exponent form. The smallest
// int64_t has no positive counterpart in its type, and the largest uint64_t does not fit a signed
// one, so both ends are checked.
TEST(NumberToText, WholeNumbers) {
    EXPECT_EQ(number_to_text(int64_t{0}), " 0");
    EXPECT_EQ(number_to_text(int64_t{-7}), "-7");
    EXPECT_EQ(number_to_text(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(number_to_text(uint64_t{18446744073709551615u}), " 18446744073709551615");
    EXPECT_EQ(number_to_text(int32_t{42}), " 42");
    EXPECT_EQ(number_to_text(int16_t{-32768}), "-32768");
    EXPECT_EQ(number_to_text(uint8_t{255}), " 255");
    EXPECT_EQ(number_to_text(uint32_t{4294967295u}), " 4294967295");
}

}  // namespace
