// Filling the rows of a box with few, wide stores.
#include "screen/row_fill.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BOXING_WIDE_ROW_STORES 1
#endif

namespace {

// Rows longer than this are one library call each: there the call's cost is
// small beside the stores.
constexpr size_t kLongestStoredRow = 256;

// Rows of 1 to 32 bytes as two stores each of the largest size that fits,
// the second one ending at the row's end, the size chosen once for all rows.
// Every store is a memset of a constant size, which the compiler writes as
// stores of one register.
template <size_t kStore>
void fill_rows_of_two_stores(uint8_t* row, size_t row_bytes, size_t rows, size_t stride,
                             uint8_t value) {
    for (size_t i = 0; i < rows; ++i, row += stride) {
        std::memset(row, value, kStore);
        std::memset(row + row_bytes - kStore, value, kStore);
    }
}

void fill_short_rows(uint8_t* row, size_t row_bytes, size_t rows, size_t stride, uint8_t value) {
    if (row_bytes >= 16) {
        fill_rows_of_two_stores<16>(row, row_bytes, rows, stride, value);
    } else if (row_bytes >= 8) {
        fill_rows_of_two_stores<8>(row, row_bytes, rows, stride, value);
    } else if (row_bytes >= 4) {
        fill_rows_of_two_stores<4>(row, row_bytes, rows, stride, value);
    } else {
        for (size_t i = 0; i < rows; ++i, row += stride) {
            row[0] = value;
            row[row_bytes - 1] = value;
            row[row_bytes / 2] = value;
        }
    }
}

void fill_long_rows(uint8_t* row, size_t row_bytes, size_t rows, size_t stride, uint8_t value) {
    for (size_t i = 0; i < rows; ++i, row += stride) {
        std::memset(row, value, row_bytes);
    }
}

}  // namespace

void fill_rows_narrow(uint8_t* row, size_t row_bytes, size_t rows, size_t stride, uint8_t value) {
    if (row_bytes > kLongestStoredRow) {
        fill_long_rows(row, row_bytes, rows, stride, value);
        return;
    }
    if (row_bytes <= 32) {
        fill_short_rows(row, row_bytes, rows, stride, value);
        return;
    }
    for (size_t i = 0; i < rows; ++i, row += stride) {
        // The first 16 bytes, then 16-byte stores on 16-byte bounds, so that
        // none of them is split across two cache lines, then the last 16.
        uint8_t* const end = row + row_bytes;
        std::memset(row, value, 16);
        uint8_t* at = row + (16 - reinterpret_cast<uintptr_t>(row) % 16);
        for (; end - at > 16; at += 16) {
            std::memset(at, value, 16);
        }
        std::memset(end - 16, value, 16);
    }
}

#ifdef BOXING_WIDE_ROW_STORES

// Rows of more than 32 bytes whose starts lie the same distance past a
// 32-byte bound, as the rows of a page whose width is a multiple of 32 do:
// the first 32 bytes, kAligned stores on 32-byte bounds from `head` bytes
// on, so that none of them is split across two cache lines, and the last 32.
// The same stores for every row, with no loop within the row.
template <int kAligned>
__attribute__((target("avx2"))) void fill_rows_of_wide_stores(uint8_t* row, size_t row_bytes,
                                                              size_t rows, size_t stride,
                                                              size_t head, __m256i bytes) {
    for (size_t i = 0; i < rows; ++i, row += stride) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), bytes);
        for (int k = 0; k < kAligned; ++k) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(row + head + 32 * k), bytes);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + row_bytes - 32), bytes);
    }
}

__attribute__((target("avx2"))) void fill_rows_wide(uint8_t* row, size_t row_bytes, size_t rows,
                                                    size_t stride, uint8_t value) {
    if (row_bytes > kLongestStoredRow) {
        fill_long_rows(row, row_bytes, rows, stride, value);
        return;
    }
    if (row_bytes <= 32) {
        fill_short_rows(row, row_bytes, rows, stride, value);
        return;
    }
    const __m256i bytes = _mm256_set1_epi8(static_cast<char>(value));
    if (stride % 32 != 0) {
        // Each row its own bound: one row at a time.
        for (size_t i = 0; i < rows; ++i, row += stride) {
            fill_rows_wide(row, row_bytes, 1, 0, value);
        }
        return;
    }
    // The aligned stores lie from the first bound past the start (1 to 32
    // bytes on) to before the last 32 bytes.
    const size_t head = 32 - reinterpret_cast<uintptr_t>(row) % 32;
    const size_t aligned = (row_bytes - head + 31 - 32) / 32;
    // A switch rather than a table of the instances: each case inlines its
    // stores, where a call through a pointer took three times as long.
    static_assert(kLongestStoredRow <= 8 * 32);
    switch (aligned) {
        case 0:
            return fill_rows_of_wide_stores<0>(row, row_bytes, rows, stride, head, bytes);
        case 1:
            return fill_rows_of_wide_stores<1>(row, row_bytes, rows, stride, head, bytes);
        case 2:
            return fill_rows_of_wide_stores<2>(row, row_bytes, rows, stride, head, bytes);
        case 3:
            return fill_rows_of_wide_stores<3>(row, row_bytes, rows, stride, head, bytes);
        case 4:
            return fill_rows_of_wide_stores<4>(row, row_bytes, rows, stride, head, bytes);
        case 5:
            return fill_rows_of_wide_stores<5>(row, row_bytes, rows, stride, head, bytes);
        case 6:
            return fill_rows_of_wide_stores<6>(row, row_bytes, rows, stride, head, bytes);
        default:
            return fill_rows_of_wide_stores<7>(row, row_bytes, rows, stride, head, bytes);
    }
}

bool wide_row_stores_available() {
    // The processor's features are read once, before main, by the compiler's
    // run-time support: this is a load and a test.
    return __builtin_cpu_supports("avx2");
}

#else

void fill_rows_wide(uint8_t* row, size_t row_bytes, size_t rows, size_t stride, uint8_t value) {
    fill_rows_narrow(row, row_bytes, rows, stride, value);
}

bool wide_row_stores_available() {
    return false;
}

#endif

void fill_rows(uint8_t* first, size_t row_bytes, size_t rows, size_t stride, uint8_t value) {
    if (row_bytes > 32 && row_bytes <= kLongestStoredRow && wide_row_stores_available()) {
        fill_rows_wide(first, row_bytes, rows, stride, value);
    } else {
        fill_rows_narrow(first, row_bytes, rows, stride, value);
    }
}
