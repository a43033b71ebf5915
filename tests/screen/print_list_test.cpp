/*
 * Prints lists of strings, numbers and commas on a fresh page, then reads the characters back from
 * the pixels and checks the cursor. The items go out in order from the current cursor, a comma
 * moves on to the next print zone, and the line ends after the last item unless the caller asks to
 * stay on it.
 */
#include "screen/print_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "screen/text.h"
#include "text_fixture.h"

namespace {

TEST(PrintList, RoundBannerLayout) {
    TextScreen text;
    locate(text.screen, 13, 37, 0, 0, 0, kLocateRow | kLocateColumn);
    print(text.screen, {"ROUND", 1.0f, PrintItem::comma(), "FIGHT!"});
    // "ROUND" takes columns 37-41 and " 1 " takes 42-44. The comma then pads from 45 to the zone
    // at 57, which is 20 characters into the string.
    EXPECT_EQ(text_at(text.page(), 13, 37, 26), "ROUND 1             FIGHT!");
    EXPECT_EQ(text.page().cursor_row, 14);
    EXPECT_EQ(text.page().cursor_column, 1);
}

TEST(PrintList, NumbersGetASignPositionAndATrailingBlank) {
    EXPECT_EQ(PrintItem(12.0f).text(), " 12 ");
    EXPECT_EQ(PrintItem(-0.5f).text(), "-.5 ");
    EXPECT_FALSE(PrintItem(12.0f).is_comma());
    EXPECT_TRUE(PrintItem::comma().is_comma());

    TextScreen text;
    print(text.screen, {"POINTS LEFT-", 200.0f});
    // The twelve letters and " 200 " make 17 characters; the eighteenth cell was never printed and
    // reads as a blank.
    EXPECT_EQ(text_at(text.page(), 1, 1, 18), "POINTS LEFT- 200  ");
}

TEST(PrintList, StayOnLineOmitsTheLineEnd) {
    TextScreen text;
    print(text.screen, {"A", "B"}, PrintEnd::kStayOnLine);
    EXPECT_EQ(text.page().cursor_row, 1);
    EXPECT_EQ(text.page().cursor_column, 3);
    print(text.screen, {"C"});
    EXPECT_EQ(text_at(text.page(), 1, 1, 3), "ABC");
    EXPECT_EQ(text.page().cursor_row, 2);
    EXPECT_EQ(text.page().cursor_column, 1);
}

TEST(PrintList, TheEmptyPrintEndsTheLine) {
    TextScreen text;
    print(text.screen, {});
    EXPECT_EQ(text.page().cursor_row, 2);
    EXPECT_EQ(text.page().cursor_column, 1);
}

TEST(PrintList, AnItemThatDoesNotFitStartsTheNextLine) {
    TextScreen text;
    locate(text.screen, 3, 75, 0, 0, 0, kLocateRow | kLocateColumn);
    print(text.screen, {"FITS", "TOO LONG"});
    // "FITS" ends at column 78, leaving two cells, so the eight-character item moves to row 4
    // whole instead of being split.
    EXPECT_EQ(text_at(text.page(), 3, 75, 6), "FITS  ");
    EXPECT_EQ(text_at(text.page(), 4, 1, 8), "TOO LONG");
    EXPECT_EQ(text.page().cursor_row, 5);
}

TEST(PrintList, AFullLineEndsOnce) {
    TextScreen text;
    // The 80th character leaves the cursor held at the row's end, and the line end uses up that
    // pending wrap, giving row 2 and not row 3.
    print(text.screen, {std::string(80, '-')});
    EXPECT_EQ(text.page().cursor_row, 2);
    EXPECT_EQ(text.page().cursor_column, 1);
}

TEST(PrintList, SkipsEverythingWhileAnErrorIsPending) {
    TextScreen text;
    text.errors.raise(kIllegalFunctionCall);
    locate(text.screen, 1, 45, 0, 0, 0, kLocateRow | kLocateColumn);  // refused: pending
    // The refused locate left the cursor at column 1, so the column is set directly.
    text.page().cursor_column = 45;
    print(text.screen, {"A", PrintItem::comma(), 3.0f});
    EXPECT_EQ(text.page().cursor_row, 1);
    EXPECT_EQ(text.page().cursor_column, 45);
    EXPECT_EQ(std::count(text.page().pixels.begin(), text.page().pixels.end(), 0), 640 * 480);
}

}  // namespace
