/*
 * Round-trips data through deflate_fixed and zlib's inflate, so an independent decoder judges the
 * stream. Small builders make the inputs, and each is compressed with the row length that the
 * encoder takes beside the data. A second test bounds the compressed size of a picture-like input.
 */
#include "present/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// zlib's own inflater on a raw deflate stream.
std::vector<uint8_t> inflate_raw(const std::vector<uint8_t>& deflated, size_t size) {
    // One byte more than expected: a stream that yields an extra byte then comes back longer and
    // fails the comparison. It also keeps the buffer non-empty when size is 0.
    std::vector<uint8_t> out(size + 1);
    z_stream stream{};
    // Negative window bits select a raw stream without zlib header or trailer; 15 gives a window
    // of 32768 bytes, between the 30000 and 40000 byte rows tested below.
    if (inflateInit2(&stream, -15) != Z_OK) {
        return {};
    }
    stream.next_in = const_cast<Bytef*>(deflated.data());
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::vector<uint8_t>{};
}

std::vector<uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Rows of a picture: mostly black, a band that repeats row after row, and
// bytes of every value.
std::vector<uint8_t> picture_rows(size_t rows, size_t length) {
    std::vector<uint8_t> data;
    for (size_t row = 0; row < rows; ++row) {
        for (size_t x = 0; x < length; ++x) {
            // The cast wraps modulo 256: row 7, x 0 gives 259, stored as 3.
            data.push_back(x < 10 ? static_cast<uint8_t>(row * 37 + x * 11) : x < 40 ? 0x11 : 0);
        }
    }
    return data;
}

TEST(Deflate, InflatesToTheSameBytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        size_t row_length;
    };
    std::vector<uint8_t> every_byte;
    for (int value = 0; value < 256; ++value) {
        every_byte.push_back(static_cast<uint8_t>(value));
    }
    const Case cases[] = {
        {"nothing", {}, 4},
        {"one byte", bytes("a"), 4},
        {"too short to match", bytes("aab"), 4},
        {"a run of three", bytes("aaaa"), 4},
        {"runs of every length", std::vector<uint8_t>(300 * 301 / 2, 7), 9},
        {"every byte value", every_byte, 16},
        {"rows matched against the row above", picture_rows(50, 321), 321},
        {"the longest distance", picture_rows(4, 30000), 30000},
        {"a row longer than the window", picture_rows(3, 40000), 40000},
    };
    for (const Case& test : cases) {
        const std::vector<uint8_t> deflated = deflate_fixed(test.data, test.row_length);
        EXPECT_EQ(inflate_raw(deflated, test.data.size()), test.data) << test.name;
    }
}

TEST(Deflate, ShrinksAScreenOfFewColours) {
    const std::vector<uint8_t> rows = picture_rows(480, 321);
    // 480 * 321 is 154080 bytes, so the result must stay below 7704.
    EXPECT_LT(deflate_fixed(rows, 321).size(), rows.size() / 20);
}

}  // namespace
