// Deflate with the fixed Huffman codes and run matches, for the screenshots.
#include "present/deflate.h"

#include <algorithm>
#include <array>

namespace {

constexpr size_t kMinimumMatch = 3;
constexpr size_t kMaximumMatch = 258;
// The farthest back a match may reach.
constexpr size_t kWindow = 32768;

// The first length (or distance) of each code, and its extra bits.
struct Range {
    uint16_t base;
    uint8_t extra_bits;
};

constexpr std::array<Range, 29> kLengths = {{
    {3, 0},  {4, 0},  {5, 0},  {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},  {11, 1},  {13, 1},
    {15, 1}, {17, 1}, {19, 2}, {23, 2},  {27, 2},  {31, 2},  {35, 3},  {43, 3},  {51, 3},  {59, 3},
    {67, 4}, {83, 4}, {99, 4}, {115, 4}, {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0},
}};

constexpr std::array<Range, 30> kDistances = {{
    {1, 0},     {2, 0},     {3, 0},     {4, 0},      {5, 1},      {7, 1},
    {9, 2},     {13, 2},    {17, 3},    {25, 3},     {33, 4},     {49, 4},
    {65, 5},    {97, 5},    {129, 6},   {193, 6},    {257, 7},    {385, 7},
    {513, 8},   {769, 8},   {1025, 9},  {1537, 9},   {2049, 10},  {3073, 10},
    {4097, 11}, {6145, 11}, {8193, 12}, {12289, 12}, {16385, 13}, {24577, 13},
}};

// Bits into bytes, the first bit in the lowest bit of a byte.
class BitWriter {
  public:
    void bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            put((value >> i) & 1);
        }
    }
    // A Huffman code goes most significant bit first.
    void code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) {
            put((code >> i) & 1);
        }
    }
    std::vector<uint8_t> finish() {
        if (used_ != 0) {
            out_.push_back(current_);
        }
        return std::move(out_);
    }

  private:
    void put(uint32_t bit) {
        current_ = static_cast<uint8_t>(current_ | bit << used_);
        if (++used_ == 8) {
            out_.push_back(current_);
            current_ = 0;
            used_ = 0;
        }
    }

    std::vector<uint8_t> out_;
    uint8_t current_ = 0;
    int used_ = 0;
};

// The fixed code of a literal/length symbol (0-287).
void put_symbol(BitWriter& out, uint32_t symbol) {
    if (symbol <= 143) {
        out.code(0x30 + symbol, 8);
    } else if (symbol <= 255) {
        out.code(0x190 + symbol - 144, 9);
    } else if (symbol <= 279) {
        out.code(symbol - 256, 7);
    } else {
        out.code(0xC0 + symbol - 280, 8);
    }
}

// The code whose range holds value, in a table of ascending bases.
template <size_t N>
size_t range_index(const std::array<Range, N>& ranges, size_t value) {
    size_t index = 0;
    while (index + 1 < N && ranges[index + 1].base <= value) {
        ++index;
    }
    return index;
}

void put_match(BitWriter& out, size_t length, size_t distance) {
    const size_t length_code = range_index(kLengths, length);
    put_symbol(out, static_cast<uint32_t>(257 + length_code));
    out.bits(static_cast<uint32_t>(length - kLengths[length_code].base),
             kLengths[length_code].extra_bits);
    const size_t distance_code = range_index(kDistances, distance);
    out.code(static_cast<uint32_t>(distance_code), 5);
    out.bits(static_cast<uint32_t>(distance - kDistances[distance_code].base),
             kDistances[distance_code].extra_bits);
}

// How many bytes from at repeat those distance back, up to the longest match.
size_t match_length(const std::vector<uint8_t>& data, size_t at, size_t distance) {
    if (distance == 0 || distance > at || distance > kWindow) {
        return 0;
    }
    const size_t limit = std::min(kMaximumMatch, data.size() - at);
    size_t length = 0;
    while (length < limit && data[at + length] == data[at + length - distance]) {
        ++length;
    }
    return length;
}

}  // namespace

std::vector<uint8_t> deflate_fixed(const std::vector<uint8_t>& data, size_t row_length) {
    BitWriter out;
    out.bits(1, 1);  // the last block
    out.bits(1, 2);  // of the fixed codes
    size_t at = 0;
    while (at < data.size()) {
        size_t best = 0;
        size_t best_distance = 0;
        for (size_t distance : {size_t{1}, row_length}) {
            const size_t length = match_length(data, at, distance);
            if (length > best) {
                best = length;
                best_distance = distance;
            }
        }
        if (best >= kMinimumMatch) {
            put_match(out, best, best_distance);
            at += best;
        } else {
            put_symbol(out, data[at]);
            ++at;
        }
    }
    put_symbol(out, 256);  // the end of the block
    return out.finish();
}
