#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Type code bits of an input target.
enum InputType : uint32_t {
    kInputText = 0x40000000,
    kInputFloat = 0x20000000,
    kInputUnsigned = 0x10000000,
    kInputKeepOld = 0x01000000,
    kInputWholeLine = 0x00000200,
    kInputSizeMask = 0x000001FF,
};

// One variable for input_values: a type code and the variable's storage.
// Texts are std::string; a text with a length above 0 is a fixed-length text
// that is kept padded with blanks to that length. Floating-point sizes are 32
// (float), 64 (double) and 256 (long double); whole numbers are the intN_t or
// uintN_t of their size.
struct InputTarget {
    uint32_t type_code;
    void* variable;
    size_t length = 0;

    static InputTarget text(std::string* variable) { return {kInputText, variable}; }
    static InputTarget fixed_text(std::string* variable, size_t length) {
        return {kInputText, variable, length};
    }
    static InputTarget whole_line_text(std::string* variable) {
        return {kInputText | kInputWholeLine, variable};
    }
    static InputTarget single(float* variable) { return {kInputFloat | 32, variable}; }
    static InputTarget double_precision(double* variable) { return {kInputFloat | 64, variable}; }
    static InputTarget extended(long double* variable) { return {kInputFloat | 256, variable}; }
    static InputTarget int8(int8_t* variable) { return {8, variable}; }
    static InputTarget int16(int16_t* variable) { return {16, variable}; }
    static InputTarget int32(int32_t* variable) { return {32, variable}; }
    static InputTarget int64(int64_t* variable) { return {64, variable}; }
    static InputTarget uint8(uint8_t* variable) { return {kInputUnsigned | 8, variable}; }
    static InputTarget uint16(uint16_t* variable) { return {kInputUnsigned | 16, variable}; }
    static InputTarget uint32(uint32_t* variable) { return {kInputUnsigned | 32, variable}; }
    static InputTarget uint64(uint64_t* variable) { return {kInputUnsigned | 64, variable}; }
};
