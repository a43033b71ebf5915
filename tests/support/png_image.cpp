/*
 * Compares a screen page with a stored picture. The page is turned into plain RGB and set against
 * a PNG read through libpng; a mismatch leaves pictures behind for a person to look at, while
 * update mode writes the page as the new reference. libpng reports errors by a long jump, so the
 * reader and the writer each set a jump point, free their structures there and return false.
 */
#include "support/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Closes the file on every return path; unique_ptr does not call it for a null pointer, so a
// failed fopen needs no care here.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string data_path(const std::string& name) {
    return std::string(BOXING_TEST_DATA_DIR) + "/" + name + ".png";
}

std::string output_path(const std::string& name) {
    // Does nothing when the folder is already there.
    std::filesystem::create_directories(BOXING_TEST_OUTPUT_DIR);
    return std::string(BOXING_TEST_OUTPUT_DIR) + "/" + name;
}

bool updating_references() {
    const char* value = std::getenv("BOXING_UPDATE_REFERENCES");
    // Only the exact value "1" switches to writing; "0" or "true" still compares.
    return value != nullptr && std::string(value) == "1";
}

// Both pictures must have the same size, since one offset is used for both; matches_reference
// checks this first. A pixel counts once in `differing`, however many of its channels differ.
RgbImage difference_image(const RgbImage& expected, const RgbImage& actual, int& differing) {
    RgbImage diff = expected;
    differing = 0;
    for (size_t i = 0; i + 2 < diff.rgb.size(); i += 3) {
        const bool same = expected.rgb[i] == actual.rgb[i] &&
                          expected.rgb[i + 1] == actual.rgb[i + 1] &&
                          expected.rgb[i + 2] == actual.rgb[i + 2];
        for (size_t k = 0; k < 3; ++k) {
            // An unchanged channel of 200 becomes 50, which keeps the white of changed pixels easy
            // to see.
            diff.rgb[i + k] = same ? static_cast<uint8_t>(expected.rgb[i + k] / 4) : 255;
        }
        differing += same ? 0 : 1;
    }
    return diff;
}

}  // namespace

RgbImage page_image(const ScreenPage& page) {
    RgbImage image;
    image.width = page.width;
    image.height = page.height;
    image.rgb.reserve(static_cast<size_t>(page.width) * page.height * 3);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            // The masked pixel picks the palette entry, which holds red in bits 16 to 23, green in
            // 8 to 15 and blue in 0 to 7: 0xFF8000 gives the bytes 255, 128, 0.
            const uint32_t colour = page.palette[page.pixel(x, y) & page.colour_mask];
            image.rgb.push_back(static_cast<uint8_t>(colour >> 16));
            image.rgb.push_back(static_cast<uint8_t>(colour >> 8));
            image.rgb.push_back(static_cast<uint8_t>(colour));
        }
    }
    return image;
}

bool write_png(const std::string& path, const RgbImage& image) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Also true when `png` itself could not be made; the destroy call accepts a null structure.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Must come before the libpng calls below: an error in one of them returns here with a nonzero
    // value. Without a jump point libpng would abort the test program.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        // Rows lie one after another without padding, so row y starts at y * width * 3. The cast
        // makes the product size_t before it can overflow an int.
        png_write_row(png, image.rgb.data() + static_cast<size_t>(y) * image.width * 3);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool read_png(const std::string& path, RgbImage& image) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Filled here and moved to `image` only at the very end, so a failed read leaves the caller's
    // picture as it was.
    RgbImage result;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // Whatever the file holds, read it as 8-bit RGB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    // Brings `info` up to date with the conversions asked for above; the row size read below would
    // otherwise describe the file's own format.
    png_read_update_info(png, info);
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    // A converted row must be three bytes a pixel, 1920 for a width of 640, because png_read_row
    // fills rows of the buffer sized on that basis.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(result.width) * 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    result.rgb.resize(static_cast<size_t>(result.width) * result.height * 3);
    for (int y = 0; y < result.height; ++y) {
        png_read_row(png, result.rgb.data() + static_cast<size_t>(y) * result.width * 3, nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    image = std::move(result);
    return true;
}

::testing::AssertionResult matches_reference(const ScreenPage& page, const std::string& name) {
    const RgbImage actual = page_image(page);
    const std::string reference = data_path(name);
    // Comes before any reading, so a reference that does not exist yet can be created. The test
    // passes on this path without a comparison.
    if (updating_references()) {
        if (!write_png(reference, actual)) {
            return ::testing::AssertionFailure() << "cannot write " << reference;
        }
        return ::testing::AssertionSuccess() << "wrote " << reference;
    }
    RgbImage expected;
    // A missing reference and an unreadable one both end here, and the test fails with the page
    // kept for inspection.
    if (!read_png(reference, expected)) {
        const std::string written = output_path(name + ".actual.png");
        write_png(written, actual);
        return ::testing::AssertionFailure()
               << "no reference " << reference << "; the page is in " << written
               << " (BOXING_UPDATE_REFERENCES=1 writes references)";
    }
    if (expected == actual) {
        return ::testing::AssertionSuccess();
    }
    const std::string actual_path = output_path(name + ".actual.png");
    const std::string diff_path = output_path(name + ".diff.png");
    write_png(actual_path, actual);
    // Pictures of different sizes have no matching pixels to mark, so only the actual one is
    // written.
    if (expected.width != actual.width || expected.height != actual.height) {
        return ::testing::AssertionFailure()
               << name << ": size " << actual.width << "x" << actual.height << " against "
               << expected.width << "x" << expected.height << "; actual in " << actual_path;
    }
    int differing = 0;
    // difference_image sets `differing` as it works, so this has to run before the message below
    // is built.
    write_png(diff_path, difference_image(expected, actual, differing));
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ; see "
                                         << actual_path << " and " << diff_path;
}
