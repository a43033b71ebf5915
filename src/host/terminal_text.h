#pragma once

#include <string>
#include <string_view>

// Text from a file or the command line (a path, a name, a word of a
// recording) made safe to print on a terminal in a one-line message: control
// bytes and DEL become escapes (\n, \t, \r, \e, \xHH), so that none moves
// the cursor, changes colours or splits the line, and a NUL does not cut the
// message off. Everything else, UTF-8 included, is kept.
std::string printable(std::string_view text);
