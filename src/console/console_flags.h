#pragma once

#include <atomic>
#include <cstdint>

// The words the host thread and the program thread share. Each has one
// writer per direction; they are atomics so that the hand-over between the
// threads is well defined.
struct ConsoleFlags {
    std::atomic<uint8_t> exit_requested{0};       // ask the host to end the program
    std::atomic<uint8_t> stop_ordered{0};         // the host is shutting down: stop
    std::atomic<uint32_t> check_pending{0};       // call the checkpoint after this statement
    std::atomic<uint8_t> suspend_flags{0};        // bit 0: Pause holds the program thread
    std::atomic<uint32_t> threads_stopped{0};     // bit 0 program thread, bit 1 timer thread
    std::atomic<uint32_t> host_running{0};        // the refresh can answer display_pause
    std::atomic<int32_t> auto_display{1};         // non-zero: the host refreshes the window
    std::atomic<int32_t> full_screen_presses{0};  // full-screen key presses not yet handled
};
