// The browser's host: the program thread, the passes in the animation frames,
// the page's events, screenshots and recordings as downloads.
#include "platform/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "host/browser_shortcuts.h"
#include "present/page_image.h"
#include "present/png_encoder.h"

namespace {

// The local time of day in milliseconds: the timer's clock base. Read at
// once rather than waiting for the wall clock's next second, as the page has
// its milliseconds and must not hold the main thread.
// clang-format off
EM_JS(int, local_ms_since_midnight, (), {
    const now = new Date();
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 +
           now.getMilliseconds();
});
// clang-format on

// The program has ended: the page says so and offers to start again.
// clang-format off
EM_JS(void, tell_page_program_ended, (int exit_code, const char* message), {
    if (Module.onProgramEnd) {
        Module.onProgramEnd(exit_code, UTF8ToString(message));
    }
});
// clang-format on

// A file for the player to keep, named as the desktop names its screenshots,
// by the local time: boxing-YYYYMMDD-HHMMSS and the extension.
// clang-format off
EM_JS(void, download_file, (const uint8_t* bytes, int size, const char* extension,
                            const char* type), {
    const now = new Date();
    const two = (number) => String(number).padStart(2, "0");
    const name = "boxing-" + now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) +
                 "-" + two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds()) +
                 UTF8ToString(extension);
    const blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type: UTF8ToString(type)});
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    console.info("boxing: saved as " + name);
});
// clang-format on

}  // namespace

WebHost::WebHost(ProgramBody body) : body_(std::move(body)), host_(clock_, &bell_) {}

void WebHost::start(Size viewport) {
    Console& console = host_.console();
    console.clock_base.base_ticks = clock_.ticks();
    console.clock_base.base_ms = local_ms_since_midnight();
    // No desktop size: the page's full screen is the browser's, not the
    // refresh's. The window is the viewport from the start, as a desktop
    // window the player has resized: the page at the largest whole factor
    // that fits, in the middle.
    host_.start(window_, Size{}, DisplaySettings{}, KeyboardTakeOver{});
    host_.on_screenshot = [this] { screenshot(); };
    host_.route(HostEvent::resize(viewport.width, viewport.height), clock_.ticks());
    console.flags.host_running.store(1);
    // The main thread never waits for the program thread (a join blocks
    // the page, even of a thread that has ended): it is let go at once, and
    // program_done_ tells when it is over.
    std::thread([this] {
        host_.run_program(body_);
        program_done_.store(true);
    }).detach();
    // The browser's animation frames (the page's own loop: emscripten's
    // main loop would bring its whole browser library to every visit).
    emscripten_request_animation_frame_loop(&WebHost::frame, this);
}

int WebHost::frame(double, void* host) {
    auto& web_host = *static_cast<WebHost*>(host);
    web_host.pass();
    return web_host.finished_ ? 0 : 1;
}

void WebHost::pass() {
    bell_.play_pending();
    if (stopping_) {
        if (program_done_.load()) {
            finish();
        }
        return;
    }
    if (!host_.pass(*this)) {
        // The window closed or the program asked to end: the program thread
        // stops, and a later frame finishes once it has (the main thread
        // must not wait for it).
        host_.order_stop();
        stopping_ = true;
    }
}

std::optional<HostEvent> WebHost::next_event() {
    if (events_.empty()) {
        return std::nullopt;
    }
    HostEvent event = events_.front();
    events_.pop_front();
    return event;
}

PadHeld WebHost::pads(uint32_t) {
    return {};
}

void WebHost::finish() {
    host_.console().flags.host_running.store(0);
    finished_ = true;
    const int exit_code = exit_code_of ? exit_code_of(host_.exit_code()) : host_.exit_code();
    tell_page_program_ended(exit_code, host_.failure_message().c_str());
}

KeyAnswer WebHost::key_event(bool down, bool repeat, const BrowserKey& key, bool caps_lock,
                             bool num_lock) {
    // The browser's own shortcuts (reload, zoom, find ...) stay the
    // browser's, whatever the program would make of them.
    if (down && is_browser_shortcut(key)) {
        return KeyAnswer::kLeave;
    }
    std::vector<HostEvent> events;
    const bool taken = keyboard_.key_event(down, repeat, key, caps_lock, num_lock, events);
    events_.insert(events_.end(), events.begin(), events.end());
    return taken ? KeyAnswer::kTaken : KeyAnswer::kLeave;
}

void WebHost::screenshot() {
    std::optional<PageImage> image = copy_display_page(host_.console().screen);
    if (!image) {
        std::fprintf(stderr, "boxing: screenshot not saved: the screen shows no picture yet\n");
        return;
    }
    const std::vector<uint8_t> png = encode_png(*image);
    download_file(png.data(), static_cast<int>(png.size()), ".png", "image/png");
}

void WebHost::download_recording(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "boxing: this session is not recorded (a replay records nothing)\n");
        return;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::fclose(file);
    download_file(bytes.data(), static_cast<int>(bytes.size()), ".rec", "text/plain");
}

void WebHost::resize(Size viewport) {
    events_.push_back(HostEvent::resize(viewport.width, viewport.height));
}

void WebHost::focus(bool on) {
    if (!on) {
        // Keys held while the page loses the keyboard are released
        // elsewhere; the program lets go of them now.
        std::vector<HostEvent> releases;
        keyboard_.release_all(releases);
        events_.insert(events_.end(), releases.begin(), releases.end());
    }
    events_.push_back(HostEvent::focus(on));
}

void WebHost::click(int x, int y) {
    events_.push_back(HostEvent::click(x, y));
}
