#pragma once

#include <cstdint>

// What the script is reading keys for, so that a device without keys of its
// own (a pad) can press the keys that make sense there. Written by the
// program thread as it enters and leaves each kind of screen, read by the
// host thread; it changes no key the keyboard makes.
enum class InputContext : uint8_t {
    kMenu,          // moving a highlight, Enter, "any key"
    kFight,         // the arrows as punches and the block
    kTypingNumber,  // input_values into a number
    kTypingText,    // input_values into a text
    kCreation,      // the creation screen's number keys
};
