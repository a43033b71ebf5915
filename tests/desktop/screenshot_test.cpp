/*
 * Checks that a screen page is saved as a PNG under a name made from the local time, and that each
 * failure comes back as a readable line. The tests set a screen mode, fix the time and save into a
 * temporary folder, then read the file back. take_screenshot is tested for the line it reports,
 * save_screenshot for the path it returns and screenshot_name for the name alone.
 */
#include "desktop/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/runtime_error.h"
#include "support/png_image.h"
#include "support/temporary_folder.h"

namespace {

// std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2. The -1
// leaves it to mktime to find out whether daylight saving time holds.
std::tm local_time(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return local;
}

// Going through local time makes the expected name end in 210509 in whatever time zone the test
// runs.
std::time_t fixed_time() {
    std::tm local = local_time(2026, 3, 7, 21, 5, 9);
    return std::mktime(&local);
}

// Members are built in the order they are declared, so flags must stay before errors, and both
// before screen, which is given the two. The mode is set once all three exist.
struct ModeScreen {
    explicit ModeScreen(int mode) { screen.set_screen_mode(mode, 0, 0, 0, 1); }
    ConsoleFlags flags;
    ErrorState errors{flags};
    Screen screen{errors, flags};
};

// Bands of every colour, and colour 6 changed, to show the page's own palette.
void paint_pattern(ScreenPage& page) {
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            // At (48, 0) this gives 48 / 8 + 0 = 6, and at (40, 16) it gives 5 + 1 = 6, so the
            // changed colour is found in many places.
            page.pixel(x, y) = static_cast<uint8_t>((x / 8 + y / 16) % 16);
        }
    }
    page.palette[6] = 0xFF123456;
}

// The string has count bytes even when the file is shorter or absent; the rest stays zero, so
// indexing below count is valid.
std::string file_bytes(const std::string& path, size_t count) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(count, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(count));
    return bytes;
}

TEST(Screenshot, SavesThePageInItsOwnColours) {
    ModeScreen mode12(12);
    ScreenPage& page = mode12.screen.active();
    paint_pattern(page);
    TemporaryFolder folder;
    // Two folder levels that do not exist yet: the save has to make both.
    const std::string shots = folder.file("Pictures/Boxing");

    const std::string line = take_screenshot(mode12.screen, shots, fixed_time());
    const std::string path = shots + "/boxing-20260307-210509.png";
    EXPECT_EQ(line, "boxing: screenshot saved to " + path);
    RgbImage saved;
    ASSERT_TRUE(read_png(path, saved));
    EXPECT_EQ(saved.width, 640);
    EXPECT_EQ(saved.height, 480);
    EXPECT_TRUE(saved == page_image(page));
    // A paletted PNG at 4 bits a pixel: the IHDR's bit depth and colour type.
    const std::string header = file_bytes(path, 26);
    // The PNG signature takes 8 bytes, the chunk's length and type 8, width and height 8 more,
    // which puts the depth at byte 24 and the colour type at 25.
    EXPECT_EQ(header[24], 4);
    EXPECT_EQ(header[25], 3);
}

TEST(Screenshot, NeverReplacesAFile) {
    ModeScreen mode12(12);
    TemporaryFolder folder;
    // The unnamed stream is closed at the end of the statement, so the name is taken on disk
    // before the first save.
    std::ofstream(folder.file("boxing-20260307-210509.png")) << "someone's file";
    const Result<std::string> second =
        save_screenshot(*copy_display_page(mode12.screen), folder.path(), fixed_time());
    const Result<std::string> third =
        save_screenshot(*copy_display_page(mode12.screen), folder.path(), fixed_time());
    // The time is the same for both saves, so only the number tells the names apart: 2 is tried
    // first, then 3.
    EXPECT_EQ(second.value(), folder.file("boxing-20260307-210509-2.png"));
    EXPECT_EQ(third.value(), folder.file("boxing-20260307-210509-3.png"));
    EXPECT_EQ(file_bytes(folder.file("boxing-20260307-210509.png"), 14), "someone's file");
}

TEST(Screenshot, ReportsWhyNothingWasSaved) {
    TemporaryFolder folder;
    // A plain file in the middle of the path stops the folder from being made, even for root, whom
    // permissions would not stop.
    std::ofstream(folder.file("file")) << "not a folder";
    ModeScreen mode12(12);
    EXPECT_EQ(take_screenshot(mode12.screen, folder.file("file/shots"), fixed_time()),
              "boxing: screenshot not saved: " + folder.file("file/shots") + ": Not a directory");
    EXPECT_EQ(take_screenshot(mode12.screen, "", fixed_time()),
              "boxing: screenshot not saved: no folder for screenshots (no home folder; see "
              "--screenshot-dir)");
    // The start-up text page holds no picture.
    ModeScreen text_page(0);
    EXPECT_EQ(take_screenshot(text_page.screen, folder.path(), fixed_time()),
              "boxing: screenshot not saved: the screen shows no picture yet");
}

TEST(Screenshot, NamesCarryTheTimeAndTheTry) {
    const std::tm local = local_time(2026, 12, 31, 23, 59, 58);
    // The first try carries no number; later ones add it without padding, as -2 and -12.
    EXPECT_EQ(screenshot_name(local, 1), "boxing-20261231-235958.png");
    EXPECT_EQ(screenshot_name(local, 2), "boxing-20261231-235958-2.png");
    EXPECT_EQ(screenshot_name(local, 12), "boxing-20261231-235958-12.png");
}

}  // namespace
