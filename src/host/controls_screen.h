#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/bindings.h"
#include "host/pad_input.h"
#include "present/look.h"
#include "present/overlay.h"
#include "present/window_dialogs.h"

// The controls screen: a box over the page, like the program's dialogs,
// that lists each game key with its keys and buttons and lets the player
// bind another to one of them, clear one, restore the defaults and close.
// It draws nothing on the page itself; the host holds the game while it is
// open. Keyboard: Up and Down choose a line, Enter on a game key waits for
// the key or button to add to it (Esc gives up), Delete or Backspace clears
// the line, Enter on the look switches between the sharp and the CRT look,
// F1 or Esc closes. Pad: the D-pad or the left stick, A, X and B (or Start)
// alike. A key that cannot be bound (Unbindable), a binding that moves from
// another game key and a change that would leave Enter without a key of the
// keyboard are each told in a line of the box. Host thread only.
class ControlsScreen : public Overlay {
  public:
    // The lines below the game keys.
    static constexpr int kLookLine = static_cast<int>(kGameKeyCount);
    static constexpr int kRestoreLine = kLookLine + 1;
    static constexpr int kCloseLine = kRestoreLine + 1;
    static constexpr int kLines = kCloseLine + 1;

    bool is_open() const { return open_; }
    void open(const Bindings& bindings);

    // A key going down while the screen is open (key: the layout's key
    // number, place: the key in its place on a US keyboard, alt: Alt held
    // with it); true when it closed the screen.
    bool key_down(int key, int place, bool alt);
    // The inputs held on the pads, each pass while the screen is open; true
    // when a press closed the screen.
    bool pad(const PadHeld& held);

    const Bindings& bindings() const { return bindings_; }
    // The picture's look, which the screen shows and switches; the host
    // gives it the window's look and shows the one chosen at once.
    Look look() const { return look_; }
    void set_look(Look look) { look_ = look; }
    // The bindings differ from the ones it was opened with.
    bool changed() const { return !(bindings_ == opened_with_); }
    int selected() const { return selected_; }
    bool waiting_for_input() const { return waiting_; }
    // What the box tells of the last key or button (a refusal, a move), or
    // empty.
    const std::string& notice() const { return notice_; }

    // One line of the box: its text, and the line of the list it belongs
    // to (a game key's inputs may take two), kTitle or kHelp.
    struct ShownLine {
        static constexpr int kTitle = -1;
        static constexpr int kHelp = -2;
        std::string text;
        int entry;
    };
    // The lines the box shows (its first line is the title).
    std::vector<ShownLine> lines() const;
    std::span<const uint32_t> colours() const override;
    void draw(const IndexedFrame& frame) const override;

  private:
    enum class Command { kNone, kUp, kDown, kChoose, kClear, kClose };
    bool command(Command command);
    void bind(const BoundInput& input);
    // The bindings become after, unless that leaves Enter without a key of
    // the keyboard (the notice says so).
    bool change_to(const Bindings& after);

    bool open_ = false;
    bool waiting_ = false;
    int selected_ = 0;
    Bindings bindings_;
    Bindings opened_with_;
    Look look_ = Look::kSharp;
    PadHeld pad_held_{};
    std::string notice_;
};
