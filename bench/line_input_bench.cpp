#include <benchmark/benchmark.h>

#include <string>

#include "console/clock.h"
#include "console/dialogs.h"
#include "input/line_input.h"

namespace {

// A clock whose sleeps cost nothing and hand over the next key.
class KeyFeedingClock : public Clock {
  public:
    explicit KeyFeedingClock(std::string keys) : keys_(std::move(keys)) {}
    uint32_t ticks() override { return now_; }
    void delay(uint32_t ms) override {
        now_ += ms;
        if (ms != 0 && console != nullptr && console->keys.empty() && next_ < keys_.size()) {
            console->keys.push(static_cast<uint8_t>(keys_[next_++]), 0);
        }
    }
    void rewind() { next_ = 0; }
    Console* console = nullptr;

  private:
    std::string keys_;
    size_t next_ = 0;
    uint32_t now_ = 0;
};

class NoDialogs : public Dialogs {
  public:
    bool ask_yes_no(const std::string&, const std::string&) override { return true; }
    void show_message(const std::string&, const std::string&) override {}
};

// One typed line of `length` characters taken back with as many Backspaces:
// each deletion restores the page from its copy and reprints the line.
void type_and_delete(benchmark::State& state, bool deleting) {
    size_t length = static_cast<size_t>(state.range(0));
    std::string keys(length, 'x');
    if (deleting) {
        keys += std::string(length, '\b');
    }
    keys += '\r';
    KeyFeedingClock clock(keys);
    NoDialogs dialogs;
    Console console(clock, dialogs);
    clock.console = &console;
    console.screen.set_screen_mode(12, 0, 0, 0, 1);
    std::string name;
    InputTarget target = InputTarget::text(&name);
    for (auto _ : state) {
        clock.rewind();
        auto& page = console.screen.active();
        page.cursor_row = 10;
        page.cursor_column = 1;
        input_values(console, {&target, 1}, false);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}

}  // namespace

static void BM_TypeLine(benchmark::State& state) {
    type_and_delete(state, false);
}
BENCHMARK(BM_TypeLine)->Arg(10)->Arg(100);

static void BM_TypeAndDeleteLine(benchmark::State& state) {
    type_and_delete(state, true);
}
BENCHMARK(BM_TypeAndDeleteLine)->Arg(10)->Arg(100);
