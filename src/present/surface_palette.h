#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/page.h"
#include "present/overlay.h"

// The palette that the colour numbers of a 16-colour page stand for on the
// way to the window: the page's own, with the entries of the surface's own
// above its 16 colours (kBorderEntry black, then the overlay's colours from
// kFirstOverlayEntry, when there is an overlay). Entries 0xFFRRGGBB.
Palette with_own_entries(const Palette& page, const Overlay* overlay);

// The colours an 8-bit surface was given last, so that it is given them
// again only when they change (each change costs the display a repaint).
class SurfaceColours {
  public:
    using Colours = std::array<uint32_t, 256>;  // 0x00RRGGBB each

    // The colours to give the surface for these palette entries; none when
    // it has them already. From then on it has them.
    std::optional<Colours> update(const Palette& entries);
    // A new surface has none yet.
    void forget() { given_.reset(); }

  private:
    std::optional<Colours> given_;
};
