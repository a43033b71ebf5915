#pragma once

#include <array>
#include <cstdint>

#include "console/page.h"

// Byte k of each of the first 16 palette entries, in plane k.
using ColourPlanes = std::array<std::array<uint8_t, 16>, 4>;

// Turns rows of page bytes (colour numbers) into 32-bit surface pixels
// through a palette. A page of at most 16 colours, the game's, takes a faster
// road: 16 pixels per step with byte shuffles where the processor has them,
// otherwise two pixels per table look-up. A byte above 15 on such a page
// still shows its own palette entry.
class PixelConverter {
  public:
    PixelConverter(const Palette& palette, bool sixteen_colours);

    void convert(const uint8_t* from, uint32_t* to, int count) const;

  private:
    void convert_plain(const uint8_t* from, uint32_t* to, int count) const;
    int convert_pairs(const uint8_t* from, uint32_t* to, int count) const;
    int convert_shuffled(const uint8_t* from, uint32_t* to, int count) const;

    const Palette& palette_;
    bool sixteen_colours_;
    bool shuffles_ = false;
    // Entry (second << 4 | first): the surface pixels of two neighbours.
    std::array<uint64_t, 256> pairs_{};
    ColourPlanes planes_{};
};
