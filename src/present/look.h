#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "present/display_layout.h"
#include "present/pixel_frame.h"

// How the page looks in the window: square blocks of its pixels, or the
// picture of an old monitor.
enum class Look {
    kSharp,
    // Scanlines between the page's rows once each row is at least two
    // surface rows high, and a phosphor mask of red, green and blue stripes
    // once it is three.
    kCrt,
};

// "sharp" and "crt", as the settings file and the command line write them.
std::string_view look_name(Look look);
std::optional<Look> look_named(std::string_view name);

// The CRT look over a picture at one placement: each surface pixel's colour
// channels scaled by a level that depends on where the pixel lies in its
// page pixel's block (its row, for the scanlines) and on its column (for the
// mask). Levels are out of kFullLevel. On a white page the picture keeps at
// least 80 % of the sharp look's brightness.
class CrtPattern {
  public:
    static constexpr int kFullLevel = 256;
    // The row that ends each page row is a scanline at this level.
    static constexpr int kScanlineLevel = 179;  // 70 %
    // Each column lets its own channel through whole and the others at this
    // level: red, green, blue, red ...
    static constexpr int kMaskLevel = 225;  // 88 %

    CrtPattern(const Placement& placement, Size page);

    bool made_for(const Placement& placement, Size page) const {
        return placement == placement_ && page == page_;
    }
    // Nothing to do at this placement (factor 1).
    bool is_plain() const { return plain_; }

    // Applies the levels to the rectangles of a frame in the Palette's
    // layout, each pixel once, just after the sharp picture is drawn there.
    // Only the picture's part of each rectangle changes.
    void apply(const Frame& frame, const std::vector<ExclusiveRect>& rects) const;

  private:
    enum RowKind : uint8_t { kLit, kScanline };
    void apply_row(uint32_t* row, int left, int right, RowKind kind) const;

    Placement placement_;
    Size page_;
    bool plain_ = true;
    bool masked_ = false;
    // The kind of each surface row of the picture, from its top.
    std::vector<RowKind> row_kinds_;
    // For each row kind, the level of each byte of a surface row from the
    // picture's left edge, in the pixels' memory order: one multiply a byte.
    std::array<std::vector<uint16_t>, 2> byte_levels_;
};
