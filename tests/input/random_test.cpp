/*
 * Checks a random number generator whose 24-bit state is kept in the console. A step multiplies
 * the state by 16598013, adds 12820163 and keeps the low 24 bits; the value returned is the state
 * divided by 16777216. The argument of random_single decides between stepping, repeating and
 * reseeding, while randomize puts a passed or typed seed into the upper 16 bits. Each test gets a
 * fresh console with state 0x50000.
 */
#include "input/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "console/checkpoint.h"
#include "support/fakes.h"

namespace {

class RandomTest : public ::testing::Test {
  protected:
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
};

TEST_F(RandomTest, FirstValueFromTheStartState) {
    // With false as the last argument the 0 is not taken as a request to repeat, and the state
    // steps from 327680 to 11837123.
    EXPECT_EQ(random_single(console, 0, false), 11837123.0f / 16777216.0f);
    EXPECT_EQ(console.generator_state, 11837123u);
}

TEST_F(RandomTest, ZeroRepeatsTheLastValue) {
    // Before any step, the value repeated is the start state itself, 0x50000 = 327680.
    EXPECT_EQ(random_single(console, 0.0f, true), 327680.0f / 16777216.0f);
    float first = random_single(console, 1.0f, true);
    EXPECT_EQ(random_single(console, 0.0f, true), first);
    EXPECT_EQ(random_single(console, -0.0f, true), first);
    EXPECT_EQ(console.generator_state, 11837123u);
}

TEST_F(RandomTest, NegativeArgumentReseedsFromItsPattern) {
    random_single(console, 1.0f, true);
    float value = random_single(console, -1.0f, true);
    // -1.0f has the bit pattern 0xBF800000: the low 24 bits are 0x800000 and the top byte 0xBF
    // goes into the low byte. The earlier state plays no part, so the same argument gives the same
    // value again below.
    uint32_t reseeded = 0x8000BF;
    uint32_t stepped = (reseeded * 16598013u + 12820163u) & 0xFFFFFF;
    EXPECT_EQ(console.generator_state, stepped);
    EXPECT_EQ(value, static_cast<float>(stepped / 16777216.0));
    random_single(console, 1.0f, true);
    EXPECT_EQ(random_single(console, -1.0f, true), value);
}

TEST_F(RandomTest, NaNStepsLikeAPositiveArgument) {
    float value = random_single(console, std::numeric_limits<float>::quiet_NaN(), true);
    EXPECT_EQ(value, 11837123.0f / 16777216.0f);
}

TEST_F(RandomTest, ValuesStayBelowOne) {
    for (int i = 0; i < 100000; ++i) {
        float value = random_single(console, 0, false);
        ASSERT_GE(value, 0.0f);
        // The largest state, 16777215, still divides to a float below 1 without rounding up.
        ASSERT_LT(value, 1.0f);
    }
}

TEST_F(RandomTest, SeedZeroKeepsTheLowByte) {
    randomize(console, 0.0, true);
    EXPECT_EQ(console.generator_state, 0u);
    // From state 0 a step leaves just the added constant.
    EXPECT_EQ(random_single(console, 0, false), 12820163.0f / 16777216.0f);

    console.generator_state = 0x123456;
    randomize(console, 0.0, true);
    EXPECT_EQ(console.generator_state, 0x56u);
}

TEST_F(RandomTest, SeedUsesOnlyTheHighHalfOfTheDouble) {
    double seed = 43210.5;
    uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    // Flips all 32 low bits and leaves the high half alone.
    bits ^= 0xFFFFFFFFu;
    double neighbour = 0;
    std::memcpy(&neighbour, &bits, sizeof neighbour);
    ASSERT_NE(seed, neighbour);
    Console other(clock, dialogs);
    randomize(console, seed, true);
    randomize(other, neighbour, true);
    EXPECT_EQ(console.generator_state, other.generator_state);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(random_single(console, 0, false), random_single(other, 0, false));
    }
    uint32_t high = static_cast<uint32_t>(bits >> 32);
    // For 43210.5 the high half is 0x40E51950; 0x1950 ^ 0x40E5 = 0x59B5, and the state becomes
    // 0x59B500 because the low byte of 0x50000 is 0.
    uint32_t folded = (high ^ (high >> 16)) & 0xFFFF;
    Console fresh(clock, dialogs);
    randomize(fresh, seed, true);
    EXPECT_EQ(fresh.generator_state, folded << 8);
}

TEST_F(RandomTest, PendingErrorChangesNothing) {
    console.errors.raise(kOverflow);
    EXPECT_EQ(random_single(console, 0, false), 0.0f);
    randomize(console, 12345.0, true);
    randomize(console, 0, false);
    EXPECT_EQ(console.generator_state, 0x50000u);
}

// The seed prompt: typed keys arrive at the line input's polls.
class SeedPromptTest : public RandomTest {
  protected:
    void SetUp() override {
        console.screen.set_screen_mode(12, 0, 0, 0, 1);
        // Hands over one key whenever none is waiting. When the keys run out the stop is ordered
        // at once, so a case without its Enter cannot hang.
        clock.on_delay = [this] {
            if (!console.keys.empty()) {
                return;
            }
            if (next < keys.size()) {
                console.keys.push(static_cast<uint8_t>(keys[next++]), 0);
            } else {
                console.flags.stop_ordered.store(1);
            }
        };
    }
    std::string keys;
    size_t next = 0;
};

TEST_F(SeedPromptTest, TypedSeedGoesIntoTheMiddleBits) {
    struct Case {
        const char* keys;
        uint32_t state;  // from 0x50000, whose low byte is 0
    };
    // The seed's 16-bit pattern is shifted left by 8: -1 is 0xFFFF and gives 0xFFFF00, and Enter
    // alone counts as 0.
    const Case cases[] = {
        {"1\r", 0x100},         {"-1\r", 0xFFFF00}, {"-32768\r", 0x800000},
        {"32768\r", 3276 << 8},  // the 8 would leave the range and is refused
        {"12x3\r", 123 << 8},   {"\r", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        keys = c.keys;
        next = 0;
        console.generator_state = 0x50000;
        console.screen.active().cursor_row = 1;
        console.screen.active().cursor_column = 1;
        randomize(console, 0, false);
        EXPECT_EQ(console.flags.stop_ordered.load(), 0);
        EXPECT_EQ(console.generator_state, c.state);
        // The line was ended: the cursor is at the start of the next row.
        EXPECT_EQ(console.screen.active().cursor_row, 2);
        EXPECT_EQ(console.screen.active().cursor_column, 1);
    }
}

TEST_F(SeedPromptTest, StopDuringThePromptStopsTheThread) {
    keys = "5";
    EXPECT_THROW(randomize(console, 0, false), ProgramStopped);
    // The 5 already typed must not reach the state when the prompt is stopped.
    EXPECT_EQ(console.generator_state, 0x50000u);
}

}  // namespace
