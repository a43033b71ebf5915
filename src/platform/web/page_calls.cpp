// The page's calls into the program: its key, resize, focus, click and
// visibility events, the screenshot and record controls, and whether the game
// is paused.
#include "platform/web/page_calls.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>

#include "session/recording_file.h"

namespace {

// The modifier bits of web_key_event, as page.js packs them.
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kAltGraph = 8;
constexpr int kCapsLock = 16;
constexpr int kNumLock = 32;

Size within_largest_canvas(int width, int height) {
    return {std::clamp(width, 1, kLargestCanvas.width),
            std::clamp(height, 1, kLargestCanvas.height)};
}

// clang-format off
EM_JS(int, laid_out_canvas_width, (), { return Module.canvasSize[0]; });
EM_JS(int, laid_out_canvas_height, (), { return Module.canvasSize[1]; });
// clang-format on

// clang-format off
EM_JS(void, tell_page_host_started, (WebHost * host), {
    Module.host = host;
    if (Module.onHostStarted) {
        Module.onHostStarted();
    }
});
// clang-format on

bool exists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

}  // namespace

Size page_canvas_size() {
    return within_largest_canvas(laid_out_canvas_width(), laid_out_canvas_height());
}

void hand_host_to_page(WebHost* host) {
    tell_page_host_started(host);
}

extern "C" {

EMSCRIPTEN_KEEPALIVE int web_key_event(WebHost* host, int down, int repeat, const char* code,
                                       const char* key, int modifiers) {
    BrowserKey event{code,
                     key,
                     (modifiers & kShift) != 0,
                     (modifiers & kCtrl) != 0,
                     (modifiers & kAlt) != 0,
                     (modifiers & kAltGraph) != 0};
    return static_cast<int>(host->key_event(
        down != 0, repeat != 0, event, (modifiers & kCapsLock) != 0, (modifiers & kNumLock) != 0));
}

EMSCRIPTEN_KEEPALIVE void web_resize(WebHost* host, int width, int height) {
    host->resize(within_largest_canvas(width, height));
}

EMSCRIPTEN_KEEPALIVE void web_focus(WebHost* host, int on) {
    host->focus(on != 0);
}

EMSCRIPTEN_KEEPALIVE void web_click(WebHost* host, int x, int y) {
    host->click(x, y);
}

EMSCRIPTEN_KEEPALIVE void web_screenshot(WebHost* host) {
    host->screenshot();
}

EMSCRIPTEN_KEEPALIVE void web_download_recording(WebHost* host) {
    // While the game runs it is recorded beside its name, which it takes
    // at the end.
    const std::string running = RecordingFile::temporary_name(kSessionRecordingPath);
    host->download_recording(exists(running) ? running : kSessionRecordingPath);
}

// The tab is hidden: the game holds as Pause holds it, so that the round
// clock stops, until the player's next key. A dialog or the controls screen
// holds it already.
EMSCRIPTEN_KEEPALIVE void web_hidden(WebHost* host) {
    Host& shared = host->host();
    if (!shared.dialogs().is_open() && !shared.controls().is_open()) {
        shared.keyboard().pause();
    }
}

EMSCRIPTEN_KEEPALIVE int web_paused(WebHost* host) {
    return host->host().keyboard().paused() ? 1 : 0;
}

}  // extern "C"
