#include <gtest/gtest.h>

#include <cstdio>

#include "console/checkpoint.h"
#include "platform/sdl12/sdl_host.h"

// Not a unit test: tests/window/run_window_tests.sh runs this under Xvfb with
// the real video driver (it is disabled for ctest, which has no display). The
// program stays on the start-up text page until the first key, then switches
// to mode 12; it prints every KeyBuffer entry as "key CHARACTER SCAN" so that
// the script can check what its xdotool keys became. The key E raises error
// 5, whose dialog the script closes the window on. Closing the window ends
// it.

namespace {

void report(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

void probe_body(Console& console) {
    report("ready\n");
    bool mode_12 = false;
    for (;;) {
        if (console.flags.stop_ordered.load() != 0) {
            stop_program_thread(console);
        }
        auto entry = console.keys.pop();
        if (!entry) {
            console.clock.delay(5);
            continue;
        }
        std::printf("key %d %d\n", entry->first, entry->second);
        std::fflush(stdout);
        if (entry->first == 'e') {
            console.screen.set_screen_mode(5, 0, 0, 0, 1);
            checkpoint(console, 1);
            report("answered\n");
        }
        if (!mode_12) {
            console.screen.set_screen_mode(12, 0, 0, 0, 1);
            mode_12 = true;
            report("mode 12\n");
        }
    }
}

TEST(WindowProbe, DISABLED_ShowsTheWindowAndReportsKeys) {
    SdlHost host(probe_body);
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.console().flags.threads_stopped.load(), 3u);
    report("ended\n");
}

}  // namespace
