#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "console/steady_clock.h"
#include "host/browser_keys.h"
#include "host/host.h"
#include "host/host_event.h"
#include "host/host_platform.h"
#include "platform/web/canvas_window.h"
#include "platform/web/web_bell.h"

// What the page does with a key event after the program has seen it.
enum class KeyAnswer {
    kLeave = 0,  // not the program's: the browser's own use stands
    kTaken = 1,  // the program's: the browser does nothing with it
};

// The program in a browser tab: the program thread on a worker, and the
// host's passes on the main thread, one per animation frame, the same pass
// as the desktop's. The page's events arrive between passes on the main
// thread and wait for the next event pass, as the desktop's wait in SDL's
// queue. Main thread only, apart from the program thread's own run.
class WebHost : private HostPlatform {
  public:
    // A host lives as long as its page: its program thread is never joined.
    explicit WebHost(ProgramBody body);
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Starts the program thread and the passes, the window the size of the
    // page's viewport in device pixels.
    void start(Size viewport);

    // The page's key events; repeat: the browser's own repeat of a held key,
    // which the program ignores (it repeats keys itself) but takes as it
    // took the press.
    KeyAnswer key_event(bool down, bool repeat, const BrowserKey& key, bool caps_lock,
                        bool num_lock);
    void resize(Size viewport);
    void focus(bool on);
    void click(int x, int y);
    // Print Screen and the page's screenshot control: the page as a PNG
    // download, as the desktop saves it.
    void screenshot();
    // The record control: the recording at path (the session as recorded
    // so far) as a download.
    void download_recording(const std::string& path);
    // The program's exit code from the host's, once the program has ended
    // (a replay's verdict).
    std::function<int(int)> exit_code_of;

    Console& console() { return host_.console(); }
    // Before start: the bindings and what keeps them.
    Host& host() { return host_; }
    const CanvasWindow& window() const { return window_; }

  private:
    // Each animation frame's pass; false once the program has ended.
    static int frame(double time, void* host);
    void pass();
    void finish();
    // What the host's event passes take from the page.
    std::optional<HostEvent> next_event() override;
    PadHeld pads(uint32_t now) override;

    ProgramBody body_;
    SteadyClock clock_;
    WebBell bell_;
    Host host_;
    CanvasWindow window_;
    std::atomic<bool> program_done_{false};
    bool stopping_ = false;
    BrowserKeyboard keyboard_;
    std::deque<HostEvent> events_;
    bool finished_ = false;
};
