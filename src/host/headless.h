#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/bell.h"
#include "console/clock.h"
#include "console/console.h"
#include "console/dialogs.h"

// Time for a run without a window: it moves only when the program waits, by
// as much as the wait asks, so that nothing waits for real. on_delay acts
// while the program waits, as a host thread would (feed a key, order a
// stop).
class HeadlessClock : public Clock {
  public:
    uint32_t ticks() override { return now; }
    void delay(uint32_t ms) override {
        now += ms;
        last_delay = ms;
        ++delays;
        if (on_delay) {
            on_delay();
        }
    }

    uint32_t now = 0;
    uint32_t last_delay = 0;
    int delays = 0;
    std::function<void()> on_delay;
};

// Message boxes with nobody to see them: each is kept (and told on report,
// when given), and a question takes the next of answers, else
// default_answer.
class HeadlessDialogs : public Dialogs {
  public:
    struct Shown {
        std::string caption;
        std::string text;
    };

    bool ask_yes_no(const std::string& caption, const std::string& text) override;
    void show_message(const std::string& caption, const std::string& text) override;

    std::deque<bool> answers;
    bool default_answer = true;
    std::FILE* report = nullptr;
    std::vector<Shown> asked;
    std::vector<Shown> shown;

  private:
    void tell(const std::string& caption, const std::string& text) const;
};

// A console with no platform under it: the headless clock and dialogs, and
// at each wait of the program the duties a host loop would do (the stop
// once the program asks to end, the refresh that typed input waits for),
// then on_wait. A critical error ends the process as it does in the window.
class HeadlessMachine {
  public:
    explicit HeadlessMachine(Bell* bell = nullptr);
    HeadlessMachine(const HeadlessMachine&) = delete;
    HeadlessMachine& operator=(const HeadlessMachine&) = delete;

    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console;
    std::function<void()> on_wait;
};
