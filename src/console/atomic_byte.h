#pragma once

#include <atomic>
#include <cstdint>

// One byte of plain memory that two threads share (the KeyBuffer's
// positions, the keyboard flags and the tick count in LowMemory), loaded and
// stored atomically. It does what std::atomic_ref<uint8_t> does, through the
// compiler's atomic built-ins, which every compiler the program is built with
// has (the browser build's library has no atomic_ref).
class AtomicByte {
  public:
    explicit AtomicByte(uint8_t& byte) : byte_(byte) {}

    uint8_t load(std::memory_order order) const { return __atomic_load_n(&byte_, built_in(order)); }
    void store(uint8_t value, std::memory_order order) const {
        __atomic_store_n(&byte_, value, built_in(order));
    }

  private:
    static int built_in(std::memory_order order) {
        switch (order) {
            case std::memory_order_relaxed:
                return __ATOMIC_RELAXED;
            case std::memory_order_consume:
            case std::memory_order_acquire:
                return __ATOMIC_ACQUIRE;
            case std::memory_order_release:
                return __ATOMIC_RELEASE;
            case std::memory_order_acq_rel:
                return __ATOMIC_ACQ_REL;
            case std::memory_order_seq_cst:
                break;
        }
        return __ATOMIC_SEQ_CST;
    }

    uint8_t& byte_;
};
