// Change detection on an indexed page: the bands of rows that differ from
// the refresh's copy, found and copied in one pass.
#include "present/page_changes.h"

#include <algorithm>
#include <cstring>

namespace {

// The first column where the rows differ; the rows are known to differ.
int first_difference(const uint8_t* a, const uint8_t* b, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        uint64_t left;
        uint64_t right;
        std::memcpy(&left, a + x, sizeof left);
        std::memcpy(&right, b + x, sizeof right);
        if (left != right) {
            break;
        }
    }
    while (a[x] == b[x]) {
        ++x;
    }
    return x;
}

// The last column where the rows differ; the rows are known to differ.
int last_difference(const uint8_t* a, const uint8_t* b, int width) {
    int end = width;
    for (; end >= 8; end -= 8) {
        uint64_t left;
        uint64_t right;
        std::memcpy(&left, a + end - 8, sizeof left);
        std::memcpy(&right, b + end - 8, sizeof right);
        if (left != right) {
            break;
        }
    }
    int x = end - 1;
    while (a[x] == b[x]) {
        --x;
    }
    return x;
}

}  // namespace

std::vector<ExclusiveRect> copy_changed_rows(const uint8_t* page, uint8_t* copy, int width,
                                             int height) {
    std::vector<ExclusiveRect> bands;
    ExclusiveRect band;
    int band_bottom = 0;  // the band's last changed row
    for (int y = 0; y < height; ++y) {
        const size_t at = static_cast<size_t>(y) * width;
        if (std::memcmp(page + at, copy + at, static_cast<size_t>(width)) == 0) {
            continue;
        }
        int left = first_difference(page + at, copy + at, width);
        int right = last_difference(page + at, copy + at, width) + 1;
        std::memcpy(copy + at + left, page + at + left, static_cast<size_t>(right - left));
        if (!band.empty() && y - band_bottom <= kBandGap) {
            int band_right = std::max(band.x + band.width, right);
            band.x = std::min(band.x, left);
            band.width = band_right - band.x;
            band.height = y + 1 - band.y;
        } else {
            if (!band.empty()) {
                bands.push_back(band);
            }
            band = {left, y, right - left, 1};
        }
        band_bottom = y;
    }
    if (!band.empty()) {
        bands.push_back(band);
    }
    return bands;
}
