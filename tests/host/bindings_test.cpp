/*
 * Checks the path from a named input to what a key press does. Input names are read into
 * BoundInput values, Bindings assigns those to game keys, and key_action looks a press up there to
 * choose an action. The last test writes a changed set of bindings out as lines and feeds them to
 * a BindingsReader, which must end up with an equal set.
 */
#include "host/bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"

namespace {

TEST(Bindings, EveryGameKeyHasANameThatFindsItAgain) {
    // The cast relies on the GameKey values running from 0 to kGameKeyCount - 1 without gaps.
    for (size_t index = 0; index < kGameKeyCount; ++index) {
        const auto key = static_cast<GameKey>(index);
        EXPECT_EQ(game_key_named(game_key_name(key)), key) << game_key_name(key);
        EXPECT_FALSE(game_key_label(key).empty());
    }
    EXPECT_FALSE(game_key_named("jump"));
}

TEST(Bindings, InputNamesReadBackAsTheSameInput) {
    struct Case {
        std::string name;
        BoundInput input;
        // Reading ignores case but writing has one fixed spelling, so the two can differ: "left"
        // comes back as "Left", and "a" is stored as the key 'a' yet written "A".
        std::string written;
    };
    const std::vector<Case> cases = {
        {"Left", BoundInput::key(sdl_key::kLeft), "Left"},
        {"left", BoundInput::key(sdl_key::kLeft), "Left"},
        {"Keypad4", BoundInput::key(sdl_key::kKeypad0 + 4), "Keypad4"},
        {"KeypadEnter", BoundInput::key(sdl_key::kKeypadEnter), "KeypadEnter"},
        {"a", BoundInput::key('a'), "A"},
        {"W", BoundInput::key('w'), "W"},
        {"7", BoundInput::key('7'), "7"},
        {"F1", BoundInput::key(sdl_key::kF1), "F1"},
        {"F12", BoundInput::key(sdl_key::kF12), "F12"},
        {"Alt+Enter", BoundInput::key(sdl_key::kReturn, true), "Alt+Enter"},
        {"Semicolon", BoundInput::key(';'), "Semicolon"},
        {"Pad.DpadLeft", BoundInput::pad(PadInput::kDpadLeft), "Pad.DpadLeft"},
        {"pad.leftstickleft", BoundInput::pad(PadInput::kLeftStickLeft), "Pad.LeftStickLeft"},
        {"Pad.RightTrigger", BoundInput::pad(PadInput::kRightTrigger), "Pad.RightTrigger"},
    };
    for (const Case& c : cases) {
        const std::optional<BoundInput> input = input_named(c.name);
        // An unknown name gives an empty optional, so the test has to stop here before the value
        // is dereferenced.
        ASSERT_TRUE(input) << c.name;
        EXPECT_EQ(*input, c.input) << c.name;
        EXPECT_EQ(input_name(*input), c.written) << c.name;
    }
    // A prefix with nothing after it is no input, and neither is a number out of range: the keypad
    // digits end at 9, so "Keypad10" fails.
    for (const char* unknown : {"", "Pad.", "Pad.Z", "Alt+", "F0", "F16", "Keypad10", "Hyper"}) {
        EXPECT_FALSE(input_named(unknown)) << unknown;
    }
}

TEST(Bindings, AnInputActsAsOneGameKeyAtMost) {
    Bindings bindings = Bindings::defaults();
    EXPECT_EQ(bindings.bound_to(BoundInput::pad(PadInput::kA)), GameKey::kDown);
    // Adding an input that another game key holds moves it. The pad's A starts on Down, and after
    // this call it must be found under Enter and be gone from Down's list, which the loop below
    // checks.
    bindings.add(GameKey::kEnter, BoundInput::pad(PadInput::kA));
    EXPECT_EQ(bindings.bound_to(BoundInput::pad(PadInput::kA)), GameKey::kEnter);
    for (const BoundInput& input : bindings.inputs(GameKey::kDown)) {
        EXPECT_NE(input, BoundInput::pad(PadInput::kA));
    }
    EXPECT_FALSE(bindings.bound_to(BoundInput::pad(PadInput::kGuide)));
}

// What a keyboard key does, as (layout key, place, text, alt) -> action.
TEST(Bindings, KeysActByTheirPlaceAndTypeTheLayoutsText) {
    Bindings moved = Bindings::defaults();
    // set replaces the whole list, so the left arrow loses its binding here and the "Left taken
    // off" case expects kNothing for it.
    moved.set(GameKey::kLeft, {BoundInput::key('a')});
    moved.add(GameKey::kFullScreen, BoundInput::key(sdl_key::kF11));
    using K = KeyAction::Kind;
    struct Case {
        const char* what;
        // A reference, so both sets of bindings must be named locals that outlive the table.
        const Bindings& bindings;
        int key;
        // The binding is looked up by place, the text comes from the layout. AZERTY's Q sits at
        // place 'a': with the default bindings it types 'q', but once 'a' is bound to Left the
        // same press becomes the left arrow with text 0. The digit row differs: '&' at place '1'
        // gives '1', while a shifted '!' on the key '1' stays.
        int place;
        uint32_t text;
        bool alt;
        // Cases that give only a kind, such as kFullScreen, leave the other fields at their
        // defaults. Those are compared as well, so such an action must not carry the pressed key
        // along.
        KeyAction expected;
    };
    const Bindings defaults = Bindings::defaults();
    const std::vector<Case> cases = {
        {"an arrow",
         defaults,
         sdl_key::kLeft,
         sdl_key::kLeft,
         0,
         false,
         {K::kKey, sdl_key::kLeft, 0, false}},
        {"a letter types the layout's", defaults, 'q', 'a', 'q', false, {K::kKey, 'q', 'q', false}},
        {"Shift+1 stays !", defaults, '1', '1', '!', false, {K::kKey, '1', '!', false}},
        {"the 1 key of a French layout",
         defaults,
         '&',
         '1',
         '&',
         false,
         {K::kKey, '1', '1', false}},
        {"Alt+Enter", defaults, sdl_key::kReturn, sdl_key::kReturn, 13, true, {K::kFullScreen}},
        {"Alt with an arrow keeps Alt",
         defaults,
         sdl_key::kLeft,
         sdl_key::kLeft,
         0,
         true,
         {K::kKey, sdl_key::kLeft, 0, true}},
        {"Print Screen", defaults, sdl_key::kPrint, sdl_key::kPrint, 0, false, {K::kScreenshot}},
        {"a keypad key is itself",
         defaults,
         sdl_key::kKeypad0 + 4,
         sdl_key::kKeypad0 + 4,
         '4',
         false,
         {K::kKey, sdl_key::kKeypad0 + 4, '4', false}},
        {"A bound to Left (AZERTY's Q)",
         moved,
         'q',
         'a',
         'q',
         false,
         {K::kKey, sdl_key::kLeft, 0, false}},
        {"Left taken off", moved, sdl_key::kLeft, sdl_key::kLeft, 0, false, {K::kNothing}},
        {"F11 bound to full screen",
         moved,
         sdl_key::kF11,
         sdl_key::kF11,
         0,
         false,
         {K::kFullScreen}},
        {"Enter without Alt",
         moved,
         sdl_key::kReturn,
         sdl_key::kReturn,
         13,
         false,
         {K::kKey, sdl_key::kReturn, 13, false}},
    };
    for (const Case& c : cases) {
        const KeyAction action = key_action(c.bindings, c.key, c.place, c.text, c.alt);
        EXPECT_EQ(action.kind, c.expected.kind) << c.what;
        EXPECT_EQ(action.key, c.expected.key) << c.what;
        EXPECT_EQ(action.text, c.expected.text) << c.what;
        EXPECT_EQ(action.alt, c.expected.alt) << c.what;
    }
}

TEST(Bindings, WrittenLinesReadBackTheSameBindings) {
    Bindings bindings = Bindings::defaults();
    bindings.set(GameKey::kUp, {BoundInput::key('w'), BoundInput::pad(PadInput::kY)});
    // An empty list must survive the round trip too, which is why a key with no inputs still gets
    // a line with nothing after the equals sign.
    bindings.set(GameKey::kBackspace, {});
    // One reader takes all the lines in turn and gathers them, so bindings() is asked for only
    // after the loop.
    BindingsReader reader;
    std::string text;
    for (const BindingLine& line : binding_lines(bindings)) {
        EXPECT_EQ(reader.read(line.key, line.value), "") << line.key;
        text += line.key + " = " + line.value + "\n";
    }
    EXPECT_EQ(reader.bindings(), bindings);
    // The comparison above would still hold if writer and reader changed their spelling together,
    // so the text itself is pinned here. Inputs keep the order given to set: 'w' first, then the
    // pad's Y.
    EXPECT_NE(text.find("bind.up = W, Pad.Y\n"), std::string::npos);
    EXPECT_NE(text.find("bind.backspace = \n"), std::string::npos);
    EXPECT_NE(text.find("bind.left = Left, Pad.DpadLeft, Pad.LeftStickLeft"), std::string::npos);
}

}  // namespace
