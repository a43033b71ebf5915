// The window-sized 32-bit picture for surfaces in another layout, and the
// store of it into theirs.
#include "present/conversion_buffer.h"

#include <bit>
#include <cstring>

namespace {

// One colour byte of a 0x..RRGGBB value placed where a surface mask wants it.
uint32_t place_channel(uint32_t value8, uint32_t mask) {
    // countr_zero of 0 is 32, and a shift by that much is undefined for 32 bits.
    if (mask == 0) {
        return 0;
    }
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    // Narrow channels lose their low bits: for mask 0xF800, shift is 11 and bits 5, so 0xFF
    // becomes 31 and lands as 0xF800.
    uint32_t scaled = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return (scaled << shift) & mask;
}

// Sums the squares over the three colour bytes, at most 3 * 255 * 255 = 195075; the top byte plays
// no part.
int squared_distance(uint32_t a, uint32_t b) {
    int distance = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int difference =
            static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        distance += difference * difference;
    }
    return distance;
}

}  // namespace

Frame ConversionBuffer::frame(int width, int height) {
    // A new size may move the pixels, so a Frame handed out earlier must not be used after this. A
    // changed width also leaves old pixels in the wrong places until they are redrawn.
    pixels_.resize(static_cast<size_t>(width) * height);
    width_ = width;
    return {pixels_.data(), width, height, width};
}

void ConversionBuffer::release() {
    pixels_ = {};
    width_ = 0;
}

void ConversionBuffer::store(const SurfacePixels& surface, const std::vector<ExclusiveRect>& rects,
                             const Palette& palette) {
    // Remembered entries hold for one palette only; after a change the same colour may belong to
    // another index.
    if (surface.bytes_per_pixel == 1 && palette != entries_palette_) {
        entries_.clear();
        entries_palette_ = palette;
    }
    for (const ExclusiveRect& rect : rects) {
        // Nothing is clipped here: each rectangle must lie within both the buffer and the surface.
        // Rows step by width_ in pixels in the buffer, but by pitch in bytes on the surface.
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            const uint32_t* from = pixels_.data() + static_cast<size_t>(y) * width_;
            uint8_t* to = surface.pixels + static_cast<size_t>(y) * surface.pitch;
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                uint8_t* pixel = to + static_cast<size_t>(x) * surface.bytes_per_pixel;
                if (surface.bytes_per_pixel == 1) {
                    *pixel = entry_for(from[x], palette);
                    continue;
                }
                uint32_t colour = from[x];
                uint32_t value = place_channel((colour >> 16) & 0xFF, surface.red_mask) |
                                 place_channel((colour >> 8) & 0xFF, surface.green_mask) |
                                 place_channel(colour & 0xFF, surface.blue_mask);
                // The surface holds native-endian pixel values.
                std::memcpy(pixel, &value, static_cast<size_t>(surface.bytes_per_pixel));
            }
        }
    }
}

uint8_t ConversionBuffer::entry_for(uint32_t colour, const Palette& palette) {
    // Without the top byte, colours that differ only there share one remembered entry.
    colour &= 0xFFFFFF;
    auto known = entries_.find(colour);
    if (known != entries_.end()) {
        return known->second;
    }
    // The palette entry of that colour, or the nearest one (a dialog's
    // colours on a page whose palette lacks them).
    int best = 0;
    int best_distance = squared_distance(colour, palette[0]);
    // An exact match ends the search early, and on a tie the lower index stays, as only a smaller
    // distance replaces it.
    for (int index = 1; index < 256 && best_distance != 0; ++index) {
        int distance = squared_distance(colour, palette[index]);
        if (distance < best_distance) {
            best = index;
            best_distance = distance;
        }
    }
    entries_.emplace(colour, static_cast<uint8_t>(best));
    return static_cast<uint8_t>(best);
}
