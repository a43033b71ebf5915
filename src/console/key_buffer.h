#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/atomic_byte.h"

// LowMemory: a zeroed byte block standing for a PC's first megabyte and the
// 64 KB above it. The KeyBuffer, the keyboard flag bytes and the tick count
// live in it.
class LowMemory {
  public:
    static constexpr size_t kSize = 1114099;
    static constexpr size_t kKeyboardFlags1 = 0x417;
    static constexpr size_t kKeyboardFlags2 = 0x418;
    static constexpr size_t kKeyboardFlags3 = 0x496;
    static constexpr size_t kTickCount = 0x46C;

    LowMemory() : bytes_(kSize, 0) {}
    uint8_t& operator[](size_t address) { return bytes_[address]; }
    uint8_t operator[](size_t address) const { return bytes_[address]; }

  private:
    std::vector<uint8_t> bytes_;
};

// The keyboard ring: 16 two-byte slots (character, scan) in LowMemory with
// head and tail positions 30, 32, ..., 60. It holds at most 15 entries; a key
// that arrives when it is full is dropped. The host thread alone moves the
// tail and the program thread alone moves the head; each position is
// published with release order after its slot's bytes are written or read.
class KeyBuffer {
  public:
    static constexpr size_t kHead = 0x41A;
    static constexpr size_t kTail = 0x41C;
    static constexpr uint8_t kFirst = 30;
    static constexpr uint8_t kLast = 60;

    explicit KeyBuffer(LowMemory& memory) : memory_(memory) {}

    // Empties the ring (head = tail = 30, the bytes after them 0). Start-up only.
    void reset();
    // Host thread: appends an entry; false when the ring was full.
    bool push(uint8_t character, uint8_t scan);
    // Program thread: takes the oldest entry, if any.
    std::optional<std::pair<uint8_t, uint8_t>> pop();
    bool empty() const;
    // The entries waiting now.
    size_t size() const;

    uint8_t head() const;
    uint8_t tail() const;

  private:
    AtomicByte position(size_t address) const { return AtomicByte(memory_[address]); }
    static uint8_t next(uint8_t position) { return position == kLast ? kFirst : position + 2; }

    LowMemory& memory_;
};
