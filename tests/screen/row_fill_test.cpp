#include "screen/row_fill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using FillRows = void (*)(uint8_t*, size_t, size_t, size_t, uint8_t);

struct RowFill {
    const char* name;
    FillRows fill;
};

// Every way of filling rows, each held to the bytes of one library memset a
// row: every width up to beyond the longest stored row, every start within
// two 32-byte bounds, a page width that is a multiple of 32 and two that are
// not, and the bytes around each row untouched.
void expect_rows_as_memset(const RowFill& way) {
    constexpr uint8_t kBefore = 0x5A;
    constexpr uint8_t kValue = 0xC3;
    constexpr size_t kRows = 3;
    for (size_t stride : {size_t{640}, size_t{333}, size_t{360}}) {
        std::vector<uint8_t> pixels(stride * (kRows + 2) + 64);
        std::vector<uint8_t> expected(pixels.size());
        for (size_t row_bytes = 1; row_bytes <= 300 && row_bytes + 64 <= stride; ++row_bytes) {
            for (size_t start = 0; start < 64; ++start) {
                std::memset(pixels.data(), kBefore, pixels.size());
                std::memset(expected.data(), kBefore, expected.size());
                const size_t first = stride + start;
                for (size_t row = 0; row < kRows; ++row) {
                    std::memset(expected.data() + first + row * stride, kValue, row_bytes);
                }
                way.fill(pixels.data() + first, row_bytes, kRows, stride, kValue);
                ASSERT_EQ(pixels, expected) << way.name << ": " << row_bytes << " bytes from "
                                            << start << ", rows " << stride << " apart";
            }
        }
    }
}

TEST(RowFill, EveryWayWritesExactlyTheBytesOfItsRows) {
    const RowFill ways[] = {
        {"fill_rows", fill_rows},
        {"fill_rows_narrow", fill_rows_narrow},
        {"fill_rows_wide", fill_rows_wide},
    };
    for (const RowFill& way : ways) {
        if (way.fill == fill_rows_wide && !wide_row_stores_available()) {
            continue;  // this processor cannot run the wide stores
        }
        expect_rows_as_memset(way);
    }
}

TEST(RowFill, ASingleRowAndNoRowsAtAll) {
    std::vector<uint8_t> pixels(256, 0);
    fill_rows(pixels.data() + 7, 100, 0, 640, 9);
    EXPECT_EQ(pixels, std::vector<uint8_t>(256, 0));
    fill_rows(pixels.data() + 7, 100, 1, 0, 9);
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(pixels[i], (i >= 7 && i < 107) ? 9 : 0) << i;
    }
}

}  // namespace
