#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Deflate (RFC 1951) in one block of the fixed Huffman codes, with matches
// of two kinds only: a run of the byte before (distance 1) and a run of the
// same bytes as `row_length` bytes back (the row above, in a picture's
// rows). That is all a screen of a few colours needs to shrink well, and it
// keeps the encoder small. The raw stream: no zlib header or checksum.
std::vector<uint8_t> deflate_fixed(const std::vector<uint8_t>& data, size_t row_length);
