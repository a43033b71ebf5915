/*
 * Checks the keyboard's ring buffer, which lives in low memory as sixteen two-byte slots at
 * positions 30 to 60. A push writes at the tail and a pop reads at the head, each then moving on
 * by 2 and wrapping from 60 to 30. Equal positions mean empty, so one slot stays free and fifteen
 * entries fit. One thread may push while another pops.
 */
#include "console/key_buffer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class KeyBufferTest : public ::testing::Test {
  protected:
    KeyBufferTest() { keys.reset(); }
    LowMemory memory;
    KeyBuffer keys{memory};
};

// Each position is a 16-bit word with its low byte first, hence 30 and then 0. A pop from the
// empty buffer gives nothing and moves neither position.
TEST_F(KeyBufferTest, StartsEmptyAtPosition30) {
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(memory[KeyBuffer::kHead], 30);
    EXPECT_EQ(memory[KeyBuffer::kTail], 30);
    EXPECT_EQ(memory[KeyBuffer::kHead + 1], 0);
    EXPECT_EQ(memory[KeyBuffer::kTail + 1], 0);
    EXPECT_FALSE(keys.pop());
    EXPECT_EQ(keys.head(), 30);
    EXPECT_EQ(keys.tail(), 30);
}

// Positions count from 0x400, so the first slot, 30, is at 0x41E. The character comes first and
// the scan code after it.
TEST_F(KeyBufferTest, StoresEntriesInTheirSlotsInLowMemory) {
    ASSERT_TRUE(keys.push('a', 0x1E));
    ASSERT_TRUE(keys.push(0, 0x4B));
    EXPECT_EQ(memory[0x41E], 'a');
    EXPECT_EQ(memory[0x41F], 0x1E);
    EXPECT_EQ(memory[0x420], 0);
    EXPECT_EQ(memory[0x421], 0x4B);
    EXPECT_EQ(keys.tail(), 34);
}

TEST_F(KeyBufferTest, SixteenPressesKeepFifteenAndTheSixteenthIsDropped) {
    for (int i = 0; i < 15; ++i) {
        EXPECT_TRUE(keys.push(static_cast<uint8_t>('a' + i), 0)) << i;
    }
    // The tail is at 60 and would wrap to 30, where the head is; storing this entry would make the
    // full buffer look empty.
    EXPECT_FALSE(keys.push('z', 0));
    EXPECT_EQ(keys.tail(), 60);  // the slot after it, 30, is the head
    auto first = keys.pop();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, 'a');
    // One read frees one slot.
    EXPECT_TRUE(keys.push('y', 0));
    EXPECT_FALSE(keys.push('x', 0));
    std::string order;
    while (auto entry = keys.pop()) {
        order += static_cast<char>(entry->first);
    }
    EXPECT_EQ(order, "bcdefghijklmnoy");
}

TEST_F(KeyBufferTest, HeadAndTailWrapFrom60To30) {
    // Move both positions to the last slot.
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(keys.push(1, 1));
        ASSERT_TRUE(keys.pop());
    }
    EXPECT_EQ(keys.head(), 60);
    EXPECT_EQ(keys.tail(), 60);
    ASSERT_TRUE(keys.push('p', 0x19));
    EXPECT_EQ(keys.tail(), 30);
    EXPECT_EQ(memory[0x400 + 60], 'p');
    EXPECT_EQ(memory[0x400 + 61], 0x19);
    ASSERT_TRUE(keys.push('q', 0x10));
    EXPECT_EQ(keys.tail(), 32);
    auto entry = keys.pop();
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, (std::pair<uint8_t, uint8_t>{'p', 0x19}));
    EXPECT_EQ(keys.head(), 30);
    entry = keys.pop();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->first, 'q');
    EXPECT_TRUE(keys.empty());
}

// Ten pairs bring both positions to 50. The fill then takes six slots, 50 to 60, and nine more, 30
// to 46, which is fifteen again.
TEST_F(KeyBufferTest, FullAcrossTheWrap) {
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(keys.push(0, 0));
        ASSERT_TRUE(keys.pop());
    }
    int stored = 0;
    while (keys.push(static_cast<uint8_t>(stored), 0)) {
        ++stored;
    }
    EXPECT_EQ(stored, 15);
    for (int i = 0; i < 15; ++i) {
        auto entry = keys.pop();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->first, i);
    }
    EXPECT_FALSE(keys.pop());
}

// The host thread pushes while the program thread pops: every key arrives
// once and in order (ThreadSanitizer checks the hand-over).
TEST_F(KeyBufferTest, OneWriterAndOneReaderOnTwoThreads) {
    // Each number below 65536 has its own pair of bytes, so a lost, doubled or swapped entry
    // cannot pass unnoticed.
    constexpr int kKeys = 20000;
    std::thread host([this] {
        for (int i = 0; i < kKeys; ++i) {
            while (!keys.push(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8))) {
                std::this_thread::yield();
            }
        }
    });
    int received = 0;
    bool in_order = true;
    while (received < kKeys) {
        if (auto entry = keys.pop()) {
            // The result is gathered and checked after the join: leaving the test early would
            // destroy a thread that is still joinable, which ends the process.
            in_order = in_order && entry->first == static_cast<uint8_t>(received) &&
                       entry->second == static_cast<uint8_t>(received >> 8);
            ++received;
        } else {
            std::this_thread::yield();
        }
    }
    host.join();
    EXPECT_TRUE(in_order);
    EXPECT_TRUE(keys.empty());
}

}  // namespace
