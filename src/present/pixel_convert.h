#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/page.h"

// Byte k of each of the first 16 palette entries, in plane k.
using ColourPlanes = std::array<std::array<uint8_t, 16>, 4>;

// The ways a 16-colour row can be converted, slowest first. One by one is
// the reference the others are tested against.
enum class ConversionPath {
    kOneByOne,
    kPairs,     // two pixels per table look-up
    kShuffles,  // 16 pixels per step with byte shuffles (SSSE3)
    kWide,      // 32 pixels per step with 256-bit shuffles (AVX2)
};

// The paths this processor can take, slowest first.
std::vector<ConversionPath> available_conversion_paths();

// Turns rows of page bytes (colour numbers) into 32-bit surface pixels
// through a palette. A page of at most 16 colours, the game's, takes the
// fastest path the processor has (chosen when the program runs); a byte
// above 15 on such a page still shows its own palette entry.
class PixelConverter {
  public:
    PixelConverter(const Palette& palette, bool sixteen_colours);
    // On a given path, for tests and benchmarks; one the processor lacks
    // falls back to one by one.
    PixelConverter(const Palette& palette, bool sixteen_colours, ConversionPath path);

    void convert(const uint8_t* from, uint32_t* to, int count) const;

  private:
    void convert_one_by_one(const uint8_t* from, uint32_t* to, int count) const;
    int convert_pairs(const uint8_t* from, uint32_t* to, int count) const;
    int convert_blocks(const uint8_t* from, uint32_t* to, int count) const;

    const Palette& palette_;
    bool sixteen_colours_;
    ConversionPath path_ = ConversionPath::kOneByOne;
    // Entry (second << 4 | first): the surface pixels of two neighbours.
    std::array<uint64_t, 256> pairs_{};
    ColourPlanes planes_{};
};
