/*
 * Checks copy_changed_rows, which compares a page with an older copy, returns the changed areas as
 * rectangles and brings the copy up to date. Each case alters a fresh page and expects its bands.
 * A second call then has to find nothing.
 */
#include "present/page_changes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The copy is initialised from the page, so the page must stay declared first. Both start filled
// with 1, and the cases draw other values so that each put is a real change.
struct Pages {
    std::vector<uint8_t> page = std::vector<uint8_t>(kWidth * kHeight, 1);
    std::vector<uint8_t> copy = page;

    void put(int x, int y, uint8_t colour) { page[static_cast<size_t>(y) * kWidth + x] = colour; }
    std::vector<ExclusiveRect> changes() {
        return copy_changed_rows(page.data(), copy.data(), kWidth, kHeight);
    }
};

TEST(CopyChangedRows, FindsTheChangesAsBands) {
    struct Case {
        const char* what;
        void (*change)(Pages&);
        std::vector<ExclusiveRect> bands;
    };
    const Case cases[] = {
        {"nothing", [](Pages&) {}, {}},
        {"one pixel", [](Pages& p) { p.put(37, 20, 9); }, {{37, 20, 1, 1}}},
        {"first and last pixel of a row",
         [](Pages& p) {
             p.put(0, 5, 2);
             p.put(kWidth - 1, 5, 2);
         },
         {{0, 5, kWidth, 1}}},
        {"one row in part",
         [](Pages& p) {
             for (int x = 10; x < 30; ++x) {
                 p.put(x, 47, 3);
             }
         },
         {{10, 47, 20, 1}}},
        {"two rows close together: one band",
         [](Pages& p) {
             // Rows kBandGap apart still join, and the band spans both columns: 3 to 50 is 48
             // wide. One row further apart, in the next case, they split.
             p.put(3, 10, 4);
             p.put(50, 10 + kBandGap, 4);
         },
         {{3, 10, 48, kBandGap + 1}}},
        {"two rows far apart: two bands",
         [](Pages& p) {
             p.put(3, 0, 4);
             p.put(50, kBandGap + 1, 4);
         },
         {{3, 0, 1, 1}, {50, kBandGap + 1, 1, 1}}},
        {"the whole page",
         [](Pages& p) {
             for (int y = 0; y < kHeight; ++y) {
                 for (int x = 0; x < kWidth; ++x) {
                     p.put(x, y, 7);
                 }
             }
         },
         {{0, 0, kWidth, kHeight}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pages pages;
        c.change(pages);
        EXPECT_EQ(pages.changes(), c.bands);
        EXPECT_EQ(pages.copy, pages.page) << "the copy follows the page";
        EXPECT_TRUE(pages.changes().empty()) << "and then nothing has changed";
    }
}

}  // namespace
