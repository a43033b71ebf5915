// The looks of the picture, and the CRT look's levels over a placement.
#include "present/look.h"

#include <algorithm>
#include <bit>

namespace {

constexpr std::array<std::string_view, 2> kLookNames = {"sharp", "crt"};

// Where a channel of a 0x..RRGGBB pixel lies among its four bytes in memory.
constexpr int byte_of_channel(int shift) {
    return std::endian::native == std::endian::little ? shift / 8 : 3 - shift / 8;
}

constexpr int kRedShift = 16;
constexpr int kGreenShift = 8;
constexpr int kBlueShift = 0;
constexpr int kTopShift = 24;

uint8_t scaled(uint8_t byte, uint16_t level) {
    return static_cast<uint8_t>((byte * level + CrtPattern::kFullLevel / 2) >> 8);
}

// Byte by byte, the pointers apart and in blocks of a fixed size, so that
// the compiler does a block at once.
void scale_bytes(uint8_t* __restrict bytes, const uint16_t* __restrict levels, size_t count) {
    constexpr size_t kBlock = 32;
    size_t at = 0;
    for (; at + kBlock <= count; at += kBlock) {
        for (size_t k = 0; k < kBlock; ++k) {
            bytes[at + k] = scaled(bytes[at + k], levels[at + k]);
        }
    }
    for (; at < count; ++at) {
        bytes[at] = scaled(bytes[at], levels[at]);
    }
}

}  // namespace

std::string_view look_name(Look look) {
    return kLookNames[static_cast<size_t>(look)];
}

std::optional<Look> look_named(std::string_view name) {
    for (size_t index = 0; index < kLookNames.size(); ++index) {
        if (kLookNames[index] == name) {
            return static_cast<Look>(index);
        }
    }
    return std::nullopt;
}

CrtPattern::CrtPattern(const Placement& placement, Size page) : placement_(placement), page_(page) {
    const ExclusiveRect& picture = placement.picture;
    if (page.empty() || picture.empty()) {
        return;
    }
    // Scanlines: the last third of each page row's surface rows (at least
    // one), once a page row is two surface rows high.
    row_kinds_.assign(static_cast<size_t>(picture.height), kLit);
    bool scanlines = false;
    for (int row = 0; row < page.height; ++row) {
        const int top = first_surface_pixel(row, 0, picture.height, page.height);
        const int bottom = first_surface_pixel(row + 1, 0, picture.height, page.height);
        const int height = bottom - top;
        if (height < 2) {
            continue;
        }
        scanlines = true;
        for (int y = bottom - std::max(1, height / 3); y < bottom; ++y) {
            row_kinds_[static_cast<size_t>(y)] = kScanline;
        }
    }
    // The mask, once a page pixel is three surface pixels across and down.
    masked_ = std::min(picture.width / page.width, picture.height / page.height) >= 3;
    plain_ = !scanlines && !masked_;
    if (plain_) {
        return;
    }
    constexpr std::array<int, 3> kStripes = {kRedShift, kGreenShift, kBlueShift};
    for (RowKind kind : {kLit, kScanline}) {
        std::vector<uint16_t>& levels = byte_levels_[kind];
        levels.assign(static_cast<size_t>(picture.width) * 4, kFullLevel);
        const int row_level = kind == kScanline ? kScanlineLevel : kFullLevel;
        for (int x = 0; x < picture.width; ++x) {
            uint16_t* pixel = levels.data() + static_cast<size_t>(x) * 4;
            for (int shift : {kRedShift, kGreenShift, kBlueShift}) {
                const bool dimmed = masked_ && shift != kStripes[static_cast<size_t>(x % 3)];
                const int level = dimmed ? kMaskLevel * row_level / kFullLevel : row_level;
                pixel[byte_of_channel(shift)] = static_cast<uint16_t>(level);
            }
            pixel[byte_of_channel(kTopShift)] = kFullLevel;
        }
    }
}

void CrtPattern::apply(const Frame& frame, const std::vector<ExclusiveRect>& rects) const {
    if (plain_) {
        return;
    }
    const ExclusiveRect& picture = placement_.picture;
    for (const ExclusiveRect& rect : rects) {
        const int left = std::max({rect.x, picture.x, 0});
        const int right = std::min({rect.x + rect.width, picture.x + picture.width, frame.width});
        const int top = std::max({rect.y, picture.y, 0});
        const int bottom =
            std::min({rect.y + rect.height, picture.y + picture.height, frame.height});
        if (left >= right) {
            continue;
        }
        for (int y = top; y < bottom; ++y) {
            const RowKind kind = row_kinds_[static_cast<size_t>(y - picture.y)];
            if (kind == kLit && !masked_) {
                continue;  // a lit row without the mask stays as it is
            }
            apply_row(frame.row(y), left, right, kind);
        }
    }
}

void CrtPattern::apply_row(uint32_t* row, int left, int right, RowKind kind) const {
    scale_bytes(reinterpret_cast<uint8_t*>(row + left),
                byte_levels_[kind].data() + static_cast<size_t>(left - placement_.picture.x) * 4,
                static_cast<size_t>(right - left) * 4);
}
