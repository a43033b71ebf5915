// The headless machine: a console run with no window, no real time and
// nobody to answer its questions.
#include "host/headless.h"

#include "console/checkpoint.h"
#include "console/host_duties.h"

// The question is recorded before it is answered, so asked also holds those that fall back to
// default_answer. With answers {false, true}, the first gets No, the second Yes and a third
// default_answer.
bool HeadlessDialogs::ask_yes_no(const std::string& caption, const std::string& text) {
    asked.push_back({caption, text});
    tell(caption, text);
    if (answers.empty()) {
        return default_answer;
    }
    bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void HeadlessDialogs::show_message(const std::string& caption, const std::string& text) {
    shown.push_back({caption, text});
    tell(caption, text);
}

// Prints nothing while report is null, its initial value.
void HeadlessDialogs::tell(const std::string& caption, const std::string& text) const {
    if (report != nullptr) {
        std::fprintf(report, "boxing: %s: %s\n", caption.c_str(), text.c_str());
    }
}

HeadlessMachine::HeadlessMachine(Bell* bell) : console(clock, dialogs, bell) {
    // The clock has already moved on when this runs, and the duties come before on_wait.
    clock.on_delay = [this] {
        headless_duties(console);
        if (on_wait) {
            on_wait();
        }
    };
    console.errors.on_critical = [this](const CriticalError& error) {
        end_on_critical_error(console, error);
    };
}
