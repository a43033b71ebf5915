// Paletted PNG files made in memory.
#include "present/png_encoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "present/deflate.h"

namespace {

// Builds a PNG in one byte vector: the signature, then the header, palette, pixel data and end
// chunks, in the order the format asks for. Pixel rows are packed to 1, 2, 4 or 8 bits a pixel
// behind a filter byte, deflated, wrapped as a zlib stream and put in a single IDAT chunk. The two
// checksums cover different bytes: the CRC, from a table worked out at compile time, covers a
// chunk's bytes as stored, and the Adler-32 covers the rows before compression.
constexpr std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// One chunk: length, type, data, and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
    put_u32(out, static_cast<uint32_t>(data.size()));
    // An offset, not a pointer, since the inserts may move the vector's storage. The CRC starts
    // here, leaving out the length field.
    const size_t type_at = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, png_crc32(out.data() + type_at, out.size() - type_at));
}

int bits_for(size_t colours) {
    if (colours <= 2) {
        return 1;
    }
    if (colours <= 4) {
        return 2;
    }
    return colours <= 16 ? 4 : 8;
}

// The rows as the format filters them (filter 0, none), each pixel's index
// in `bits` bits, leftmost pixel in the highest bits.
std::vector<uint8_t> packed_rows(const PageImage& image, int bits) {
    // Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits and take 3 bytes, the spare bits
    // staying zero.
    const size_t row_bytes = (static_cast<size_t>(image.width) * bits + 7) / 8;
    std::vector<uint8_t> rows;
    rows.reserve((row_bytes + 1) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(0);
        const size_t row_start = rows.size();
        rows.resize(row_start + row_bytes, 0);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t index =
                image.indexes[static_cast<size_t>(y) * static_cast<size_t>(image.width) + x];
            const size_t bit = static_cast<size_t>(x) * bits;
            const int shift = 8 - bits - static_cast<int>(bit % 8);
            // At 2 bits a pixel, pixel 5 starts at bit 10: byte 1, shifted left by 4. An index
            // must fit in its bits, or it would run into the pixel on its left.
            rows[row_start + bit / 8] |= static_cast<uint8_t>(index << shift);
        }
    }
    return rows;
}

// A zlib stream: the header, the deflated rows (each row's bytes matched
// against the row above), the Adler-32.
std::vector<uint8_t> zlib_stream(const std::vector<uint8_t>& rows, size_t row_length) {
    std::vector<uint8_t> out = {0x78, 0x01};
    const std::vector<uint8_t> deflated = deflate_fixed(rows, row_length);
    out.insert(out.end(), deflated.begin(), deflated.end());
    put_u32(out, zlib_adler32(rows.data(), rows.size()));
    return out;
}

}  // namespace

// Inverting on entry undoes the final inversion of an earlier result, so a CRC can be carried on
// over data that comes in pieces.
uint32_t png_crc32(const uint8_t* data, size_t size, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc = kCrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

uint32_t zlib_adler32(const uint8_t* data, size_t size, uint32_t adler) {
    constexpr uint32_t kModulus = 65521;
    uint32_t low = adler & 0xFFFF;
    uint32_t high = adler >> 16;
    for (size_t i = 0; i < size; ++i) {
        // From the starting value 1, the single byte 0x61 gives low 98 and high 98, so 0x00620062.
        // Reducing at each byte keeps both sums far from overflow.
        low = (low + data[i]) % kModulus;
        high = (high + low) % kModulus;
    }
    return high << 16 | low;
}

std::vector<uint8_t> encode_png(const PageImage& image) {
    const size_t pixels = static_cast<size_t>(std::max(image.width, 0)) *
                          static_cast<size_t>(std::max(image.height, 0));
    // Negative sizes were taken as 0, so two of them cannot multiply into a valid count. Indexes
    // beyond the last pixel are ignored.
    if (pixels == 0 || image.indexes.size() < pixels || image.palette.empty() ||
        image.palette.size() > 256) {
        return {};
    }
    const int bits = bits_for(image.palette.size());
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<uint8_t> header;
    put_u32(header, static_cast<uint32_t>(image.width));
    put_u32(header, static_cast<uint32_t>(image.height));
    header.push_back(static_cast<uint8_t>(bits));
    header.push_back(3);  // colour type: palette
    header.push_back(0);  // deflate
    header.push_back(0);  // filters of the one method
    header.push_back(0);  // not interlaced
    put_chunk(png, "IHDR", header);

    std::vector<uint8_t> palette;
    for (uint32_t colour : image.palette) {
        palette.push_back(static_cast<uint8_t>(colour >> 16));
        palette.push_back(static_cast<uint8_t>(colour >> 8));
        palette.push_back(static_cast<uint8_t>(colour));
    }
    put_chunk(png, "PLTE", palette);
    // Must equal the length packed_rows gives a row, filter byte included, or the matching against
    // the row above would be out of step: 320 pixels of 4 bits make 161.
    const size_t row_length = 1 + (static_cast<size_t>(image.width) * bits + 7) / 8;
    put_chunk(png, "IDAT", zlib_stream(packed_rows(image, bits), row_length));
    put_chunk(png, "IEND", {});
    return png;
}
