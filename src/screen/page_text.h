#pragma once

#include <string>
#include <vector>

#include "console/page.h"

// The text rows of a pixel page read back from its pixels, as code page 437
// bytes: each cell's lit pixels (any colour but 0) are matched against the
// built-in font's glyphs, printable characters first. A blank cell is ' ', a
// cell that shows no glyph (a drawing over it) '?'. Trailing blanks of a row
// are dropped. Empty for a text page or a font other than 8 pixels wide.
std::vector<std::string> page_text(const ScreenPage& page);
