/*
 * Checks the glyph lookup from three sides. A few bitmaps are turned into hex text and compared
 * with literals, the pointers for shorter cells are compared with the 16-row glyph's own, and
 * heights without glyphs must give null.
 */
#include "screen/font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string hex_rows(const uint8_t* rows, int count) {
    std::string text;
    for (int r = 0; r < count; ++r) {
        char byte[3];
        // Two digits per row keep the leading zero, so a blank row adds "00" and 16 rows make 32
        // characters.
        std::snprintf(byte, sizeof byte, "%02x", rows[r]);
        text += byte;
    }
    return text;
}

TEST(GlyphFont, KnownGlyphsHaveTheirRows) {
    struct Case {
        uint8_t code;
        const char* rows;
    };
    const Case cases[] = {
        {0x41, "000010386cc6c6fec6c6c6c600000000"},  // A
        {0x01, "00007e81a58181bd9981817e00000000"},  // smiling face
        {0xB0, "11441144114411441144114411441144"},  // light shade
        {0xDB, "ffffffffffffffffffffffffffffffff"},  // full block
        {0x20, "00000000000000000000000000000000"},  // blank
        {0x00, "00000000000000000000000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex_rows(glyph_rows(16, c.code), 16), c.rows) << "glyph " << int(c.code);
    }
}

TEST(GlyphFont, ShorterCellsTakeRowsOfTheTallGlyph) {
    for (int code = 0; code < 256; ++code) {
        const uint8_t* tall = glyph_rows(16, static_cast<uint8_t>(code));
        // These compare addresses, not contents: an equal copy of the rows elsewhere would fail.
        ASSERT_EQ(glyph_rows(14, static_cast<uint8_t>(code)), tall + 2) << code;
        ASSERT_EQ(glyph_rows(8, static_cast<uint8_t>(code)), tall) << code;
    }
}

TEST(GlyphFont, OtherCellHeightsHaveNoGlyphs) {
    EXPECT_EQ(glyph_rows(0, 'A'), nullptr);
    EXPECT_EQ(glyph_rows(12, 'A'), nullptr);
    EXPECT_EQ(glyph_rows(17, 'A'), nullptr);
}

}  // namespace
