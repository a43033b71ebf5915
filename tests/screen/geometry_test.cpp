#include "screen/geometry.h"

#include <gtest/gtest.h>

namespace {

// Both kinds of rectangle on the same pixels, 2..4 across and 3..4 down:
// the inclusive one names its last pixels, the exclusive one the first ones
// past it.
TEST(RectangleEdges, SayWhichPixelsAreInside) {
    const InclusiveRect inclusive{2, 3, 4, 4};
    const ExclusiveRect exclusive{2, 3, 3, 2};
    struct Case {
        int x;
        int y;
        bool inside;
    };
    const Case cases[] = {
        {2, 3, true},  {4, 4, true},  {4, 3, true},  {2, 4, true},   // corners
        {1, 3, false}, {5, 3, false}, {2, 2, false}, {2, 5, false},  // just outside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inclusive.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(exclusive.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
}

TEST(RectangleEdges, EmptyWhenNothingIsInside) {
    EXPECT_FALSE((InclusiveRect{5, 5, 5, 5}.empty()));  // one pixel
    EXPECT_TRUE((InclusiveRect{5, 5, 4, 5}.empty()));
    EXPECT_TRUE(InclusiveRect{}.empty());
    EXPECT_FALSE((ExclusiveRect{5, 5, 1, 1}.empty()));  // one pixel
    EXPECT_TRUE((ExclusiveRect{5, 5, 0, 1}.empty()));
    EXPECT_TRUE(ExclusiveRect{}.empty());
}

TEST(RectangleEdges, InclusiveIntersectionKeepsSharedEdges) {
    const InclusiveRect a{0, 0, 10, 10};
    const InclusiveRect touching = a.intersected({10, 10, 20, 20});
    EXPECT_FALSE(touching.empty());
    EXPECT_TRUE(touching.contains(10, 10));
    EXPECT_TRUE(a.intersected({11, 0, 20, 10}).empty());
}

}  // namespace
