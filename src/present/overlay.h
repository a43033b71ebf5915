#pragma once

#include <cstdint>
#include <span>

#include "present/pixel_frame.h"

// An 8-bit surface under a page of 16 colours holds the page's colour
// numbers; its palette is the page's, with these entries of its own above the
// page's 16: black for the borders around the picture, then the overlay's
// colours in the order the overlay lists them.
inline constexpr uint8_t kBorderEntry = 16;
inline constexpr int kFirstOverlayEntry = 17;
inline constexpr int kMaxOverlayColours = 256 - kFirstOverlayEntry;

// The palette entry of an overlay's colour number k (its k-th colour).
constexpr uint8_t overlay_entry(int colour_number) {
    return static_cast<uint8_t>(kFirstOverlayEntry + colour_number);
}

// Something drawn over the page after it (the error dialog), in page pixels
// and in colours of its own: it lists its colours and draws their palette
// entries, never 32-bit pixels, so that an 8-bit surface shows it as its own
// numbers and a 32-bit one as the same colours.
class Overlay {
  public:
    virtual ~Overlay() = default;
    // 0xRRGGBB each, at most kMaxOverlayColours (the others are left out).
    virtual std::span<const uint32_t> colours() const = 0;
    // Draws overlay_entry(k) for colour k over a page-sized picture of palette
    // entries, leaving every pixel it does not cover as it is.
    virtual void draw(const IndexedFrame& picture) const = 0;
};
