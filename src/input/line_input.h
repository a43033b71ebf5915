#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/console.h"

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
struct InputTarget {
    uint32_t type_code;
    void* variable;

    static InputTarget text(std::string* variable) { return {kInputText, variable}; }
    static InputTarget single(float* variable) { return {kInputFloat | 32, variable}; }
    static InputTarget int16(int16_t* variable) { return {16, variable}; }
};

// Reads one typed line into the targets; every keystroke is checked at once.
void input_values(Console& console, std::span<const InputTarget> targets, bool line_end);
