/*
 * Checks how screen modes build pages, how pages are copied, cleared, read and freed, and how the
 * page lock keeps a second thread out of a change. The fixture starts each test on the page of
 * mode 0, and most graphics tests then switch to mode 12. Refused calls report through a shared
 * ErrorState, whose code stays pending until it is cleared and makes set_screen_mode do nothing
 * meanwhile, so tests clear it between refusals. The last tests run a reader thread against a
 * writer that takes the lock twice.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

// The declaration order matters: errors is built from flags, and screen from both.
struct ScreenFixture : ::testing::Test {
    ConsoleFlags flags;
    ErrorState errors{flags};
    Screen screen{errors, flags};

    void SetUp() override { screen.set_screen_mode(0, 0, 0, 0, 1); }
};

TEST_F(ScreenFixture, StartUpPageIsAnEightyByTwentyFiveTextPage) {
    ScreenPage& page = screen.active();
    EXPECT_EQ(page.mode, 0);
    EXPECT_EQ(page.text_only, 1);
    EXPECT_EQ(page.width, 80);
    EXPECT_EQ(page.height, 25);
    // The page starts with the bytes 32, a space, and 7, so a blank text page is not filled with
    // zeros.
    EXPECT_EQ(page.pixels[0], 32);
    EXPECT_EQ(page.pixels[1], 7);
}

// The text grid follows from the pixels: 640 / 80 gives cells 8 wide and 480 / 30 gives cells 16
// high. The cursor starts at row 1, and the graphics cursor at the centre, 640 / 2 and 480 / 2.
TEST_F(ScreenFixture, ModeTwelveGivesTheGamePage) {
    screen.set_screen_mode(12, 0, 0, 0, 1);
    ScreenPage& page = screen.active();
    EXPECT_EQ(&page, screen.display());
    EXPECT_EQ(&page, &screen.source());
    EXPECT_EQ(page.width, 640);
    EXPECT_EQ(page.height, 480);
    EXPECT_EQ(page.text_columns(), 80);
    EXPECT_EQ(page.text_rows(), 30);
    EXPECT_EQ(page.view_bottom_row, 29);
    EXPECT_EQ(page.foreground, 15u);
    EXPECT_EQ(page.background, 0u);
    EXPECT_EQ(page.colour_mask, 15u);
    EXPECT_EQ(page.cursor_row, 1);
    EXPECT_EQ(page.cursor_column, 1);
    EXPECT_FLOAT_EQ(page.graphics_x, 320.0f);
    EXPECT_FLOAT_EQ(page.graphics_y, 240.0f);
    EXPECT_EQ(page.flags, 7u);
    EXPECT_EQ(page.palette[6], 0xFFAA5500u);
    EXPECT_EQ(page.palette[16], 0u);
    EXPECT_EQ(page.pixels.size(), 640u * 480u);
    // ASSERT stops at the first wrong pixel; EXPECT could report up to 307200 of them.
    for (uint8_t pixel : page.pixels) {
        ASSERT_EQ(pixel, 0);
    }
    EXPECT_TRUE(screen.pages_rebuilt.load());
    EXPECT_FALSE(errors.pending());
}

TEST_F(ScreenFixture, SettingTheSameModeAgainChangesNothing) {
    screen.set_screen_mode(12, 0, 0, 0, 1);
    ScreenPage* before = &screen.active();
    before->put(5, 5, 9);
    before->cursor_row = 7;
    before->graphics_x = 12;
    // The first mode change set this, so it is cleared to show that the second one rebuilds
    // nothing.
    screen.pages_rebuilt = false;
    screen.set_screen_mode(12, 0, 0, 0, 1);
    EXPECT_EQ(&screen.active(), before);
    EXPECT_EQ(before->pixel(5, 5), 9);
    EXPECT_EQ(before->cursor_row, 7);
    EXPECT_FLOAT_EQ(before->graphics_x, 12);
    EXPECT_FALSE(screen.pages_rebuilt.load());
}

TEST_F(ScreenFixture, ModesWithoutPagesRaiseIllegalFunctionCallAndKeepThePage) {
    screen.set_screen_mode(12, 0, 0, 0, 1);
    ScreenPage* before = &screen.active();
    for (int mode : {3, 4, 5, 6, 14}) {
        screen.set_screen_mode(mode, 0, 0, 0, 1);
        EXPECT_EQ(errors.code(), 5) << mode;
        EXPECT_EQ(&screen.active(), before);
        // Without this the error would stay pending, and the next round would find the old code 5
        // whatever its call did.
        errors.clear();
    }
}

TEST_F(ScreenFixture, ColoursArMaskedToThePageDepth) {
    screen.set_screen_mode(12, 0, 0, 0, 1);
    // Colour mask 15 keeps the low four bits: 0x1C & 0x0F is 0x0C.
    screen.active().put(0, 0, 0x1C);
    EXPECT_EQ(screen.active().pixel(0, 0), 0x0C);
}

TEST_F(ScreenFixture, ClearingFillsTheBackgroundAndCentresTheGraphicsCursor) {
    screen.set_screen_mode(12, 0, 0, 0, 1);
    ScreenPage& page = screen.active();
    // A background other than 0 tells a filled page from a new one, and the last pixel shows that
    // the fill reaches the end.
    page.background = 3;
    page.cursor_row = 9;
    page.cursor_column = 9;
    page.graphics_x = 1;
    clear_page(page);
    EXPECT_EQ(page.pixel(639, 479), 3);
    EXPECT_EQ(page.cursor_row, 1);
    EXPECT_EQ(page.cursor_column, 1);
    EXPECT_FLOAT_EQ(page.graphics_x, 320);
    EXPECT_FLOAT_EQ(page.graphics_y, 240);
}

TEST_F(ScreenFixture, DuplicatedPagesCopyBackAndAreFreed) {
    screen.set_screen_mode(12, 0, 0, 0, 1);
    screen.active().put(1, 2, 4);
    int copy = screen.duplicate_page();
    // Handles of duplicated pages are negative. copy_page and free_page take the handle itself,
    // while page takes the positive index, hence -copy below.
    ASSERT_LT(copy, 0);
    EXPECT_EQ(screen.page(-copy)->pixel(1, 2), 4);
    EXPECT_EQ(screen.page(-copy)->flags & 2u, 0u);
    // Wiped on the active page, so that the 4 found after the copy can only have come from the
    // duplicate.
    screen.active().put(1, 2, 0);
    screen.copy_page(copy, 0);
    EXPECT_EQ(screen.active().pixel(1, 2), 4);
    screen.free_page(copy);
    EXPECT_EQ(screen.page(-copy), nullptr);
    EXPECT_FALSE(errors.pending());
}

TEST_F(ScreenFixture, CopyBetweenPagesOfDifferentShapeIsRefused) {
    int text_copy = screen.duplicate_page();
    screen.set_screen_mode(12, 0, 0, 0, 1);
    screen.copy_page(text_copy, 0);
    EXPECT_EQ(errors.code(), 5);
    // Cleared so that the second code 5 has to come from the unknown handle.
    errors.clear();
    screen.copy_page(-999, 0);
    EXPECT_EQ(errors.code(), 5);
}

TEST_F(ScreenFixture, FreeingAScreenPageIsRefused) {
    screen.set_screen_mode(12, 0, 0, 0, 1);
    // Negated to give the form of handle that free_page accepts for duplicates.
    screen.free_page(-screen.active_handle());
    EXPECT_EQ(errors.code(), 5);
    EXPECT_NE(screen.display(), nullptr);
}

TEST_F(ScreenFixture, ReadPixelReadsTheSourcePageMasked) {
    screen.set_screen_mode(12, 0, 0, 0, 1);
    // Writes through the reference and so past the mask in put; read_pixel must mask for itself:
    // 0xFA & 0x0F is 0x0A.
    screen.active().pixel(3, 4) = 0xFA;
    EXPECT_EQ(screen.read_pixel(3, 4), 0x0Au);
    // Both coordinates lie outside the 640 by 480 page, and reading there gives 0.
    EXPECT_EQ(screen.read_pixel(-1, 700), 0u);
}

TEST_F(ScreenFixture, OperationsDoNothingWhileAnErrorIsPending) {
    errors.raise(6);
    screen.set_screen_mode(12, 0, 0, 0, 1);
    EXPECT_EQ(screen.active().mode, 0);
}

}  // namespace

namespace {

// The page lock nests on the thread that holds it, and the host thread that
// reads the pages gets it only once every taking is given back.
TEST_F(ScreenFixture, ThePageLockNestsAndKeepsOutTheReaderUntilTheLastRelease) {
    std::atomic<bool> reader_in{false};
    // Optional, because the thread starts inside the locked scope but has to be joined outside it.
    std::optional<std::thread> reader;
    {
        auto outer = screen.lock();
        {
            auto inner = screen.lock();
            reader.emplace([&] {
                auto guard = screen.lock_to_read();
                reader_in = true;
            });
            // Gives the reader time to reach the lock. A slow start cannot make the check below
            // fail wrongly.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_FALSE(reader_in);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(reader_in) << "the outer taking still holds the pages";
    }
    // Joining while the outer guard was held would hang, since the reader waits for that guard.
    reader->join();
    EXPECT_TRUE(reader_in);
}

// Every taking to write counts, nested ones too; readings count nothing.
TEST_F(ScreenFixture, WritesCountEveryTakingToWriteAndNoReading) {
    // A starting value is needed because earlier calls, such as those in SetUp, may have counted
    // already.
    const uint64_t before = screen.writes();
    {
        auto outer = screen.lock();
        auto inner = screen.lock();
    }
    { auto reading = screen.lock_to_read(); }
    std::thread host([&] { auto reading = screen.lock_to_read(); });
    host.join();
    EXPECT_EQ(screen.writes(), before + 2);
}

// Drawing (nested takings) and the host's reads at once: the reader never
// sees a change half done. Under ThreadSanitizer this also shows that every
// access is ordered by the lock.
TEST_F(ScreenFixture, AReaderNeverSeesANestedChangeHalfDone) {
    ScreenPage& page = screen.active();
    page.pixels[0] = page.pixels[1] = 0;
    std::atomic<bool> done{false};
    // Needs no atomic: only the host thread writes it, and it is read after the join.
    int torn = 0;
    std::thread host([&] {
        while (!done) {
            auto guard = screen.lock_to_read();
            torn += page.pixels[0] != page.pixels[1];
        }
    });
    for (int i = 0; i < 20000; ++i) {
        auto outer = screen.lock();
        // The cast wraps at 256, which does no harm because both bytes get the same value. Between
        // the two writes they differ, for example 5 and 4, and the nested taking must not let the
        // reader in there.
        page.pixels[0] = static_cast<uint8_t>(i);
        auto inner = screen.lock();
        page.pixels[1] = static_cast<uint8_t>(i);
    }
    done = true;
    host.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
