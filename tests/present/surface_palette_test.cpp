/*
 * Checks how a surface palette is put together from a page's colours and an overlay's, and when
 * its colours are handed out again. The first test merges one page palette with overlays of
 * different sizes and looks at entries on both sides of each boundary. The second keeps a single
 * SurfaceColours through a run of updates, so what it expects at each step depends on the calls
 * before it.
 */
#include "present/surface_palette.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ListedColours : public Overlay {
  public:
    explicit ListedColours(std::vector<uint32_t> colours) : colours_(std::move(colours)) {}
    // The span points into this object's vector, so it is good only while the overlay lives.
    std::span<const uint32_t> colours() const override { return colours_; }
    void draw(const IndexedFrame&) const override {}

  private:
    std::vector<uint32_t> colours_;
};

Palette numbered_palette() {
    Palette palette{};
    for (size_t entry = 0; entry < palette.size(); ++entry) {
        // Repeats the index in all three colour bytes: entry 17 is 0xFF111111, so an entry that
        // was replaced can't pass for the page's own.
        palette[entry] = 0xFF000000 | static_cast<uint32_t>(entry * 0x010101);
    }
    return palette;
}

TEST(SurfacePalette, OwnEntriesSitAboveThePagesSixteenColours) {
    const Palette page = numbered_palette();
    const ListedColours two({0xAAAAAA, 0x120000AA});  // the top byte is not a colour
    // 300 colours are more than the 239 entries from 17 to 255, so the surplus has to be dropped.
    const ListedColours too_many(std::vector<uint32_t>(300, 0x00FF00));
    struct Case {
        const char* what;
        const Overlay* overlay;
        std::vector<std::pair<int, uint32_t>> entries;
    };
    const Case cases[] = {
        {"no overlay",
         nullptr,
         {{0, page[0]}, {15, page[15]}, {16, 0xFF000000}, {17, page[17]}, {255, page[255]}}},
        {"two colours",
         &two,
         {{15, page[15]}, {16, 0xFF000000}, {17, 0xFFAAAAAA}, {18, 0xFF0000AA}, {19, page[19]}}},
        {"more colours than entries",
         &too_many,
         {{16, 0xFF000000}, {17, 0xFF00FF00}, {255, 0xFF00FF00}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Palette entries = with_own_entries(page, c.overlay);
        for (auto [entry, colour] : c.entries) {
            EXPECT_EQ(entries[static_cast<size_t>(entry)], colour) << entry;
        }
    }
    EXPECT_EQ(overlay_entry(0), kFirstOverlayEntry);
    EXPECT_EQ(overlay_entry(kMaxOverlayColours - 1), 255);
}

TEST(SurfacePalette, ColoursAreGivenOnlyWhenTheyChange) {
    SurfaceColours colours;
    Palette entries = numbered_palette();
    std::optional<SurfaceColours::Colours> given = colours.update(entries);
    ASSERT_TRUE(given);
    EXPECT_EQ((*given)[255], 0xFFFFFFu) << "0x00RRGGBB";
    EXPECT_FALSE(colours.update(entries));
    entries[3] = 0x00030303;  // another top byte, the same colour
    EXPECT_FALSE(colours.update(entries));
    entries[3] = 0xFF112233;
    given = colours.update(entries);
    ASSERT_TRUE(given);
    EXPECT_EQ((*given)[3], 0x112233u);
    // The entries are unchanged here, so only the forgotten state makes the next update give them
    // again.
    colours.forget();
    EXPECT_TRUE(colours.update(entries)) << "a new surface";
}

}  // namespace
