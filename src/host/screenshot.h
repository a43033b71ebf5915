#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"

// A copy of an indexed display page: its pixels as colour indexes and the
// palette entries they use (0xFFRRGGBB).
struct PageImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indexes;
    std::vector<uint32_t> palette;
};

// The display page as it is now, copied under the page lock; nothing while
// the page is a text page (or not made yet).
std::optional<PageImage> copy_display_page(Screen& screen);

// "boxing-YYYYMMDD-HHMMSS.png" for a local time, with "-2", "-3" ... before
// the ".png" for the later tries (try_number 1 has none).
std::string screenshot_name(const std::tm& local_time, int try_number);

// Writes image as a paletted PNG into folder (made when missing) under the
// first free screenshot name for now; never replaces a file. The path, or
// the error as strerror words.
struct SavedScreenshot {
    std::string path;
    std::string error;
};
SavedScreenshot save_screenshot(const PageImage& image, const std::string& folder, std::time_t now);

// Print Screen: copies the display page and writes it outside the page lock,
// so that the program thread never waits for the file. The line for
// standard error: the saved path, or why nothing was saved.
std::string take_screenshot(Screen& screen, const std::string& folder, std::time_t now);
