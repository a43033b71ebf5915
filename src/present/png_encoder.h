#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "present/page_image.h"

// A paletted PNG of a page image, made in memory with no compression
// library (the browser build has none): the indexes packed to the fewest
// bits a pixel that hold the palette (4 for 16 colours, as the desktop's
// screenshots), the palette's colours in PLTE, and the rows deflated by
// deflate_fixed. An image with no pixels, or more than 256
// colours, gives nothing.
std::vector<uint8_t> encode_png(const PageImage& image);

// The checksums of the format: PNG's chunk CRC-32 and zlib's Adler-32, each
// continued from the value of the data before.
uint32_t png_crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t zlib_adler32(const uint8_t* data, size_t size, uint32_t adler = 1);
