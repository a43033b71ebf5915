#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "host/failure.h"
#include "present/page_image.h"

// "boxing-YYYYMMDD-HHMMSS.png" for a local time, with "-2", "-3" ... before
// the ".png" for the later tries (try_number 1 has none).
std::string screenshot_name(const std::tm& local_time, int try_number);

// Writes image as a paletted PNG into folder (made when missing) under the
// first free screenshot name for now; never replaces a file. The path.
Result<std::string> save_screenshot(const PageImage& image, const std::string& folder,
                                    std::time_t now);

// Print Screen: copies the display page and writes it outside the page lock,
// so that the program thread never waits for the file. The line for
// standard error: the saved path, or why nothing was saved.
std::string take_screenshot(Screen& screen, const std::string& folder, std::time_t now);
