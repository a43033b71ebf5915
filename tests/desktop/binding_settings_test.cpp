/*
 * Reads key binding lines into Settings and compares the resulting inputs and the reported
 * problems, then writes settings out and reads them back. Inputs are compared by their written
 * names, so expected values look like the text of the file. Problems begin with the file name
 * passed in, here "f", and usually the number of the line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "desktop/settings.h"

namespace {

struct BindingCase {
    std::string text;
    GameKey key;
    std::vector<std::string> inputs;  // the game key's inputs after reading
    std::vector<std::string> problems;
};

std::vector<std::string> names(const std::vector<BoundInput>& inputs) {
    std::vector<std::string> written;
    for (const BoundInput& input : inputs) {
        written.push_back(input_name(input));
    }
    return written;
}

TEST(BindingSettings, LinesFillTheBindingsAndReportBadOnes) {
    // A game key with no line keeps its defaults. An unknown input is dropped while the rest of
    // its line holds, a repeated line replaces the earlier one, and an input given to a second
    // game key leaves the first, so bind.left ends up empty once bind.right takes A.
    const std::vector<BindingCase> cases = {
        {"",
         GameKey::kLeft,
         {"Left", "Pad.DpadLeft", "Pad.LeftStickLeft", "Pad.X", "Pad.LeftShoulder"},
         {}},
        {"bind.left = Left, A, Pad.DpadLeft, Pad.LeftStickLeft\n",
         GameKey::kLeft,
         {"Left", "A", "Pad.DpadLeft", "Pad.LeftStickLeft"},
         {}},
        {"bind.up=W,Up,  Pad.Y ", GameKey::kUp, {"W", "Up", "Pad.Y"}, {}},
        {"bind.down = Down, Sideways, Pad.A\n",
         GameKey::kDown,
         {"Down", "Pad.A"},
         {"f:1: unknown key or button \"Sideways\""}},
        {"bind.left = A\nbind.left = B\n",
         GameKey::kLeft,
         {"B"},
         {"f:2: \"bind.left\" given again: this line holds"}},
        {"bind.left = A\nbind.right = A\n", GameKey::kLeft, {}, {"f:2: A moves from bind.left"}},
        {"bind.enter = Enter, Enter, Pad.Start", GameKey::kEnter, {"Enter", "Pad.Start"}, {}},
        {"bind.backspace =\n", GameKey::kBackspace, {}, {}},
        {"bind.jump = Space\n",
         GameKey::kEnter,
         {"Enter", "KeypadEnter", "Pad.Start"},
         {"f:1: unknown game key \"bind.jump\""}},
        {"bind.fullscreen = Alt+Enter, F11", GameKey::kFullScreen, {"Alt+Enter", "F11"}, {}},
    };
    for (const BindingCase& c : cases) {
        // New settings for each case bring the defaults back.
        Settings settings;
        const std::vector<std::string> problems = read_settings(c.text, "f", settings);
        // Compares the whole list, so cases without problems also check that none are reported.
        EXPECT_EQ(problems, c.problems) << c.text;
        EXPECT_EQ(names(settings.bindings.inputs(c.key)), c.inputs) << c.text;
    }
}

TEST(BindingSettings, TheWrittenFileReadsBackTheSameBindings) {
    Settings written;
    written.bindings.set(GameKey::kRight, {BoundInput::key('d'), BoundInput::pad(PadInput::kB)});
    // An empty binding has to be written as a line of its own; with no line, reading would leave
    // the default in place.
    written.bindings.set(GameKey::kPause, {});
    const std::string text = write_settings(written);
    // The line breaks on both sides make the match cover a whole line, so an extra input would
    // fail it.
    EXPECT_NE(text.find("\nbind.right = D, Pad.B\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nbind.pause =\n"), std::string::npos) << text;
    Settings read;
    EXPECT_TRUE(read_settings(text, "f", read).empty());
    EXPECT_EQ(read.bindings, written.bindings);
}

}  // namespace
