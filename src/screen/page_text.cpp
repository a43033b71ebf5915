// Reading a pixel page's text back from its pixels, cell by cell against
// the font.
#include "screen/page_text.h"

#include <algorithm>
#include <array>
#include <map>

#include "screen/font.h"

namespace {

constexpr int kCellWidth = 8;
constexpr int kLongestCell = 16;

using CellBits = std::array<uint8_t, kLongestCell>;

// Packs one cell into a byte per pixel row. `row` and `column` count from 1, and `cell_height`
// must not exceed kLongestCell. Bytes past the cell height stay zero, as they do in glyph_table,
// so whole arrays compare equal for shorter fonts.
CellBits cell_bits(const ScreenPage& page, int row, int column, int cell_height) {
    CellBits bits{};
    const int x0 = (column - 1) * kCellWidth;
    const int y0 = (row - 1) * cell_height;
    for (int y = 0; y < cell_height; ++y) {
        uint8_t line = 0;
        for (int x = 0; x < kCellWidth; ++x) {
            if (page.pixel(x0 + x, y0 + y) != 0) {
                // The leftmost pixel lands in bit 7: pixels lit at x = 0 and x = 7 give 0x81.
                line |= static_cast<uint8_t>(0x80 >> x);
            }
        }
        bits[y] = line;
    }
    return bits;
}

// Several codes share a picture (0, 32 and 255 are all blank): the first in
// this order names it, so that text reads back as the printable character.
std::map<CellBits, char> glyph_table(int cell_height) {
    std::map<CellBits, char> table;
    auto add = [&](int first, int last) {
        for (int code = first; code <= last; ++code) {
            CellBits bits{};
            const uint8_t* rows = glyph_rows(cell_height, static_cast<uint8_t>(code));
            std::copy(rows, rows + cell_height, bits.begin());
            // emplace leaves a key that is already there, which is what lets the earlier range
            // win.
            table.emplace(bits, static_cast<char>(code));
        }
    };
    add(32, 126);
    add(128, 254);
    add(1, 31);
    add(127, 127);
    return table;
}

}  // namespace

std::vector<std::string> page_text(const ScreenPage& page) {
    const int cell_height = page.cell_height();
    // The null check has to come before glyph_table, which copies from glyph_rows unchecked.
    if (page.text_only || page.cell_width() != kCellWidth ||
        glyph_rows(cell_height, 0) == nullptr) {
        return {};
    }
    const std::map<CellBits, char> glyphs = glyph_table(cell_height);
    std::vector<std::string> rows;
    for (int row = 1; row <= page.text_rows(); ++row) {
        std::string text;
        for (int column = 1; column <= page.text_columns(); ++column) {
            auto found = glyphs.find(cell_bits(page, row, column, cell_height));
            text += found == glyphs.end() ? '?' : found->second;
        }
        // A row of blanks shrinks to an empty string but is still pushed, so text row r stays at
        // index r - 1.
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        rows.push_back(std::move(text));
    }
    return rows;
}
