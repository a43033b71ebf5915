// The built-in fonts' glyph rows for each cell height.
#include "screen/font.h"

const uint8_t* glyph_rows(int cell_height, uint8_t code) {
    const uint8_t* glyph = kFont8x16.data() + static_cast<size_t>(code) * 16;
    switch (cell_height) {
        case 16:
        case 8:
            return glyph;
        case 14:
            return glyph + 2;
        default:
            return nullptr;
    }
}
