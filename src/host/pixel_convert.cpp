/*
 * Converts rows of colour numbers to 32-bit pixels, taking the fastest way the page and processor
 * allow. The constructor derives the pair table and byte planes from the palette, and convert runs
 * the shuffle, pair and plain steps in turn over a row. Those tables are copies while the plain
 * step reads the palette itself, so the palette must outlive the converter, and a change to its
 * first 16 entries calls for a new one.
 */
#include "host/pixel_convert.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// The pair table and the shuffles both rely on the first pixel lying in the low bytes; on other
// machines convert does the whole row plainly.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

#if defined(__x86_64__) || defined(__i386__)
// Asked at run time because shuffle_blocks is built for SSSE3 whatever the rest of the program
// targets, and would stop a processor that lacks it with an illegal instruction.
bool processor_has_shuffles() {
    return __builtin_cpu_supports("ssse3");
}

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
        // Each byte becomes 0xFF where the colour is 15 or less, so the mask is 0xFFFF only if all
        // 16 are. The shuffle looks at the low four bits, and would show colour 0x13 as colour 3.
        __m128i above_15 = _mm_cmpeq_epi8(_mm_and_si128(index, high_nibbles), zero);
        if (_mm_movemask_epi8(above_15) != 0xFFFF) {
            break;
        }
        __m128i b = _mm_shuffle_epi8(blue, index);
        __m128i g = _mm_shuffle_epi8(green, index);
        __m128i r = _mm_shuffle_epi8(red, index);
        __m128i a = _mm_shuffle_epi8(alpha, index);
        // Joins blue with green and red with alpha; the 16-bit interleave below then puts the
        // bytes of each pixel in the order blue, green, red, alpha, four pixels to a store.
        __m128i bg_low = _mm_unpacklo_epi8(b, g);
        __m128i bg_high = _mm_unpackhi_epi8(b, g);
        __m128i ra_low = _mm_unpacklo_epi8(r, a);
        __m128i ra_high = _mm_unpackhi_epi8(r, a);
        auto* out = reinterpret_cast<__m128i*>(to + x);
        _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(bg_low, ra_low));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bg_low, ra_low));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bg_high, ra_high));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bg_high, ra_high));
    }
    return x;
}
#else
bool processor_has_shuffles() {
    return false;
}
#endif

}  // namespace

PixelConverter::PixelConverter(const Palette& palette, bool sixteen_colours)
    : palette_(palette), sixteen_colours_(sixteen_colours) {
    if (!sixteen_colours_) {
        return;
    }
    for (uint32_t second = 0; second < 16; ++second) {
        for (uint32_t first = 0; first < 16; ++first) {
            // Entry 0x52 holds colour 2 in the low half and colour 5 in the high half, so on a
            // little-endian machine one copy writes them left to right.
            pairs_[second << 4 | first] = palette[first] | uint64_t{palette[second]} << 32;
        }
    }
    for (int colour = 0; colour < 16; ++colour) {
        for (int byte = 0; byte < 4; ++byte) {
            planes_[byte][colour] = static_cast<uint8_t>(palette[colour] >> (8 * byte));
        }
    }
    shuffles_ = kLittleEndian && processor_has_shuffles();
}

void PixelConverter::convert(const uint8_t* from, uint32_t* to, int count) const {
    int done = 0;
    while (sixteen_colours_ && kLittleEndian && done + 8 <= count) {
        // Of 30 low colours the shuffles do 16, the pairs 8 and the plain step the last 6. With a
        // high colour at byte 12 the shuffles do none, the pairs 8, and the next 8 go one by one.
        int step = shuffles_ ? convert_shuffled(from + done, to + done, count - done) : 0;
        step += convert_pairs(from + done + step, to + done + step, count - done - step);
        done += step;
        // The pair step stops early only at a block with a high colour, so 8 or more bytes left
        // over mean just that. Stepping past the block lets the fast ways resume and the loop
        // always advance.
        if (done + 8 <= count) {
            // Eight bytes with a colour above 15: one by one.
            convert_plain(from + done, to + done, 8);
            done += 8;
        }
    }
    convert_plain(from + done, to + done, count - done);
}

void PixelConverter::convert_plain(const uint8_t* from, uint32_t* to, int count) const {
    for (int x = 0; x < count; ++x) {
        to[x] = palette_[from[x]];
    }
}

// Returns how many pixels it did, a multiple of 8; it stops before a block with any colour above
// 15, whose high bits would spoil the table index.
int PixelConverter::convert_pairs(const uint8_t* from, uint32_t* to, int count) const {
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        uint64_t eight;
        std::memcpy(&eight, from + x, sizeof eight);
        if ((eight & 0xF0F0F0F0F0F0F0F0ull) != 0) {
            break;
        }
        for (int k = 0; k < 4; ++k) {
            // Neighbouring bytes 2 and 5 load as 0x0502: the first part gives 0x02, the second
            // 0x50, together entry 0x52.
            auto index = static_cast<size_t>(((eight >> (16 * k)) & 0x0F) |
                                             ((eight >> (16 * k + 4)) & 0xF0));
            std::memcpy(to + x + 2 * k, &pairs_[index], sizeof(uint64_t));
        }
    }
    return x;
}

int PixelConverter::convert_shuffled(const uint8_t* from, uint32_t* to, int count) const {
#if defined(__x86_64__) || defined(__i386__)
    return shuffle_blocks(from, to, count, planes_);
#else
    (void)from;
    (void)to;
    (void)count;
    // No pixels done, which leaves the whole stretch to the pair step.
    return 0;
#endif
}
