/*
 * Tests how a page is read into a shape and how a snapshot reports what changed between takes. A
 * snapshot keeps its own copy of the pixels and palette, and the caller passes a write count that
 * tells it when drawing has happened. Indexed pages are compared with the copy and give tight
 * rectangles, whereas a text page is reported whole.
 */
#include "present/page_snapshot.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A 16-colour page of 64 x 40 pixels, all colour 0.
ScreenPage small_page() {
    ScreenPage page;
    page.mode = 12;
    page.width = 64;
    page.height = 40;
    page.bits_per_pixel = 4;
    page.pixels.assign(64 * 40, 0);
    std::copy(kDefaultColours.begin(), kDefaultColours.end(), page.palette.begin());
    return page;
}

TEST(PageShape, ReadsKindAndSizeAndRefusesAPageWithoutItsStore) {
    ScreenPage page = small_page();
    std::optional<PageShape> shape = read_page_shape(page);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->kind, PageKind::kIndexed);
    EXPECT_EQ(shape->pixels(), (Size{64, 40}));
    EXPECT_TRUE(shape->sixteen_colours());

    page.mode = 0;  // text: 64 columns x 40 rows of two bytes
    page.pixels.assign(64 * 40 * 2, 0);
    shape = read_page_shape(page);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->kind, PageKind::kText);
    EXPECT_EQ(shape->pixels(), (Size{64 * 8, 40 * 16}));
    EXPECT_TRUE(shape->sixteen_colours());

    // One byte short of 64 * 40 cells of two bytes: a store too small for the stated size gives no
    // shape.
    page.pixels.resize(64 * 40 * 2 - 1);
    EXPECT_FALSE(read_page_shape(page));
    page.mode = 13;
    page.bits_per_pixel = 8;
    page.pixels.assign(64 * 40, 0);
    shape = read_page_shape(page);
    ASSERT_TRUE(shape);
    EXPECT_FALSE(shape->sixteen_colours());
}

// Each step changes the page (or not) and takes the changes: the first
// take, and every one after a new palette or layout, is the whole page.
TEST(PageSnapshot, TakesWhatChangedSinceTheLastTake) {
    ScreenPage page = small_page();
    PageSnapshot snapshot;
    uint64_t writes = 0;
    const ExclusiveRect whole{0, 0, 64, 40};
    // The steps run in order on one page, one snapshot and one write count, so each expectation
    // depends on the steps before it. The changes capture these by reference.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool full_wanted;
        bool full;
        std::vector<ExclusiveRect> rects;
        bool change_uncounted = false;
    };
    // Drawing is noticed through the count: a pixel put without raising it yields no rectangle and
    // leaves the copy old, and the next raise brings it out. Pixels at columns 3 and 10 of one row
    // give a width of 10 - 3 + 1 = 8.
    const Step steps[] = {
        {"the first take", [] {}, false, true, {whole}},
        {"nothing drawn", [] {}, false, false, {}},
        {"a drawing that changed nothing", [&] { ++writes; }, false, false, {}},
        {"two pixels on one row",
         [&] {
             page.put(3, 5, 9);
             page.put(10, 5, 2);
             ++writes;
         },
         false,
         false,
         {{3, 5, 8, 1}}},
        {"a pixel drawn but not counted yet", [&] { page.put(0, 0, 1); }, false, false, {}, true},
        {"counted now", [&] { ++writes; }, false, false, {{0, 0, 1, 1}}},
        {"a full take asked for", [] {}, true, true, {whole}},
        {"a colour of the mode", [&] { page.palette[15] = 0xFF102030; }, false, true, {whole}},
        {"an entry above the mode's colours",
         [&] { page.palette[16] = 0xFF102030; },
         false,
         false,
         {}},
        {"a new size",
         [&] {
             page.width = 32;
             page.pixels.assign(32 * 40, 0);
         },
         false,
         true,
         {{0, 0, 32, 40}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Read again at each step, since a step may have changed the page's size.
        std::optional<PageShape> shape = read_page_shape(page);
        ASSERT_TRUE(shape);
        PageChanges changes = snapshot.take(page, *shape, writes, step.full_wanted);
        EXPECT_EQ(changes.full, step.full);
        EXPECT_EQ(changes.rects, step.rects);
        // Pixel 0 serves as the probe, so a step that draws there without counting must set
        // change_uncounted.
        const bool drawing_uncounted = page.pixels[0] != snapshot.pixels()[0];
        EXPECT_EQ(drawing_uncounted, step.change_uncounted);
        if (!drawing_uncounted) {
            EXPECT_EQ(
                std::vector<uint8_t>(snapshot.pixels(), snapshot.pixels() + page.pixels.size()),
                page.pixels)
                << "the copy is the page";
        }
        EXPECT_EQ(snapshot.palette()[15], page.palette[15]);
    }
}

// Text and 32-bit pages find their changes as they are drawn: each take is
// the whole page, full only when the layout or the palette is new.
TEST(PageSnapshot, TextPagesComeWholeEachTime) {
    ScreenPage page = small_page();
    page.mode = 0;
    page.width = 4;
    page.height = 2;
    page.pixels.assign(4 * 2 * 2, 0);
    PageSnapshot snapshot;
    PageShape shape = *read_page_shape(page);
    EXPECT_TRUE(snapshot.take(page, shape, 1, false).full);
    page.pixels[0] = 'A';
    PageChanges changes = snapshot.take(page, shape, 2, false);
    EXPECT_FALSE(changes.full);
    // 4 x 2 cells of 8 x 16 pixels make 32 x 32: the rectangle is in pixels, while the store is in
    // cells.
    EXPECT_EQ(changes.rects, (std::vector<ExclusiveRect>{{0, 0, 32, 32}}));
    EXPECT_EQ(snapshot.pixels()[0], 'A');
    // The write count stays at 2, so the palette alone must cause the full take.
    page.palette[1] = 0xFF000001;
    EXPECT_TRUE(snapshot.take(page, shape, 2, false).full);
}

}  // namespace
