#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

// read_key: the oldest KeyBuffer entry as a text of 0, 1 or 2 characters
// (code 0 and the scan code for extended keys). Never waits; yields the
// processor once unless the program thread has just slept.
std::string read_key(Console& console);

// sleep_seconds(n): waits n seconds or until a key goes down; with n not given
// or n <= 0, waits for a key only. The key stays in the KeyBuffer.
void sleep_seconds(Console& console, int32_t seconds, bool given);
