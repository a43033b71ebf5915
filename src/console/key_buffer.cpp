// The KeyBuffer: the ring of key entries in LowMemory that the host thread
// fills and the program thread empties.
#include "console/key_buffer.h"

void KeyBuffer::reset() {
    position(kHead).store(kFirst, std::memory_order_release);
    // The position byte is followed by a zero, so the pair also reads as the 16-bit value 30.
    memory_[kHead + 1] = 0;
    position(kTail).store(kFirst, std::memory_order_release);
    memory_[kTail + 1] = 0;
}

bool KeyBuffer::push(uint8_t character, uint8_t scan) {
    uint8_t tail = position(kTail).load(std::memory_order_relaxed);
    uint8_t after = next(tail);
    // Equal positions mean empty, so one slot stays free: with head 30 and tail 60, next gives 30
    // and the push fails.
    if (after == position(kHead).load(std::memory_order_acquire)) {
        return false;
    }
    // Positions are offsets from 0x400; slot 30 lies at 0x41E, just past the tail word.
    memory_[0x400 + tail] = character;
    memory_[0x400 + tail + 1] = scan;
    position(kTail).store(after, std::memory_order_release);
    return true;
}

std::optional<std::pair<uint8_t, uint8_t>> KeyBuffer::pop() {
    uint8_t head = position(kHead).load(std::memory_order_relaxed);
    if (head == position(kTail).load(std::memory_order_acquire)) {
        return std::nullopt;
    }
    std::pair<uint8_t, uint8_t> entry{memory_[0x400 + head], memory_[0x400 + head + 1]};
    // Moving the head frees the slot for the host, so the entry is copied out first.
    position(kHead).store(next(head), std::memory_order_release);
    return entry;
}

bool KeyBuffer::empty() const {
    return head() == tail();
}

size_t KeyBuffer::size() const {
    // Positions step by 2 through 16 slots: the distance wraps at 32.
    const int distance = (static_cast<int>(tail()) - static_cast<int>(head()) + 32) % 32;
    return static_cast<size_t>(distance / 2);
}

uint8_t KeyBuffer::head() const {
    return position(kHead).load(std::memory_order_acquire);
}

uint8_t KeyBuffer::tail() const {
    return position(kTail).load(std::memory_order_acquire);
}
