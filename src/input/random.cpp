// The random generator: random_single and randomize.
#include "input/random.h"

#include <cstdint>
#include <cstring>

#include "console/checkpoint.h"
#include "input/line_input.h"
#include "screen/text.h"

namespace {

// A state below 2^24 fits a float's significand exactly, so the quotient never rounds up to 1:
// 0x800000 gives 0.5.
float generator_value(uint32_t state) {
    return static_cast<float>(state / 16777216.0);
}

}  // namespace

float random_single(Console& console, float x, bool given) {
    if (console.errors.pending()) {
        return 0.0f;
    }
    if (!given) {
        x = 1.0f;
    }
    // Zero repeats the current number without advancing the state.
    if (x == 0.0f) {
        return generator_value(console.generator_state);
    }
    if (x < 0.0f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        // A negative x replaces the state, so equal arguments give equal numbers: -1.0f is
        // 0xBF800000, giving 0x800000 + 0xBF = 0x8000BF. A carry past 24 bits is masked off in the
        // step below.
        console.generator_state = (bits & 0xFFFFFF) + (bits >> 24);
    }
    console.generator_state = (console.generator_state * 16598013u + 12820163u) & 0xFFFFFF;
    return generator_value(console.generator_state);
}

void randomize(Console& console, double seed, bool given) {
    if (console.errors.pending()) {
        return;
    }
    uint32_t& state = console.generator_state;
    if (given) {
        // Only the sign, exponent and top of the fraction reach the state.
        uint64_t seed_bits = 0;
        std::memcpy(&seed_bits, &seed, sizeof seed_bits);
        uint32_t high = static_cast<uint32_t>(seed_bits >> 32);
        // For 1.0 the high word 0x3FF00000 folds to 0x3FF0. The state's low byte survives, so the
        // same seed can start different sequences.
        uint32_t folded = (high ^ (high >> 16)) & 0xFFFF;
        state = (state & 0xFF) | (folded << 8);
        return;
    }
    print_text(console.screen, "Random-number seed (-32768 to 32767)? ", false);
    int16_t typed = 0;
    InputTarget target = InputTarget::int16(&typed);
    input_values(console, std::span<const InputTarget>(&target, 1), true);
    stop_if_ordered(console);
    // Going through uint16_t stops sign extension from setting bits above the 24: -1 becomes
    // 0xFFFF00 plus the old low byte.
    state = ((static_cast<uint32_t>(static_cast<uint16_t>(typed))) << 8) | (state & 0xFF);
}
