// The runtime-error dialog drawn over the page: its layout, its drawing in
// palette entries, its keys and clicks, and the handshake between the program
// thread that asks and the host thread that answers.
#include "present/window_dialogs.h"

#include <algorithm>
#include <cstdio>

#include "console/keyboard.h"
#include "present/display_layout.h"
#include "screen/font.h"

namespace {

// Lays out, draws and answers one dialog at a time. The same layout function serves drawing and
// clicks, so a button is hit where it is drawn. A program thread posts a request under the mutex
// and blocks in ask(); the host thread picks it up with take_new_request(), draws it and feeds it
// keys and clicks until answer() stores a result and wakes the asker, which then clears the
// request for the next one. The posted request and its flags are guarded by the mutex, while
// shown_ is the host thread's own copy, used without it.
constexpr int kCharWidth = 8;
constexpr int kCharHeight = 16;
constexpr int kPadding = 12;
constexpr int kTitleHeight = 20;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 16;

using dialog_entry::kBox;
using dialog_entry::kDarkEdge;
using dialog_entry::kLightEdge;
using dialog_entry::kText;
using dialog_entry::kTitle;
constexpr uint8_t kTitleTextColour = kLightEdge;

// The text's lines, each cut to at most width characters (at a blank when
// there is one in the second half of the line).
std::vector<std::string> wrap_lines(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    auto flush_long = [&] {
        while (line.size() > width) {
            // The search starts at width itself, so a full line followed by a blank is kept whole.
            // With width 10, "hello world foo" has its last usable blank at 5, which is not below
            // 10 / 2, and splits into "hello" and "world foo".
            size_t cut = line.rfind(' ', width);
            if (cut == std::string::npos || cut < width / 2) {
                cut = width;
            }
            lines.push_back(line.substr(0, cut));
            // The blank at the cut is dropped, so that the next line doesn't start with it; a cut
            // inside a word loses nothing.
            size_t rest = cut < line.size() && line[cut] == ' ' ? cut + 1 : cut;
            line.erase(0, rest);
        }
    };
    for (char c : text) {
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            flush_long();
            lines.push_back(line);
            line.clear();
            continue;
        }
        line.push_back(c);
    }
    // The text after the last newline is still in line. It is added even when empty, so the result
    // has at least one line.
    flush_long();
    lines.push_back(line);
    return lines;
}

// A raised edge: light on the top and left, dark on the bottom and right.
void draw_edge(const IndexedFrame& frame, const ExclusiveRect& rect) {
    frame.fill({rect.x, rect.y, rect.width, 1}, kLightEdge);
    frame.fill({rect.x, rect.y, 1, rect.height}, kLightEdge);
    // The dark sides are filled last and so take the top right and bottom left corners.
    frame.fill({rect.x, rect.y + rect.height - 1, rect.width, 1}, kDarkEdge);
    frame.fill({rect.x + rect.width - 1, rect.y, 1, rect.height}, kDarkEdge);
}

void draw_text(const IndexedFrame& frame, int left, int top, const std::string& text,
               uint8_t colour) {
    for (size_t index = 0; index < text.size(); ++index) {
        const uint8_t* glyph = glyph_rows(kCharHeight, static_cast<uint8_t>(text[index]));
        int cell_x = left + static_cast<int>(index) * kCharWidth;
        for (int line = 0; line < kCharHeight; ++line) {
            int y = top + line;
            // Clipped pixel by pixel, because a dialog larger than the page gets a negative left
            // or top from the centring.
            if (y < 0 || y >= frame.height) {
                continue;
            }
            uint8_t* row = frame.row(y);
            for (int bit = 0; bit < kCharWidth; ++bit) {
                int x = cell_x + bit;
                if (x >= 0 && x < frame.width && (glyph[line] & (0x80 >> bit))) {
                    row[x] = colour;
                }
            }
        }
    }
}

int text_width(const std::string& text) {
    return static_cast<int>(text.size()) * kCharWidth;
}

}  // namespace

DialogLayout layout_dialog(const DialogRequest& request, int page_width, int page_height) {
    DialogLayout layout;
    // The floor of 8 characters keeps the wrapping width above zero on a tiny page, without which
    // wrap_lines would not advance.
    int widest_text = std::max(page_width - 4 * kPadding, 8 * kCharWidth);
    layout.lines = wrap_lines(request.text, static_cast<size_t>(widest_text / kCharWidth));
    // Lines that do not fit the page are left out (standard error has them all).
    int fixed_height = kTitleHeight + 3 * kPadding + kButtonHeight;
    // On a page 400 high the fixed parts take 20 + 36 + 24 = 80, which leaves (400 - 80) / 16 = 20
    // lines. At least one line is kept however low the page is.
    int room = std::max(1, (page_height - fixed_height) / kCharHeight);
    if (static_cast<int>(layout.lines.size()) > room) {
        layout.lines.resize(static_cast<size_t>(room));
    }

    if (request.yes_no) {
        layout.buttons = {{"Yes", true, {}}, {"No", false, {}}};
    } else {
        layout.buttons = {{"OK", true, {}}};
    }
    int buttons_width = static_cast<int>(layout.buttons.size()) * kButtonWidth +
                        (static_cast<int>(layout.buttons.size()) - 1) * kButtonGap;
    // The extra character leaves room for the caption, which is drawn half a character in from the
    // title's left edge.
    int content_width = std::max(buttons_width, text_width(request.caption) + kCharWidth);
    for (const std::string& line : layout.lines) {
        content_width = std::max(content_width, text_width(line));
    }

    ExclusiveRect& box = layout.box;
    box.width = content_width + 2 * kPadding;
    box.height = fixed_height + static_cast<int>(layout.lines.size()) * kCharHeight;
    box.x = (page_width - box.width) / 2;
    box.y = (page_height - box.height) / 2;
    layout.title = {box.x + 2, box.y + 2, box.width - 4, kTitleHeight};
    layout.text_x = box.x + kPadding;
    layout.text_y = layout.title.y + kTitleHeight + kPadding;
    int button_x = box.x + (box.width - buttons_width) / 2;
    int button_y = box.y + box.height - kPadding - kButtonHeight;
    for (DialogButton& button : layout.buttons) {
        button.rect = {button_x, button_y, kButtonWidth, kButtonHeight};
        button_x += kButtonWidth + kButtonGap;
    }
    return layout;
}

std::optional<bool> dialog_answer_for_key(const DialogRequest& request, int sdl_key,
                                          uint32_t unicode, bool alt_held) {
    if (alt_held) {
        return std::nullopt;
    }
    if (sdl_key == sdl_key::kReturn || sdl_key == sdl_key::kKeypadEnter) {
        return true;
    }
    if (sdl_key == sdl_key::kEscape) {
        return false;
    }
    uint32_t letter = unicode != 0 ? unicode : static_cast<uint32_t>(sdl_key);
    if (letter >= 'A' && letter <= 'Z') {
        letter += 'a' - 'A';
    }
    if (request.yes_no) {
        if (letter == 'y') {
            return true;
        }
        if (letter == 'n') {
            return false;
        }
        return std::nullopt;
    }
    if (letter == 'o' || sdl_key == sdl_key::kSpace) {
        return true;
    }
    return std::nullopt;
}

std::optional<bool> dialog_answer_for_click(const DialogLayout& layout, int x, int y) {
    for (const DialogButton& button : layout.buttons) {
        if (button.rect.contains(x, y)) {
            return button.answer;
        }
    }
    return std::nullopt;
}

void draw_dialog(const IndexedFrame& frame, const DialogRequest& request) {
    DialogLayout layout = layout_dialog(request, frame.width, frame.height);
    frame.fill(layout.box, kBox);
    draw_edge(frame, layout.box);
    frame.fill(layout.title, kTitle);
    draw_text(frame, layout.title.x + kCharWidth / 2, layout.title.y + 2, request.caption,
              kTitleTextColour);
    int y = layout.text_y;
    for (const std::string& line : layout.lines) {
        draw_text(frame, layout.text_x, y, line, kText);
        y += kCharHeight;
    }
    for (const DialogButton& button : layout.buttons) {
        draw_edge(frame, button.rect);
        int label_x = button.rect.x + (button.rect.width - text_width(button.label)) / 2;
        int label_y = button.rect.y + (button.rect.height - kCharHeight) / 2;
        draw_text(frame, label_x, label_y, button.label, kText);
    }
}

bool WindowDialogs::ask_yes_no(const std::string& caption, const std::string& text) {
    return ask({caption, text, true});
}

void WindowDialogs::show_message(const std::string& caption, const std::string& text) {
    ask({caption, text, false});
}

bool WindowDialogs::ask(DialogRequest request) {
    // Written before any early return, so the text reaches standard error even when no dialog can
    // be shown.
    std::fprintf(stderr, "%s\n%s\n", request.caption.c_str(), request.text.c_str());
    if (std::this_thread::get_id() == host_thread_) {
        return false;  // the host thread would wait for itself
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Several threads may ask at once: each waits here until the one before has cleared posted_.
    // Closing ends the wait too, and the answer is then false.
    answered_signal_.wait(lock, [&] { return !posted_ || !accepting_; });
    if (!accepting_) {
        return false;
    }
    posted_ = std::move(request);
    taken_ = false;
    // Cleared before the wait, which releases the mutex and lets the host thread take the request.
    answer_.reset();
    answered_signal_.wait(lock, [&] { return answer_.has_value(); });
    bool result = *answer_;
    posted_.reset();
    answer_.reset();
    // Askers waiting for their turn and the one waiting for its answer share this signal, so all
    // are woken and each checks its own condition again.
    answered_signal_.notify_all();
    return result;
}

bool WindowDialogs::take_new_request() {
    std::lock_guard<std::mutex> lock(mutex_);
    // An answered request stays in posted_ until its asker wakes; testing answer_ keeps it from
    // being shown in that gap.
    if (!posted_ || taken_ || answer_) {
        return false;
    }
    taken_ = true;
    // A copy, because the asker resets posted_ while the host thread may still be reading the
    // dialog.
    shown_ = *posted_;
    return true;
}

void WindowDialogs::answer(bool yes) {
    shown_.reset();
    std::lock_guard<std::mutex> lock(mutex_);
    // An answer counts only for a request that was taken and is still open, so a second one can't
    // replace the first.
    if (posted_ && taken_ && !answer_) {
        answer_ = yes;
        answered_signal_.notify_all();
    }
}

bool WindowDialogs::handle_key(int sdl_key, uint32_t unicode, bool alt_held) {
    if (!shown_) {
        return false;
    }
    std::optional<bool> yes = dialog_answer_for_key(*shown_, sdl_key, unicode, alt_held);
    if (yes) {
        answer(*yes);
    }
    return yes.has_value();
}

bool WindowDialogs::handle_click(int x, int y, int page_width, int page_height) {
    if (!shown_) {
        return false;
    }
    // The layout is worked out again from the page size, which must be the size the dialog was
    // drawn at for the buttons to match.
    std::optional<bool> yes =
        dialog_answer_for_click(layout_dialog(*shown_, page_width, page_height), x, y);
    if (yes) {
        answer(*yes);
    }
    return yes.has_value();
}

void WindowDialogs::close_all() {
    shown_.reset();
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the same lock as the forced answer, so no asker can post in between and then wait
    // forever. A request not yet taken is answered false as well.
    accepting_ = false;
    if (posted_ && !answer_) {
        answer_ = false;
    }
    answered_signal_.notify_all();
}

std::span<const uint32_t> WindowDialogs::colours() const {
    return kDialogColours;
}

void WindowDialogs::draw(const IndexedFrame& frame) const {
    if (shown_) {
        draw_dialog(frame, *shown_);
    }
}
