// The screen: the display pages, the screen mode and the page lock that the
// program thread and the refresh share.
#include "console/screen.h"

#include <chrono>
#include <new>
#include <thread>

namespace {

// Keeps the display pages in slots and changes, copies, reads and frees them. A handle is an index
// into the slots; the page table maps page numbers to handles, and the active, display and source
// pages are handles too. Changes to the slots are made under the page lock, and a mode change
// first asks the refresh to pause. Copies made by a program live in the same slots but outside the
// page table, and are known to it by negated handles.
constexpr uint32_t kModeGiven = 1;
constexpr uint32_t kActiveGiven = 4;
constexpr uint32_t kDisplayGiven = 8;
constexpr uint32_t kInPageTable = 2;

// Has to agree with the modes make_mode_page knows, because set_screen_mode does not look at its
// result.
bool mode_has_page(int32_t mode) {
    return mode >= 0 && mode <= 13 && !(mode >= 3 && mode <= 6);
}

}  // namespace

// Slot 0 stays empty, so handle 0 in the page table means that the number has no page yet.
Screen::Screen(ErrorState& errors, ConsoleFlags& flags, Bell* bell, Clock* clock)
    : errors_(errors), flags_(flags), bell_(bell), clock_(clock), slots_(1), page_table_(1, 0) {}

// The number must not be negative, and callers hold the page lock because this may grow both
// tables.
int Screen::page_number_handle(int number) {
    if (number >= static_cast<int>(page_table_.size())) {
        page_table_.resize(number + 1, 0);
    }
    if (page_table_[number] == 0) {
        // A page number used for the first time gets a page of the current mode.
        ScreenPage* first = page(page_table_[0]);
        auto created = std::make_unique<ScreenPage>();
        if (first != nullptr) {
            make_mode_page(first->mode, 0, 0, *created);
            created->font = first->font;
        } else {
            make_mode_page(0, 0, 0, *created);
        }
        created->flags |= kInPageTable;
        slots_.push_back(std::move(created));
        page_table_[number] = static_cast<int>(slots_.size()) - 1;
    }
    return page_table_[number];
}

// display_pause goes from 0 to 1 here, to 2 when the refresh answers, and back to 0 in
// set_screen_mode. If it is not 0 on entry, this returns without waiting.
void Screen::wait_for_refresh_pause() {
    uint32_t idle = 0;
    if (!display_pause.compare_exchange_strong(idle, 1)) {
        return;
    }
    // The refresh answers within one of its passes; a host that is shutting
    // down answers no more, so the stop order ends the wait as well.
    while (display_pause.load() != 2 && flags_.stop_ordered.load() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Screen::set_screen_mode(int32_t mode, int32_t /*colour_switch*/, int32_t active_page,
                             int32_t display_page, uint32_t passed) {
    if (errors_.pending()) {
        return;
    }
    if (startup_page_flag && !(passed == kModeGiven && mode == 0)) {
        startup_page_flag = false;
    }
    bool change = false;
    if (passed & kModeGiven) {
        if (mode < 0) {
            if (page(-mode) == nullptr) {
                errors_.raise(kInvalidHandle);
            }
            return;  // images as screens are not supported further
        }
        if (!mode_has_page(mode)) {
            errors_.raise(kIllegalFunctionCall);
            return;
        }
        ScreenPage* first = page(page_table_[0]);
        change = first == nullptr || first->mode != mode;
    }
    // Page numbers are checked before anything is changed, so a rejected call leaves the pages as
    // they were.
    if ((passed & kActiveGiven) && active_page < 0) {
        errors_.raise(kIllegalFunctionCall);
        return;
    }
    if ((passed & kDisplayGiven) && display_page < 0) {
        errors_.raise(kIllegalFunctionCall);
        return;
    }
    bool switch_pages = (passed & (kActiveGiven | kDisplayGiven)) != 0;
    if (!change && !switch_pages) {
        return;
    }

    bool paused = false;
    // Waiting happens before the page lock is taken, which leaves the lock free for the refresh
    // until it answers.
    if (change && flags_.host_running.load() != 0 && flags_.auto_display.load() != 0) {
        wait_for_refresh_pause();
        paused = true;
    }
    {
        auto guard = lock();
        if (change) {
            ScreenPage* first = page(page_table_[0]);
            // Read before the old pages are destroyed; make_mode_page uses them to choose the
            // font.
            int columns = first ? first->text_columns() : 0;
            int rows = first ? first->text_rows() : 0;
            // Only numbered pages are dropped. Program copies keep their slots, and the new page
            // goes at the end, so their handles still hold: with a copy in slot 2 as the last
            // slot, the new page 0 gets slot 3.
            for (int handle : page_table_) {
                if (handle != 0) {
                    slots_[handle].reset();
                }
            }
            page_table_.assign(1, 0);
            auto created = std::make_unique<ScreenPage>();
            make_mode_page(mode, columns, rows, *created);
            created->flags |= kInPageTable;
            slots_.push_back(std::move(created));
            page_table_[0] = static_cast<int>(slots_.size()) - 1;
            active_ = display_ = source_ = page_table_[0];
        }
        if (switch_pages) {
            // A given active page with no display page names both.
            int32_t shown = (passed & kDisplayGiven) ? display_page : active_page;
            if (passed & kActiveGiven) {
                active_ = page_number_handle(active_page);
                source_ = active_;
            }
            display_ = page_number_handle(shown);
        }
    }
    // Set before the pause is lifted, so a resuming refresh already finds the flag.
    if (change) {
        pages_rebuilt.store(true);
    }
    if (paused) {
        display_pause.store(0);
    }
}

void Screen::copy_page(int from, int to) {
    if (errors_.pending()) {
        return;
    }
    auto guard = lock();
    // Zero and above is a page number, created on first use; below zero is a negated handle.
    auto resolve = [this](int reference) -> ScreenPage* {
        return reference >= 0 ? page(page_number_handle(reference)) : page(-reference);
    };
    ScreenPage* source_page = resolve(from);
    ScreenPage* target = resolve(to);
    if (source_page == nullptr || target == nullptr) {
        errors_.raise(kIllegalFunctionCall);
        return;
    }
    if (source_page == target) {
        return;
    }
    bool same_shape = source_page->width == target->width &&
                      source_page->height == target->height &&
                      source_page->bytes_per_pixel == target->bytes_per_pixel;
    // Every source colour must fit the target: a mode 1 page (mask 3) can go to mode 13 (mask
    // 255), but not the other way.
    if (!same_shape ||
        (source_page->bytes_per_pixel == 1 && target->colour_mask < source_page->colour_mask)) {
        errors_.raise(kIllegalFunctionCall);
        return;
    }
    target->pixels = source_page->pixels;
}

uint32_t Screen::read_pixel(int x, int y) {
    // Pages are written on this thread alone, so its reads need no lock.
    ScreenPage& page = source();
    if (x < 0 || y < 0 || x >= page.width || y >= page.height) {
        return 0;
    }
    if (page.bytes_per_pixel == 1) {
        return page.pixel(x, y) & page.colour_mask;
    }
    // Bytes are joined with the lowest first, so a text cell holding 32 and 7 reads as 0x0720.
    size_t at = (static_cast<size_t>(y) * page.width + x) * page.bytes_per_pixel;
    uint32_t value = 0;
    for (int byte = page.bytes_per_pixel - 1; byte >= 0; --byte) {
        value = (value << 8) | page.pixels[at + byte];
    }
    return value;
}

int Screen::duplicate_page() {
    auto guard = lock();
    try {
        auto copy = std::make_unique<ScreenPage>(active());
        // Without the page-table bit, free_page will accept the copy.
        copy->flags = 5;  // owns its stores; not a screen page
        slots_.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return -(static_cast<int>(slots_.size()) - 1);
}

void Screen::free_page(int handle) {
    auto guard = lock();
    int slot = handle < 0 ? -handle : handle;
    ScreenPage* freed = page(slot);
    if (freed == nullptr) {
        return;
    }
    if (freed->flags & kInPageTable) {
        errors_.raise(kIllegalFunctionCall);
        return;
    }
    if (active_ == slot) {
        active_ = page_table_[0];
    }
    if (source_ == slot) {
        source_ = page_table_[0];
    }
    // Slots in the middle are only emptied, since removing them would shift the handles after
    // them. A dropped handle at the end can be given out again by the next copy.
    slots_[slot].reset();
    // Trailing empty slots are dropped so that repeated copies do not grow the table.
    while (slots_.size() > 1 && !slots_.back()) {
        slots_.pop_back();
    }
}
