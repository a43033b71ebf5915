#include "host/controls_screen.h"

#include <algorithm>

#include "console/keyboard.h"
#include "screen/font.h"

namespace {

// Pixel sizes of one character cell; the column counts below are in these cells. The box is 78 * 8
// + 2 * 8 = 640 pixels wide.
constexpr int kCharWidth = 8;
constexpr int kCharHeight = 16;
constexpr int kLabelColumns = 20;
constexpr int kBoxColumns = 78;
constexpr int kPadding = 8;

// The dialog's colours, so that the two boxes look alike.
using dialog_entry::kBox;
using dialog_entry::kDarkEdge;
using dialog_entry::kLightEdge;
using dialog_entry::kText;
using dialog_entry::kTitle;
constexpr uint8_t kChosenTextColour = kLightEdge;

struct Box {
    int x;
    int y;
    int width;
    int height;
};

// Clips the box to the frame, so callers may pass one that hangs over an edge. A box wholly to the
// left gives a right below left, and the std::max at the fill turns that into an empty range.
void fill(const IndexedFrame& frame, const Box& box, uint8_t colour) {
    const int left = std::max(box.x, 0);
    const int right = std::min(box.x + box.width, frame.width);
    const int top = std::max(box.y, 0);
    const int bottom = std::min(box.y + box.height, frame.height);
    for (int y = top; y < bottom; ++y) {
        std::fill(frame.row(y) + left, frame.row(y) + std::max(left, right), colour);
    }
}

// Clips pixel by pixel, because a tall box can start above the frame. Only the set bits are
// written, so the background filled earlier shows through. The cast to uint8_t keeps bytes above
// 127 from becoming negative glyph numbers.
void text(const IndexedFrame& frame, int left, int top, const std::string& line, uint8_t colour) {
    for (size_t index = 0; index < line.size(); ++index) {
        const uint8_t* glyph = glyph_rows(kCharHeight, static_cast<uint8_t>(line[index]));
        const int cell_x = left + static_cast<int>(index) * kCharWidth;
        for (int row = 0; row < kCharHeight; ++row) {
            const int y = top + row;
            if (y < 0 || y >= frame.height) {
                continue;
            }
            uint8_t* pixels = frame.row(y);
            for (int bit = 0; bit < kCharWidth; ++bit) {
                const int x = cell_x + bit;
                if (x >= 0 && x < frame.width && (glyph[row] & (0x80 >> bit)) != 0) {
                    pixels[x] = colour;
                }
            }
        }
    }
}

// The dots count towards the limit: with 57 columns, a line of 60 keeps 54 characters and gains
// three dots. columns must be at least 3, or the subtraction wraps around.
std::string cut(std::string line, size_t columns) {
    if (line.size() > columns) {
        line.resize(columns - 3);
        line += "...";
    }
    return line;
}

// Pads but never shortens: a label longer than columns stays whole and pushes what follows to the
// right.
std::string padded(std::string_view label, size_t columns) {
    std::string line(label);
    line.resize(std::max(line.size(), columns), ' ');
    return line;
}

// True only on the change from released to held, so a button kept down acts once.
bool pressed(const PadHeld& before, const PadHeld& now, PadInput input) {
    const auto index = static_cast<size_t>(input);
    return now[index] && !before[index];
}

}  // namespace

void ControlsScreen::open(const Bindings& bindings) {
    open_ = true;
    waiting_ = false;
    selected_ = 0;
    notice_.clear();
    bindings_ = bindings;
    opened_with_ = bindings;
    // Whatever the pads hold as it opens is no press on it.
    pad_held_.fill(true);
}

bool ControlsScreen::key_down(int key, int place, bool alt) {
    if (!open_) {
        return false;
    }
    if (place == 0) {
        place = key;
    }
    if (waiting_) {
        if (key == sdl_key::kEscape) {
            waiting_ = false;
            notice_.clear();
        } else if (std::optional<Unbindable> why = why_unbindable(place)) {
            // Still waiting: the next key may do.
            notice_ = " " + std::string(unbindable_reason(*why)) + ": press another.";
        } else {
            bind(BoundInput::key(place, alt));
        }
        return false;
    }
    if (is_modifier_or_lock_key(key)) {
        return false;  // Alt and Shift on their way to a key
    }
    notice_.clear();
    switch (key) {
        case sdl_key::kUp:
            return command(Command::kUp);
        case sdl_key::kDown:
            return command(Command::kDown);
        case sdl_key::kReturn:
        case sdl_key::kKeypadEnter:
        case sdl_key::kSpace:
            return command(Command::kChoose);
        case sdl_key::kDelete:
        case sdl_key::kBackspace:
            return command(Command::kClear);
        case sdl_key::kEscape:
        case sdl_key::kF1:
            return command(Command::kClose);
        default:
            return false;
    }
}

bool ControlsScreen::pad(const PadHeld& held) {
    const PadHeld before = pad_held_;
    // An input held since before the screen opened counts once released.
    pad_held_ = held;
    if (!open_) {
        return false;
    }
    if (waiting_) {
        for (size_t index = 0; index < kPadInputCount; ++index) {
            if (held[index] && !before[index]) {
                const auto input = static_cast<PadInput>(index);
                if (input == PadInput::kB) {
                    waiting_ = false;
                    notice_.clear();
                } else {
                    bind(BoundInput::pad(input));
                }
                return false;
            }
        }
        return false;
    }
    using P = PadInput;
    if (held != before && std::find(held.begin(), held.end(), true) != held.end()) {
        notice_.clear();
    }
    if (pressed(before, held, P::kDpadUp) || pressed(before, held, P::kLeftStickUp)) {
        return command(Command::kUp);
    }
    if (pressed(before, held, P::kDpadDown) || pressed(before, held, P::kLeftStickDown)) {
        return command(Command::kDown);
    }
    if (pressed(before, held, P::kA)) {
        return command(Command::kChoose);
    }
    if (pressed(before, held, P::kX)) {
        return command(Command::kClear);
    }
    if (pressed(before, held, P::kB) || pressed(before, held, P::kStart)) {
        return command(Command::kClose);
    }
    return false;
}

bool ControlsScreen::command(Command command) {
    switch (command) {
        case Command::kUp:
            selected_ = (selected_ + kLines - 1) % kLines;
            return false;
        case Command::kDown:
            selected_ = (selected_ + 1) % kLines;
            return false;
        case Command::kChoose:
            if (selected_ == kRestoreLine) {
                change_to(Bindings::defaults());
                return false;
            }
            if (selected_ == kCloseLine) {
                open_ = false;
                return true;
            }
            if (selected_ == kLookLine) {
                look_ = look_ == Look::kSharp ? Look::kCrt : Look::kSharp;
                return false;
            }
            waiting_ = true;
            return false;
        case Command::kClear:
            if (selected_ < kLookLine) {
                Bindings after = bindings_;
                after.set(static_cast<GameKey>(selected_), {});
                change_to(after);
            }
            return false;
        case Command::kClose:
            open_ = false;
            waiting_ = false;
            return true;
        case Command::kNone:
            return false;
    }
    return false;
}

void ControlsScreen::bind(const BoundInput& input) {
    waiting_ = false;
    const auto key = static_cast<GameKey>(selected_);
    const std::optional<GameKey> before = bindings_.bound_to(input);
    Bindings after = bindings_;
    after.add(key, input);
    if (change_to(after) && before && *before != key) {
        notice_ = " " + input_name(input) + " moves here from " +
                  std::string(game_key_label(*before)) + ".";
    }
}

bool ControlsScreen::change_to(const Bindings& after) {
    if (!after.keyboard_can_confirm()) {
        notice_ = " Enter keeps a key of the keyboard: the menus need one.";
        return false;
    }
    notice_.clear();
    bindings_ = after;
    return true;
}

std::vector<ControlsScreen::ShownLine> ControlsScreen::lines() const {
    std::vector<ShownLine> lines;
    lines.push_back({"Controls", ShownLine::kTitle});
    const size_t inputs_columns = kBoxColumns - kLabelColumns - 1;
    for (size_t index = 0; index < kGameKeyCount; ++index) {
        const auto key = static_cast<GameKey>(index);
        const int entry = static_cast<int>(index);
        // The inputs, a second line when they need one, cut after that.
        std::vector<std::string> rows(1);
        for (const BoundInput& input : bindings_.inputs(key)) {
            const std::string name = input_name(input);
            std::string& row = rows.back();
            if (!row.empty() && row.size() + 2 + name.size() + 1 > inputs_columns) {
                row += ",";
                rows.emplace_back();
            }
            rows.back() += (rows.back().empty() ? "" : ", ") + name;
        }
        if (rows.front().empty()) {
            rows.front() = "(none)";
        }
        if (rows.size() > 2) {
            rows.resize(2);
            rows.back() = cut(rows.back() + ", ...", inputs_columns);
        }
        lines.push_back(
            {" " + padded(game_key_label(key), kLabelColumns) + cut(rows.front(), inputs_columns),
             entry});
        if (rows.size() > 1) {
            lines.push_back(
                {" " + padded("", kLabelColumns) + cut(rows[1], inputs_columns), entry});
        }
    }
    lines.push_back({" " + padded("Look", kLabelColumns) +
                         (look_ == Look::kCrt ? "CRT (scanlines, phosphor mask)" : "sharp"),
                     kLookLine});
    lines.push_back({" Restore the defaults", kRestoreLine});
    lines.push_back({" Close", kCloseLine});
    if (!notice_.empty()) {
        lines.push_back({cut(notice_, kBoxColumns), ShownLine::kHelp});
    }
    if (waiting_) {
        lines.push_back({" Press the key or button to add to " +
                             std::string(game_key_label(static_cast<GameKey>(selected_))) + ".",
                         ShownLine::kHelp});
        lines.push_back({" Esc (pad: B) gives up.", ShownLine::kHelp});
    } else {
        lines.push_back(
            {" Up/Down: choose  Enter: add a key  Delete: clear  F1/Esc: close", ShownLine::kHelp});
        lines.push_back({" Pad: D-pad, A adds, X clears, B closes; Back held 1 s opens this",
                         ShownLine::kHelp});
    }
    return lines;
}

std::span<const uint32_t> ControlsScreen::colours() const {
    return kDialogColours;
}

void ControlsScreen::draw(const IndexedFrame& frame) const {
    if (!open_) {
        return;
    }
    const std::vector<ShownLine> shown = lines();
    const int width = kBoxColumns * kCharWidth + 2 * kPadding;
    // With one row for each game key there are 24 lines, 400 pixels high. A wrapped row makes it
    // 416, which on a frame 400 high puts the box at y = -8 and leaves the rest to clipping.
    const int height = static_cast<int>(shown.size()) * kCharHeight + 2 * kPadding;
    const Box box{(frame.width - width) / 2, (frame.height - height) / 2, width, height};
    fill(frame, box, kBox);
    fill(frame, {box.x, box.y, box.width, 1}, kLightEdge);
    fill(frame, {box.x, box.y, 1, box.height}, kLightEdge);
    // Drawn after the light edges, so the two corners they share come out dark.
    fill(frame, {box.x, box.y + box.height - 1, box.width, 1}, kDarkEdge);
    fill(frame, {box.x + box.width - 1, box.y, 1, box.height}, kDarkEdge);
    const int left = box.x + kPadding;
    int top = box.y + kPadding;
    for (const ShownLine& line : shown) {
        const bool title = line.entry == ShownLine::kTitle;
        const bool chosen = line.entry == selected_;
        uint8_t colour = kText;
        if (title || chosen) {
            // The bar must be filled before the text, which paints only its own pixels. It reaches
            // 2 pixels past the text on both sides, within the padding.
            fill(frame, {left - 2, top, kBoxColumns * kCharWidth + 4, kCharHeight}, kTitle);
            colour = kChosenTextColour;
        }
        text(frame, left, top, line.text, colour);
        top += kCharHeight;
    }
}
