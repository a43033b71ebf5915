#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "console/bell.h"
#include "console/clock.h"
#include "console/console_flags.h"
#include "console/page.h"
#include "console/runtime_error.h"

// The page lock: a plain mutex, with the nesting of its holder counted beside
// it, so that an operation that holds it may call another that takes it. A
// thread finds itself as the owner only while it holds the mutex; any other
// thread waits on the mutex as on any other. Cheaper than a recursive mutex
// for the many small drawing calls: a taking that nests is a load and a
// count.
class PageLock {
  public:
    void lock() {
        const std::thread::id self = std::this_thread::get_id();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        mutex_.lock();
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }
    void unlock() {
        if (--depth_ == 0) {
            owner_.store(std::thread::id(), std::memory_order_relaxed);
            mutex_.unlock();
        }
    }

  private:
    std::mutex mutex_;
    // Written only by the holder of mutex_: the holder's own id, or none. A
    // thread reads its own id back only from its own store while it holds.
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // the holder's takings, under mutex_
};
using PageGuard = std::unique_lock<PageLock>;

// All display pages and the three page references. The program thread
// draws; the host thread's refresh reads the display page. Every operation
// that writes pages holds the page lock while it does, once per call, so the
// refresh never reads a page that is being rebuilt (it may still show a
// drawing half done). The program thread's own reads take no lock: no other
// thread writes pages.
class Screen {
  public:
    // bell sounds the tone of a printed bell character; with none the bell
    // keeps only its pause.
    Screen(ErrorState& errors, ConsoleFlags& flags, Bell* bell = nullptr, Clock* clock = nullptr);

    ErrorState& errors() { return errors_; }
    ConsoleFlags& flags() { return flags_; }
    Bell* bell() { return bell_; }
    // The console's clock, which the bell waits on; none: the bell does not
    // wait.
    Clock* clock() { return clock_; }

    // The page lock, for an operation that may write the pages. It nests, so
    // that an operation may call another. Each taking counts as a write.
    PageGuard lock() {
        PageGuard guard(mutex_);
        ++writes_;
        return guard;
    }
    // The page lock for the host thread, which only reads the pages: it
    // leaves the write count as it is.
    PageGuard lock_to_read() { return PageGuard(mutex_); }
    // How many times the pages were locked for writing; read under the lock.
    // The same count as before means the pages are as they were then, which
    // spares the refresh its comparison of an unchanged page.
    uint64_t writes() const { return writes_; }

    ScreenPage& active() { return *page(active_); }
    ScreenPage& source() { return *page(source_); }
    ScreenPage* display() { return page(display_); }  // null before the first mode is set
    int active_handle() const { return active_; }
    int source_handle() const { return source_; }
    void set_active(int handle) { active_ = handle; }
    void set_source(int handle) { source_ = handle; }
    int display_handle() const { return display_; }
    // Null when the handle names no live page.
    ScreenPage* page(int handle) {
        if (handle <= 0 || handle >= static_cast<int>(slots_.size()) || !slots_[handle]) {
            return nullptr;
        }
        return slots_[handle].get();
    }
    // Handles run from 1 to slot_count() - 1; page() is null for a free slot.
    int slot_count() const { return static_cast<int>(slots_.size()); }

    // set_screen_mode(mode, colour_switch, active, display, passed).
    void set_screen_mode(int32_t mode, int32_t colour_switch, int32_t active_page,
                         int32_t display_page, uint32_t passed);
    // copy_page(from, to): page numbers (>= 0) or negated image handles.
    void copy_page(int from, int to);
    // read_pixel(x, y) of the source page; callers pass pixels inside it.
    // Program thread only: it takes no lock.
    uint32_t read_pixel(int x, int y);
    // An off-screen copy of the active page, named by its negated handle; -1
    // when it cannot be made.
    int duplicate_page();
    void free_page(int handle);

    // Handshake word with the refresh while set_screen_mode rebuilds pages:
    // 0 -> 1 (set_screen_mode) -> 2 (refresh) -> 0 (set_screen_mode).
    std::atomic<uint32_t> display_pause{0};
    // Set when the pages were rebuilt: the refresh then paints in full.
    std::atomic<bool> pages_rebuilt{false};
    // The start-up text page may still switch to 80x50 on locate.
    bool startup_page_flag = false;

  private:
    int page_number_handle(int number);  // creates a page number on first use
    void wait_for_refresh_pause();

    ErrorState& errors_;
    ConsoleFlags& flags_;
    Bell* bell_;
    Clock* clock_;
    PageLock mutex_;
    uint64_t writes_ = 0;                             // under mutex_
    std::vector<std::unique_ptr<ScreenPage>> slots_;  // index = handle; slot 0 unused
    std::vector<int> page_table_;                     // page number -> handle (0 = none)
    int active_ = 0, display_ = 0, source_ = 0;
};
