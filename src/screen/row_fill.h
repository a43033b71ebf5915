#pragma once

#include <cstddef>
#include <cstdint>

// Fills `rows` rows of `row_bytes` bytes (at least one), `stride` bytes
// apart, from `first`: the rows of a filled box. Short rows are a few
// stores, the last ones overlapping, cheaper than a library call per row.
// Rows of the width of the bars take 32-byte stores where the processor has
// them.
void fill_rows(uint8_t* first, size_t row_bytes, size_t rows, size_t stride, uint8_t value);

// The two ways fill_rows goes, for the tests to hold each to the same bytes
// on any processor that runs it: 16-byte stores, which every x86-64 has, and
// 32-byte stores, which only a processor with wide stores may run.
void fill_rows_narrow(uint8_t* first, size_t row_bytes, size_t rows, size_t stride, uint8_t value);
void fill_rows_wide(uint8_t* first, size_t row_bytes, size_t rows, size_t stride, uint8_t value);
bool wide_row_stores_available();
