#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/steady_clock.h"
#include "host/browser_keys.h"
#include "host/host.h"
#include "host/host_event.h"
#include "platform/web/canvas_window.h"
#include "platform/web/web_bell.h"

// What the page does with a key event after the program has seen it.
enum class KeyAnswer {
    kLeave = 0,            // not the program's: the browser's own use stands
    kTaken = 1,            // the program's: the browser does nothing with it
    kToggleFullScreen = 2  // Alt+Enter: taken, and the page goes to or leaves full screen
};

// The program in a browser tab: the program thread on a worker, and the host
// passes on the main thread, one per animation frame, each doing what the
// desktop's host loop does per pass (begin_pass, then the refresh and the
// events by turns). The page's events arrive between passes on the main
// thread and wait for the next event pass, as the desktop's wait in SDL's
// queue. Main thread only, apart from the program thread's own run.
class WebHost {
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
    static void frame(void* host);
    void pass();
    void event_pass(uint32_t now);
    void finish();

    ProgramBody body_;
    SteadyClock clock_;
    WebBell bell_;
    Host host_;
    CanvasWindow window_;
    std::atomic<bool> program_done_{false};
    bool stopping_ = false;
    bool odd_pass_ = false;
    std::vector<HostEvent> events_;
    bool caps_lock_ = false;
    bool num_lock_ = false;
    // The key number each key held now went down with, by its place, so
    // that its release names the same key whatever the modifiers do
    // meanwhile.
    std::unordered_map<std::string, int> held_;
};
