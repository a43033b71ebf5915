#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/bell.h"
#include "console/clock.h"
#include "console/dialogs.h"

// A clock that never sleeps: each delay moves time on at once. on_delay lets
// a test act while the code under test waits (feed a key, order a stop).
class ManualClock : public Clock {
  public:
    uint32_t ticks() override { return now; }
    void delay(uint32_t ms) override {
        now += ms;
        ++delays;
        if (on_delay) {
            on_delay();
        }
    }
    uint32_t now = 0;
    int delays = 0;
    std::function<void()> on_delay;
};

// Dialogs answered from a queue (Yes when it is empty); every question is kept.
class ScriptedDialogs : public Dialogs {
  public:
    bool ask_yes_no(const std::string& caption, const std::string& text) override {
        asked.push_back({caption, text});
        if (answers.empty()) {
            return true;
        }
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void show_message(const std::string& caption, const std::string& text) override {
        shown.push_back({caption, text});
    }
    struct Shown {
        std::string caption;
        std::string text;
    };
    std::deque<bool> answers;
    std::vector<Shown> asked;
    std::vector<Shown> shown;
};

// A bell that keeps every tone it was asked to sound.
class RecordingBell : public Bell {
  public:
    void sound(const Tone& tone) override { tones.push_back(tone); }
    std::vector<Tone> tones;
};
