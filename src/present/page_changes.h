#pragma once

#include <cstdint>
#include <vector>

#include "present/window.h"

// Changed rows this close together come back as one band: fewer, larger
// updates, at the cost of converting a few unchanged rows again.
inline constexpr int kBandGap = 16;

// The parts of an indexed page (one byte per pixel, width bytes per row) that
// differ from the copy the last refresh drew, copied into that copy as they
// are found: one pass over the page. Each band covers its changed rows and,
// across, the columns that changed in any of them. Bands come top to bottom.
std::vector<ExclusiveRect> copy_changed_rows(const uint8_t* page, uint8_t* copy, int width,
                                             int height);
