#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/page.h"

// An 8-bit RGB picture, row-major, three bytes a pixel.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    bool operator==(const RgbImage&) const = default;
};

// The page as the window shows it: each indexed pixel through the page's palette.
RgbImage page_image(const ScreenPage& page);

// PNG files through libpng; false (with nothing written or read) on failure.
bool write_png(const std::string& path, const RgbImage& image);
bool read_png(const std::string& path, RgbImage& image);

// Compares the page with the reference tests/data/<name>.png. On a mismatch
// the actual picture and a difference picture (changed pixels white on the
// reference darkened) go to the test output folder as <name>.actual.png and
// <name>.diff.png. With BOXING_UPDATE_REFERENCES=1 in the environment the
// reference is written from the page instead, for a person to look at and
// commit.
::testing::AssertionResult matches_reference(const ScreenPage& page, const std::string& name);
