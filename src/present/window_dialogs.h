#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "console/dialogs.h"
#include "present/overlay.h"
#include "screen/geometry.h"

// A message box as the program thread asks for it.
struct DialogRequest {
    std::string caption;
    std::string text;
    bool yes_no = true;  // Yes/No buttons; false: one OK button
};

struct DialogButton {
    std::string label;
    bool answer = true;  // Yes (or OK) / No
    ExclusiveRect rect;
};

// Where the parts of the box go on a page of the given size: the box in the
// middle, its caption bar, the text lines (wrapped to the page) and the
// buttons. The dialog is laid out, drawn and clicked in page pixels; the
// refresh scales it with the page.
struct DialogLayout {
    ExclusiveRect box;
    ExclusiveRect title;
    int text_x = 0;
    int text_y = 0;
    std::vector<std::string> lines;
    std::vector<DialogButton> buttons;
};

DialogLayout layout_dialog(const DialogRequest& request, int page_width, int page_height);

// The answer a key gives: Y or Enter Yes, N or Esc No (OK boxes take Enter,
// Esc, Space and O); none for any other key, and none for a key with Alt
// held (Alt with a letter is a menu's key elsewhere, not a choice here).
std::optional<bool> dialog_answer_for_key(const DialogRequest& request, int sdl_key,
                                          uint32_t unicode, bool alt_held);
std::optional<bool> dialog_answer_for_click(const DialogLayout& layout, int x, int y);

// The dialog's colours: the box's grey, the caption bar's blue, the light and
// dark edges (the caption's text is in the light one) and the text's black.
inline constexpr std::array<uint32_t, 5> kDialogColours = {0xAAAAAA, 0x0000AA, 0xFFFFFF, 0x555555,
                                                           0x000000};

// Their palette entries, for the dialog and for any box drawn to look like
// it.
namespace dialog_entry {
inline constexpr uint8_t kBox = overlay_entry(0);
inline constexpr uint8_t kTitle = overlay_entry(1);
inline constexpr uint8_t kLightEdge = overlay_entry(2);
inline constexpr uint8_t kDarkEdge = overlay_entry(3);
inline constexpr uint8_t kText = overlay_entry(4);
}  // namespace dialog_entry

// Draws the box over a page-sized picture in the palette entries of
// kDialogColours (overlay_entry(0) for the first).
void draw_dialog(const IndexedFrame& frame, const DialogRequest& request);

// The program's message boxes, drawn by the host thread over the page. The
// program thread posts its question and waits; the host thread shows it,
// gives it the keys and mouse clicks while it is open and answers it.
class WindowDialogs : public Dialogs, public Overlay {
  public:
    // The thread that runs the host loop (a box asked on it cannot be shown).
    explicit WindowDialogs(std::thread::id host_thread = std::this_thread::get_id())
        : host_thread_(host_thread) {}
    // Before the program thread starts.
    void set_host_thread(std::thread::id host_thread) { host_thread_ = host_thread; }

    // Program thread: block until the host thread has the answer.
    bool ask_yes_no(const std::string& caption, const std::string& text) override;
    void show_message(const std::string& caption, const std::string& text) override;

    // Host thread: a box posted since the last call, which is open from now on.
    bool take_new_request();
    bool is_open() const { return shown_.has_value(); }
    // Host thread: a key press while the box is open; true when it answered.
    bool handle_key(int sdl_key, uint32_t unicode, bool alt_held);
    // Host thread: a left click at a page point of a page of that size; true
    // when it answered.
    bool handle_click(int x, int y, int page_width, int page_height);
    // Host thread, at shutdown: answers No to the open box and to every one
    // asked from now on, so that the program thread can stop.
    void close_all();

    std::span<const uint32_t> colours() const override;
    void draw(const IndexedFrame& frame) const override;

  private:
    bool ask(DialogRequest request);
    void answer(bool yes);

    std::thread::id host_thread_;
    std::mutex mutex_;
    std::condition_variable answered_signal_;
    // Shared with the program thread, under mutex_.
    bool accepting_ = true;
    std::optional<DialogRequest> posted_;
    bool taken_ = false;
    std::optional<bool> answer_;
    // Host thread only: the box on show.
    std::optional<DialogRequest> shown_;
};
