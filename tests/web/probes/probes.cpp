// The browser tests' probes on the web platform: what the page's address asks
// for after "#", in place of the game. "pace-figures": the pacer's 10 ms sleep
// as the browser gives it, over many sleeps, printed as one line for the
// figures script. "dialog-probe": one question in the program's dialog, the
// buttons' places on the page first and then the answer, for the tests of the
// dialog's keys and clicks.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "game/real_pacer.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_host.h"
#include "present/window_dialogs.h"

namespace {

// clang-format off
EM_JS(bool, page_asks_for, (const char* probe), {
    return location.hash == "#" + UTF8ToString(probe);
});
// clang-format on

void probe_dialog(Console& console) {
    // A page to draw the dialog over, as the game's.
    console.screen.set_screen_mode(12, 0, 0, 0, 1);
    const DialogRequest request{"Unhandled Error #5", "Line:1\nIllegal function call\nContinue?"};
    for (const DialogButton& button : layout_dialog(request, 640, 480).buttons) {
        std::printf("dialog button %s: %d %d %d %d\n", button.label.c_str(), button.rect.x,
                    button.rect.y, button.rect.width, button.rect.height);
    }
    const bool yes = console.dialogs.ask_yes_no(request.caption, request.text);
    std::printf("dialog answered: %s\n", yes ? "yes" : "no");
}

void measure_pace() {
    constexpr int kSleeps = 300;
    SteadyPaceTime time;
    std::vector<double> waits;
    for (int sleep = 0; sleep < kSleeps; ++sleep) {
        const auto start = time.now();
        time.sleep_until(start + std::chrono::milliseconds(10));
        waits.push_back(std::chrono::duration<double, std::milli>(time.now() - start).count());
    }
    std::sort(waits.begin(), waits.end());
    double sum = 0;
    for (double wait : waits) {
        sum += wait;
    }
    std::printf("pace figures: %d sleeps of 10 ms: mean %.3f ms, p95 %.3f ms, max %.3f ms\n",
                kSleeps, sum / kSleeps, waits[kSleeps * 95 / 100], waits.back());
}

}  // namespace

int main() {
    const bool pace = page_asks_for("pace-figures");
    auto* host = new WebHost([pace](Console& console) {
        if (pace) {
            measure_pace();
        } else {
            probe_dialog(console);
        }
    });
    host->start(page_canvas_size());
    hand_host_to_page(host);
    return 0;
}
