#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "console/screen.h"

// A copy of an indexed display page: its pixels as colour indexes and the
// palette entries they use (0xFFRRGGBB).
struct PageImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indexes;
    std::vector<uint32_t> palette;
};

// The display page as it is now, copied under the page lock; nothing while
// the page is a text page (or not made yet).
std::optional<PageImage> copy_display_page(Screen& screen);
