// Page colour numbers to 32-bit pixels through the palette, one by one or
// many at a time with the processor's shuffles.
#include "present/pixel_convert.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Converts a row of colour bytes in passes: the widest block path first, then eight bytes at a
// time through a table of pixel pairs, and single look-ups for what those leave. The constructor
// fixes the path and builds the tables from the palette's first 16 entries; convert then only
// reads them. The block and pair steps stop at a group holding a byte above 15 and return how far
// they got, so that convert can do eight bytes singly and go back to the fast steps. Their tables
// assume little-endian memory, so other processors go one by one.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

#if defined(__x86_64__) || defined(__i386__)
// 16 pixels per step: each byte plane of the colours is looked up by one
// shuffle, then the planes are interleaved into pixels. Returns how many
// pixels it did; a block with a colour above 15 ends it.
__attribute__((target("ssse3"))) int shuffle_blocks(const uint8_t* from, uint32_t* to, int count,
                                                    const ColourPlanes& planes) {
    auto plane = [&](int byte) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[byte].data()));
    };
    const __m128i blue = plane(0);
    const __m128i green = plane(1);
    const __m128i red = plane(2);
    const __m128i alpha = plane(3);
    const __m128i high_nibbles = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        // Despite the name, a byte of this mask is 0xFF where the colour is 15 or less, so 0xFFFF
        // means that all 16 pass. The shuffle looks at the low four bits and the top bit alone:
        // 0x13 would come out as entry 3, and 0x85 as zero.
        __m128i above_15 = _mm_cmpeq_epi8(_mm_and_si128(index, high_nibbles), zero);
        if (_mm_movemask_epi8(above_15) != 0xFFFF) {
            break;
        }
        __m128i b = _mm_shuffle_epi8(blue, index);
        __m128i g = _mm_shuffle_epi8(green, index);
        __m128i r = _mm_shuffle_epi8(red, index);
        __m128i a = _mm_shuffle_epi8(alpha, index);
        __m128i bg_low = _mm_unpacklo_epi8(b, g);
        __m128i bg_high = _mm_unpackhi_epi8(b, g);
        __m128i ra_low = _mm_unpacklo_epi8(r, a);
        __m128i ra_high = _mm_unpackhi_epi8(r, a);
        auto* out = reinterpret_cast<__m128i*>(to + x);
        // The byte pairs b0 g0 and r0 a0 join into b0 g0 r0 a0, which little-endian memory reads
        // as the pixel 0xAARRGGBB.
        _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(bg_low, ra_low));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bg_low, ra_low));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bg_high, ra_high));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bg_high, ra_high));
    }
    return x;
}

// 32 pixels per step: the same shuffles on both 128-bit halves of a 256-bit
// register, whose interleaving leaves pixels 0-3 and 16-19 in one register,
// 4-7 and 20-23 in the next, and so on; each half is stored where its pixels
// go (a store of the high half costs less than a cross-half permute).
// Returns how many pixels it did; a block with a colour above 15 ends it.
__attribute__((target("avx2"))) int wide_blocks(const uint8_t* from, uint32_t* to, int count,
                                                const ColourPlanes& planes) {
    // (No helper lambda: it would not share this function's target.)
    const __m256i blue = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[0].data())));
    // The 256-bit shuffle looks up within each 128-bit half on its own, so both halves need a copy
    // of the plane.
    const __m256i green = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[1].data())));
    const __m256i red = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[2].data())));
    const __m256i alpha = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[3].data())));
    const __m256i high_nibbles = _mm256_set1_epi8(static_cast<char>(0xF0));
    int x = 0;
    for (; x + 32 <= count; x += 32) {
        __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
        if (!_mm256_testz_si256(index, high_nibbles)) {
            break;
        }
        __m256i b = _mm256_shuffle_epi8(blue, index);
        __m256i g = _mm256_shuffle_epi8(green, index);
        __m256i r = _mm256_shuffle_epi8(red, index);
        __m256i a = _mm256_shuffle_epi8(alpha, index);
        __m256i bg_low = _mm256_unpacklo_epi8(b, g);
        __m256i bg_high = _mm256_unpackhi_epi8(b, g);
        __m256i ra_low = _mm256_unpacklo_epi8(r, a);
        __m256i ra_high = _mm256_unpackhi_epi8(r, a);
        __m256i pixels_0_3 = _mm256_unpacklo_epi16(bg_low, ra_low);      // and 16-19
        __m256i pixels_4_7 = _mm256_unpackhi_epi16(bg_low, ra_low);      // and 20-23
        __m256i pixels_8_11 = _mm256_unpacklo_epi16(bg_high, ra_high);   // and 24-27
        __m256i pixels_12_15 = _mm256_unpackhi_epi16(bg_high, ra_high);  // and 28-31
        auto* out = reinterpret_cast<__m128i*>(to + x);
        // The first argument takes the high half. A step of out is four pixels, so out + 4 is
        // pixel 16.
        _mm256_storeu2_m128i(out + 4, out + 0, pixels_0_3);
        _mm256_storeu2_m128i(out + 5, out + 1, pixels_4_7);
        _mm256_storeu2_m128i(out + 6, out + 2, pixels_8_11);
        _mm256_storeu2_m128i(out + 7, out + 3, pixels_12_15);
    }
    return x;
}
#endif

// A block function run on a processor without its instructions would fault, so the processor is
// asked while the program runs, before a path is listed or accepted.
bool processor_has(ConversionPath path) {
    switch (path) {
        case ConversionPath::kOneByOne:
            return true;
        case ConversionPath::kPairs:
            return kLittleEndian;
#if defined(__x86_64__) || defined(__i386__)
        case ConversionPath::kShuffles:
            return kLittleEndian && __builtin_cpu_supports("ssse3");
        case ConversionPath::kWide:
            return kLittleEndian && __builtin_cpu_supports("avx2");
#else
        default:
            return false;
#endif
    }
    return false;
}

}  // namespace

std::vector<ConversionPath> available_conversion_paths() {
    std::vector<ConversionPath> paths;
    for (ConversionPath path : {ConversionPath::kOneByOne, ConversionPath::kPairs,
                                ConversionPath::kShuffles, ConversionPath::kWide}) {
        if (processor_has(path)) {
            paths.push_back(path);
        }
    }
    return paths;
}

// The list runs slowest first and holds kOneByOne on any processor, so back() has an element to
// give and it is the fastest.
PixelConverter::PixelConverter(const Palette& palette, bool sixteen_colours)
    : PixelConverter(palette, sixteen_colours, available_conversion_paths().back()) {}

// The palette is held by reference and must outlive the converter, while the tables are copies of
// its first 16 entries: after a palette change a new converter is needed.
PixelConverter::PixelConverter(const Palette& palette, bool sixteen_colours, ConversionPath path)
    : palette_(palette),
      sixteen_colours_(sixteen_colours),
      path_(processor_has(path) ? path : ConversionPath::kOneByOne) {
    if (!sixteen_colours_ || path_ == ConversionPath::kOneByOne) {
        return;
    }
    // The first pixel sits in the low 32 bits, so that a little-endian store puts it at the lower
    // address: entry 0x21 is palette[1] followed by palette[2].
    for (uint32_t second = 0; second < 16; ++second) {
        for (uint32_t first = 0; first < 16; ++first) {
            pairs_[second << 4 | first] = palette[first] | uint64_t{palette[second]} << 32;
        }
    }
    for (int colour = 0; colour < 16; ++colour) {
        for (int byte = 0; byte < 4; ++byte) {
            planes_[byte][colour] = static_cast<uint8_t>(palette[colour] >> (8 * byte));
        }
    }
}

void PixelConverter::convert(const uint8_t* from, uint32_t* to, int count) const {
    int done = 0;
    while (sixteen_colours_ && path_ != ConversionPath::kOneByOne && done + 8 <= count) {
        int step = convert_blocks(from + done, to + done, count - done);
        step += convert_pairs(from + done + step, to + done + step, count - done - step);
        done += step;
        if (done + 8 <= count) {
            // Eight bytes with a colour above 15: one by one.
            convert_one_by_one(from + done, to + done, 8);
            done += 8;
        }
    }
    convert_one_by_one(from + done, to + done, count - done);
}

void PixelConverter::convert_one_by_one(const uint8_t* from, uint32_t* to, int count) const {
    for (int x = 0; x < count; ++x) {
        to[x] = palette_[from[x]];
    }
}

int PixelConverter::convert_pairs(const uint8_t* from, uint32_t* to, int count) const {
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        uint64_t eight;
        std::memcpy(&eight, from + x, sizeof eight);
        if ((eight & 0xF0F0F0F0F0F0F0F0ull) != 0) {
            break;
        }
        for (int k = 0; k < 4; ++k) {
            // Packs two colour bytes into one table index: bytes 1 and 2 load as 0x0201, which
            // gives 0x01 from the low nibble and 0x20 after the shift by four, so index 0x21.
            auto index = static_cast<size_t>(((eight >> (16 * k)) & 0x0F) |
                                             ((eight >> (16 * k + 4)) & 0xF0));
            std::memcpy(to + x + 2 * k, &pairs_[index], sizeof(uint64_t));
        }
    }
    return x;
}

// On the kPairs path the result is 0, which leaves the whole row to convert_pairs.
int PixelConverter::convert_blocks(const uint8_t* from, uint32_t* to, int count) const {
#if defined(__x86_64__) || defined(__i386__)
    if (path_ == ConversionPath::kWide) {
        return wide_blocks(from, to, count, planes_);
    }
    if (path_ == ConversionPath::kShuffles) {
        return shuffle_blocks(from, to, count, planes_);
    }
#else
    (void)from;
    (void)to;
    (void)count;
#endif
    return 0;
}
