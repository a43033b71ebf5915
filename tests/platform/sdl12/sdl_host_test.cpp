#include "platform/sdl12/sdl_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/checkpoint.h"
#include "support/png_image.h"
#include "support/temporary_folder.h"

// The host runs with SDL's dummy video driver here (no display needed); the
// window tests under tests/window run the real window under Xvfb.

// SDL 1.2 compat keeps a little memory of every SDL_SetVideoMode that
// changes the mode (its own surface records), which LeakSanitizer reports at
// the end of the host runs here; that memory is the library's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL-1.2.so\nleak:libSDL2-2.0.so\n";
}

namespace {

void push_key(SDLKey key, uint16_t unicode, SDLMod mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.unicode = unicode;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

void push_quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

// Waits on the program thread, as the console's waiting operations do,
// until the host orders the stop.
void wait_for_stop(Console& console) {
    while (console.flags.stop_ordered.load() == 0) {
        console.clock.delay(5);
    }
}

struct SdlHostTest : ::testing::Test {
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
};

TEST_F(SdlHostTest, BodyThatEndsEndsTheProgram) {
    SdlHost host([](Console& console) { console.screen.set_screen_mode(12, 0, 0, 0, 1); });
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.console().flags.threads_stopped.load(), 3u);
    EXPECT_EQ(host.console().flags.stop_ordered.load(), 1);
    EXPECT_EQ(host.console().flags.host_running.load(), 0u);
}

TEST_F(SdlHostTest, StartUpStateBeforeTheFirstStatement) {
    struct Seen {
        int mode = -1;
        bool startup_flag = false;
        uint8_t head = 0, tail = 0;
        uint32_t host_running = 0;
        uint32_t base_ticks = 0;
    } seen;
    SdlHost host([&seen](Console& console) {
        seen.mode = console.screen.display()->mode;
        seen.startup_flag = console.screen.startup_page_flag;
        seen.head = console.keys.head();
        seen.tail = console.keys.tail();
        // The host loop starts right after the threads: wait for it.
        while (console.flags.host_running.load() == 0) {
            console.clock.delay(1);
        }
        seen.host_running = console.flags.host_running.load();
        seen.base_ticks = console.clock_base.base_ticks;
    });
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(seen.mode, 0);
    EXPECT_TRUE(seen.startup_flag);
    EXPECT_EQ(seen.head, 30);
    EXPECT_EQ(seen.tail, 30);
    EXPECT_EQ(seen.host_running, 1u);
    EXPECT_GT(seen.base_ticks, 0u) << "the clock base waited for the next second";
    // The window is drawn by SDL's software path, not a software OpenGL
    // renderer that would cost some 80 MB.
    ASSERT_NE(std::getenv("SDL_RENDER_DRIVER"), nullptr);
    EXPECT_STREQ(std::getenv("SDL_RENDER_DRIVER"), "software");
    ASSERT_NE(std::getenv("SDL_FRAMEBUFFER_ACCELERATION"), nullptr);
    EXPECT_STREQ(std::getenv("SDL_FRAMEBUFFER_ACCELERATION"), "0");
}

TEST_F(SdlHostTest, WindowFollowsThePageAndClosingEndsTheRun) {
    std::atomic<bool> startup_window_seen{false};
    std::atomic<bool> stopped_by_host{false};
    int sizes_before_mode_12[2] = {0, 0};
    SdlHost host([&](Console& console) {
        while (!startup_window_seen.load() && console.flags.stop_ordered.load() == 0) {
            console.clock.delay(5);
        }
        console.screen.set_screen_mode(12, 0, 0, 0, 1);
        wait_for_stop(console);
        stopped_by_host.store(true);
    });
    int passes = 0;
    host.after_pass = [&](SdlHost& h) {
        ++passes;
        const DisplayRefresh* refresh = h.refresh();
        if (!startup_window_seen.load() && refresh->window_width() != 0) {
            sizes_before_mode_12[0] = refresh->window_width();
            sizes_before_mode_12[1] = refresh->window_height();
            startup_window_seen.store(true);
        }
        if (refresh->window_height() == 480) {
            push_quit();
        }
        if (passes > 2000) {
            push_quit();  // a hung test ends anyway
        }
    };
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(sizes_before_mode_12[0], 640);
    EXPECT_EQ(sizes_before_mode_12[1], 400);
    EXPECT_EQ(host.refresh()->window_width(), 640);
    EXPECT_EQ(host.refresh()->window_height(), 480);
    EXPECT_TRUE(stopped_by_host.load());
    EXPECT_EQ(host.console().flags.threads_stopped.load(), 3u);
    EXPECT_LT(passes, 2000);
}

TEST_F(SdlHostTest, KeysReachTheKeyBufferExceptWhileADialogIsOpen) {
    struct Step {
        SDLKey key;
        uint16_t unicode;
    };
    // Answers for four dialogs in turn, sent only while one is open.
    std::deque<Step> answers = {{SDLK_y, 'y'}, {SDLK_n, 'n'}, {SDLK_RETURN, 13}, {SDLK_ESCAPE, 27}};
    std::vector<bool> answered;
    bool buffer_had_key_before = false;
    bool buffer_empty_after = false;
    std::atomic<bool> key_sent{false};

    SdlHost host([&](Console& console) {
        while (console.keys.empty() && console.flags.stop_ordered.load() == 0) {
            console.clock.delay(5);
        }
        buffer_had_key_before = !console.keys.empty();
        while (console.keys.pop()) {
        }
        for (int question = 0; question < 4; ++question) {
            answered.push_back(console.dialogs.ask_yes_no(
                "Unhandled Error #5", "Line: 1\nIllegal function call\nContinue?"));
        }
        buffer_empty_after = console.keys.empty();
    });
    bool answer_pending = false;
    int passes = 0;
    host.after_pass = [&](SdlHost& h) {
        if (!key_sent.exchange(true)) {
            push_key(SDLK_a, 'a');
        }
        // One answer per open dialog; the dialog closes on the pass that
        // takes the key.
        if (h.dialog_open() && !answer_pending && !answers.empty()) {
            push_key(answers.front().key, answers.front().unicode);
            answers.pop_front();
            answer_pending = true;
        } else if (!h.dialog_open()) {
            answer_pending = false;
        }
        if (++passes > 3000) {
            push_quit();
        }
    };
    EXPECT_EQ(host.run(), 0);
    EXPECT_TRUE(buffer_had_key_before);
    EXPECT_EQ(answered, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(buffer_empty_after) << "dialog keys do not reach the KeyBuffer";
}

TEST_F(SdlHostTest, ErrorDialogIsDrawnOverThePageAndAnsweredByKeys) {
    std::atomic<int> reached{0};
    SdlHost host([&](Console& console) {
        console.screen.set_screen_mode(12, 0, 0, 0, 1);
        console.screen.set_screen_mode(5, 0, 0, 0, 1);  // error 5
        checkpoint(console, 7);
        reached.store(1);  // Yes: on with the next statement
        console.screen.set_screen_mode(14, 0, 0, 0, 1);
        checkpoint(console, 8);
        reached.store(2);  // not reached: No ends the program
    });
    uint32_t title_pixel = 0;
    int passes_open = 0;
    int answers = 0;
    host.after_pass = [&](SdlHost& h) {
        if (!h.dialog_open()) {
            passes_open = 0;
            return;
        }
        // Two passes later a refresh has drawn it.
        if (++passes_open == 3) {
            SDL_Surface* surface = SDL_GetVideoSurface();
            DialogRequest shown{"Unhandled Error #5", "Line:7\nIllegal function call\nContinue?"};
            DialogLayout layout = layout_dialog(shown, surface->w, surface->h);
            int x = layout.title.x + layout.title.width - 4;
            int y = layout.title.y + 2;
            // The colour the pixel stands for, at whatever depth the surface has.
            const uint8_t* pixel = static_cast<const uint8_t*>(surface->pixels) +
                                   y * surface->pitch + x * surface->format->BytesPerPixel;
            Uint32 value = 0;
            std::memcpy(&value, pixel, surface->format->BytesPerPixel);
            Uint8 red = 0;
            Uint8 green = 0;
            Uint8 blue = 0;
            SDL_GetRGB(value, surface->format, &red, &green, &blue);
            title_pixel = static_cast<uint32_t>(red << 16 | green << 8 | blue);
            push_key(answers == 0 ? SDLK_y : SDLK_n, answers == 0 ? 'y' : 'n');
            ++answers;
        }
    };
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(reached.load(), 1);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(title_pixel & 0xFFFFFF, 0x0000AAu) << "the caption bar";
}

TEST_F(SdlHostTest, ClosingTheWindowAnswersAnOpenDialogNo) {
    std::atomic<int> answer{-1};
    SdlHost host([&](Console& console) {
        answer.store(console.dialogs.ask_yes_no("Unhandled Error #5", "Continue?") ? 1 : 0);
        wait_for_stop(console);
    });
    int passes = 0;
    host.after_pass = [&](SdlHost& h) {
        if (h.dialog_open() || ++passes > 2000) {
            push_quit();
        }
    };
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(answer.load(), 0);
    EXPECT_EQ(host.console().flags.threads_stopped.load(), 3u);
}

TEST_F(SdlHostTest, ModeSwitchesAndDrawingThenTheWindowIsClosed) {
    // The program thread switches modes and draws while the host refreshes,
    // then the window is closed; run under ThreadSanitizer this shows the
    // hand-over of the page and of the stop race-free.
    std::atomic<bool> drawn{false};
    SdlHost host([&drawn](Console& console) {
        for (int round = 0; round < 6; ++round) {
            console.screen.set_screen_mode(round % 2 == 0 ? 12 : 13, 0, 0, 0, 1);
            for (int frame = 0; frame < 20; ++frame) {
                {
                    auto guard = console.screen.lock();
                    ScreenPage& page = console.screen.active();
                    for (int x = 0; x < page.width; ++x) {
                        page.put(x, (frame * 7) % page.height, static_cast<uint32_t>(frame));
                    }
                    page.palette[1] = 0xFF000000u | static_cast<uint32_t>(frame);
                }
                console.clock.delay(2);
            }
        }
        drawn.store(true);
        wait_for_stop(console);
        stop_program_thread(console);
    });
    int passes = 0;
    host.after_pass = [&](SdlHost&) {
        if (drawn.load() || ++passes > 3000) {
            push_quit();
        }
    };
    EXPECT_EQ(host.run(), 0);
    EXPECT_TRUE(drawn.load());
    EXPECT_EQ(host.console().flags.threads_stopped.load(), 3u);
    // Mode 13 was the last: its 320x200 page at the window's whole factor.
    EXPECT_EQ(host.refresh()->page_size(), (Size{320, 200}));
    int factor = host.refresh()->window_width() / 320;
    EXPECT_GE(factor, 1);
    EXPECT_EQ(host.refresh()->window_width(), 320 * factor);
    EXPECT_EQ(host.refresh()->window_height(), 200 * factor);
}

TEST_F(SdlHostTest, OffScreenAskedForByNameRuns) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlHost host([](Console& console) { console.screen.set_screen_mode(12, 0, 0, 0, 1); });
    EXPECT_EQ(host.run(), 0);
}

// A stop signal ends the run by the orderly stop that closing the window
// makes: the program thread stops at its wait, the host at the next pass.
struct HostStopSignalTest : SdlHostTest, ::testing::WithParamInterface<int> {};

TEST_P(HostStopSignalTest, EndsTheRunInOrder) {
    std::atomic<bool> stopped_by_host{false};
    SdlHost host([&](Console& console) {
        wait_for_stop(console);
        stopped_by_host.store(true);
    });
    int passes = 0;
    host.after_pass = [&](SdlHost&) {
        if (++passes == 3) {
            raise(GetParam());
        }
        if (passes > 2000) {
            push_quit();  // a hung test ends anyway
        }
    };
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(passes, 3);
    EXPECT_TRUE(stopped_by_host.load());
    EXPECT_EQ(host.console().flags.threads_stopped.load(), 3u);
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, HostStopSignalTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST_F(SdlHostTest, AStopSignalDuringStartUpEndsTheRunBeforeTheWindowOpens) {
    SdlHost host([](Console& console) { wait_for_stop(console); });
    raise(SIGTERM);
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.refresh()->window_width(), 0);
    EXPECT_EQ(host.console().flags.threads_stopped.load(), 3u);
}

// Sets an environment variable for one scope, then puts the old value back.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(SdlHostTest, DisplaySettingsTellHowThePlayerLeftTheWindow) {
    SdlHost host(
        [](Console& console) {
            console.screen.set_screen_mode(12, 0, 0, 0, 1);
            wait_for_stop(console);
        },
        {1, false});
    EXPECT_EQ(host.display_settings().scale, 1) << "before run: how the window starts";
    int step = 0;
    int passes = 0;
    host.after_pass = [&](SdlHost& h) {
        const DisplayRefresh& refresh = *h.refresh();
        if (step == 0 && refresh.window_width() == 640 && refresh.window_height() == 480) {
            SDL_Event resize{};
            resize.type = SDL_VIDEORESIZE;
            resize.resize.w = 1300;
            resize.resize.h = 1000;
            SDL_PushEvent(&resize);
            step = 1;
        } else if (step == 1 && refresh.window_width() == 1300) {
            SDL_Event alt{};
            alt.type = SDL_KEYDOWN;
            alt.key.keysym.sym = SDLK_LALT;
            alt.key.keysym.mod = KMOD_LALT;
            SDL_PushEvent(&alt);
            push_key(SDLK_RETURN, 13, KMOD_LALT);
            alt.type = SDL_KEYUP;
            SDL_PushEvent(&alt);
            step = 2;
        } else if (step == 2 && refresh.full_screen() != FullScreen::kWindow) {
            push_quit();
            step = 3;
        }
        if (++passes > 3000) {
            push_quit();
        }
    };
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(step, 3);
    EXPECT_EQ(host.display_settings().scale, 2) << "the factor of the resized window";
    EXPECT_TRUE(host.display_settings().full_screen);
}

// The start-up failures come last: once SDL's video failed to start, SDL 1.2
// compat fails every later start in the same process (ctest runs each test
// in a process of its own).

// Runs a host that must fail to start; what it printed goes to error.
void expect_start_up_failure(std::string& error) {
    bool ran = false;
    SdlHost host([&ran](Console&) { ran = true; });
    testing::internal::CaptureStderr();
    int code = host.run();
    error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, SdlHost::kSdlInitFailed);
    EXPECT_FALSE(ran);
    // The last line is the program's (a library may have spoken before it).
    size_t message = error.rfind("Unable to init SDL: ");
    ASSERT_NE(message, std::string::npos) << error;
    EXPECT_TRUE(message == 0 || error[message - 1] == '\n') << error;
    EXPECT_EQ(error.find('\n', message), error.size() - 1) << error;
}

TEST_F(SdlHostTest, FailedSdlInitEndsWithCode100) {
    setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
    std::string error;
    expect_start_up_failure(error);
}

// With no display SDL would draw off screen: a game nobody can see or close.
TEST_F(SdlHostTest, NoDisplayEndsWithCode100) {
    if (access("/dev/dri", F_OK) == 0) {
        GTEST_SKIP() << "a graphics device could give SDL a display of its own";
    }
    unsetenv("SDL_VIDEODRIVER");
    ScopedEnvironment display("DISPLAY", nullptr);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
    std::string error;
    expect_start_up_failure(error);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

TEST_F(SdlHostTest, PrintScreenSavesThePageAndNeverReachesTheGame) {
    TemporaryFolder folder;
    const std::string shots = folder.file("shots");
    std::atomic<bool> drawn{false};
    ScreenPage drawn_page;
    uint32_t key_pressed_after = 1;
    bool buffer_empty_after = false;
    SdlHost host([&](Console& console) {
        console.screen.set_screen_mode(12, 0, 0, 0, 1);
        {
            auto guard = console.screen.lock();
            ScreenPage& page = console.screen.active();
            for (int x = 0; x < page.width; ++x) {
                page.put(x, x % page.height, static_cast<uint32_t>(x % 16));
            }
            drawn_page = page;
        }
        console.key_pressed.store(0);
        drawn.store(true);
        wait_for_stop(console);
        key_pressed_after = console.key_pressed.load();
        buffer_empty_after = console.keys.empty();
    });
    host.set_screenshot_folder(shots);
    bool sent = false;
    int passes = 0;
    host.after_pass = [&](SdlHost&) {
        if (drawn.load() && !sent) {
            push_key(SDLK_PRINT, 0);
            sent = true;
        }
        const bool saved = std::filesystem::exists(shots) && !std::filesystem::is_empty(shots);
        if (saved || ++passes > 2000) {
            push_quit();
        }
    };
    EXPECT_EQ(host.run(), 0);
    ASSERT_TRUE(std::filesystem::exists(shots));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(shots)) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    RgbImage saved;
    ASSERT_TRUE(read_png(files[0].string(), saved));
    EXPECT_TRUE(saved == page_image(drawn_page));
    EXPECT_EQ(key_pressed_after, 0u) << "Print Screen counted as a key press";
    EXPECT_TRUE(buffer_empty_after);
}

}  // namespace
