#include "host/bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "host/host_event.h"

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

// Every key a platform can report, as its place: each either has a name
// that reads back as the same input (with Alt too), or is refused with a
// reason; and every name reads back as itself.
TEST(Bindings, EveryBindableKeyHasANameThatReadsBack) {
    int named = 0;
    for (int place = 0; place <= kPlaceLeftOfZ; ++place) {
        SCOPED_TRACE(place);
        const std::optional<Unbindable> why = why_unbindable(place);
        for (bool alt : {false, true}) {
            const BoundInput input = BoundInput::key(place, alt);
            const std::optional<BoundInput> read = input_named(input_name(input));
            if (why == Unbindable::kNoName || why == Unbindable::kModifier) {
                EXPECT_FALSE(read) << input_name(input);
            } else {
                ASSERT_TRUE(read) << input_name(input);
                EXPECT_EQ(*read, input);
                EXPECT_EQ(input_name(*read), input_name(input));
            }
        }
        if (why) {
            EXPECT_FALSE(unbindable_reason(*why).empty());
        } else {
            ++named;
        }
    }
    // Letters, digits, the arrows, the keypad, F2 to F15 and the rest.
    EXPECT_GT(named, 90);
    for (size_t index = 0; index < kPadInputCount; ++index) {
        const BoundInput input = BoundInput::pad(static_cast<PadInput>(index));
        EXPECT_EQ(input_named(input_name(input)), input) << input_name(input);
    }
    const struct {
        int key;
        Unbindable why;
    } refused[] = {
        {sdl_key::kLeftShift, Unbindable::kModifier},
        {sdl_key::kRightAlt, Unbindable::kModifier},
        {sdl_key::kLeftCtrl, Unbindable::kModifier},
        {sdl_key::kLeftMeta, Unbindable::kModifier},
        {sdl_key::kCapsLock, Unbindable::kModifier},
        {sdl_key::kNumLock, Unbindable::kModifier},
        {sdl_key::kScrollLock, Unbindable::kModifier},
        {sdl_key::kMode, Unbindable::kModifier},
        {sdl_key::kF1, Unbindable::kControlsKey},
        {0, Unbindable::kNoName},
        {'<', Unbindable::kNoName},
        {233, Unbindable::kNoName},
    };
    for (const auto& key : refused) {
        EXPECT_EQ(why_unbindable(key.key), key.why) << key.key;
    }
    EXPECT_EQ(input_named("IntlBackslash"), BoundInput::key(kPlaceLeftOfZ));
    EXPECT_EQ(input_named("KeypadEquals"), BoundInput::key(272));
}

// What a keyboard key does, as (layout key, place, text, alt) -> action, on
// a screen that reads game keys and at a typed prompt.
TEST(Bindings, KeysActByTheirPlaceAndTypeTheLayoutsTextAtPrompts) {
    Bindings moved = Bindings::defaults();
    moved.set(GameKey::kLeft, {BoundInput::key('a')});
    moved.add(GameKey::kFullScreen, BoundInput::key(sdl_key::kF11));
    moved.add(GameKey::kPause, BoundInput::key('p'));
    using K = KeyAction::Kind;
    struct Case {
        const char* what;
        const Bindings& bindings;
        KeyboardPress press;
        KeyAction on_screens;
        KeyAction at_prompts;
    };
    const Bindings defaults = Bindings::defaults();
    const KeyAction left{K::kKey, sdl_key::kLeft, 0, false};
    const KeyAction enter{K::kKey, sdl_key::kReturn, 13, false};
    const std::vector<Case> cases = {
        {"an arrow", defaults, {sdl_key::kLeft, sdl_key::kLeft, 0, false}, left, left},
        {"a letter types the layout's",
         defaults,
         {'q', 'a', 'q', false},
         {K::kKey, 'q', 'q', false},
         {K::kKey, 'q', 'q', false}},
        {"Shift+1 on the screens is 1, at prompts !",
         defaults,
         {'1', '1', '!', false},
         {K::kKey, '1', '1', false},
         {K::kKey, '1', '!', false}},
        {"the 1 key of a French layout: 1 on the screens, & at prompts",
         defaults,
         {'1', '1', '&', false},
         {K::kKey, '1', '1', false},
         {K::kKey, '1', '&', false}},
        {"the same in the browser, which numbers the key by its text",
         defaults,
         {'&', '1', '&', false},
         {K::kKey, '1', '1', false},
         {K::kKey, '&', '&', false}},
        {"Alt+Enter", defaults, {13, 13, 13, true}, {K::kFullScreen}, {K::kFullScreen}},
        {"Alt with the keypad's Enter is that key, no full screen",
         defaults,
         {sdl_key::kKeypadEnter, sdl_key::kKeypadEnter, 13, true},
         {K::kKey, sdl_key::kKeypadEnter, 13, true},
         {K::kKey, sdl_key::kKeypadEnter, 13, true}},
        {"Ctrl+Enter keeps its own text",
         defaults,
         {13, 13, 10, false},
         {K::kKey, 13, 10, false},
         {K::kKey, 13, 10, false}},
        {"Alt with an arrow keeps Alt",
         defaults,
         {sdl_key::kLeft, sdl_key::kLeft, 0, true},
         {K::kKey, sdl_key::kLeft, 0, true},
         {K::kKey, sdl_key::kLeft, 0, true}},
        {"Print Screen",
         defaults,
         {sdl_key::kPrint, sdl_key::kPrint, 0, false},
         {K::kScreenshot},
         {K::kScreenshot}},
        {"a keypad key is itself",
         defaults,
         {sdl_key::kKeypad0 + 4, sdl_key::kKeypad0 + 4, '4', false},
         {K::kKey, sdl_key::kKeypad0 + 4, '4', false},
         {K::kKey, sdl_key::kKeypad0 + 4, '4', false}},
        {"A bound to Left (AZERTY's Q) types q at prompts",
         moved,
         {'q', 'a', 'q', false},
         left,
         {K::kKey, 'q', 'q', false}},
        {"Left taken off does nothing but at prompts",
         moved,
         {sdl_key::kLeft, sdl_key::kLeft, 0, false},
         {K::kNothing},
         left},
        {"F11 bound to full screen",
         moved,
         {sdl_key::kF11, sdl_key::kF11, 0, false},
         {K::kFullScreen},
         {K::kFullScreen}},
        {"P bound to Pause pauses everywhere",
         moved,
         {'p', 'p', 'p', false},
         {K::kKey, sdl_key::kPause, 0, false},
         {K::kKey, sdl_key::kPause, 0, false}},
        {"Enter without Alt", moved, {13, 13, 13, false}, enter, enter},
    };
    for (const Case& c : cases) {
        for (bool typing : {false, true}) {
            const KeyAction action = key_action(c.bindings, c.press, typing);
            const KeyAction& expected = typing ? c.at_prompts : c.on_screens;
            const std::string where = std::string(c.what) + (typing ? ", at a prompt" : "");
            EXPECT_EQ(action.kind, expected.kind) << where;
            EXPECT_EQ(action.key, expected.key) << where;
            EXPECT_EQ(action.text, expected.text) << where;
            EXPECT_EQ(action.alt, expected.alt) << where;
        }
    }
}

// Lines that would leave the game without a way to go on, or that name what
// cannot be bound, keep the game key as it was and say why, once each, with
// the bytes of the line escaped.
TEST(Bindings, BadLinesKeepTheLastGoodValueWithOneMessageEach) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> lines;
        std::vector<std::string> says;  // a part of each line's message
        GameKey key;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"an empty item",
         {{"bind.right", "Right,, D"}},
         {"empty item"},
         GameKey::kRight,
         "Right, Pad.DpadRight, Pad.LeftStickRight, Pad.B, Pad.RightShoulder"},
        {"a trailing comma",
         {{"bind.up", "W, Up"}, {"bind.up", "W,"}},
         {"", "empty item"},
         GameKey::kUp,
         "W, Up"},
        {"F1 is the controls screen's",
         {{"bind.down", "F1, Down"}},
         {"F1 opens and closes the controls screen"},
         GameKey::kDown,
         "Down, Pad.DpadDown, Pad.LeftStickDown, Pad.A, Pad.LeftTrigger"},
        {"Enter left without a key of the keyboard",
         {{"bind.fullscreen", "Enter"}, {"bind.enter", ""}},
         {"", "without a key of the keyboard"},
         GameKey::kEnter,
         "KeypadEnter, Pad.Start"},
        {"an unknown name is escaped and skipped alone",
         {{"bind.digit3", "\x1b[31mRED, 3"}},
         {"unknown key or button \"\\e[31mRED\""},
         GameKey::kDigit3,
         "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BindingsReader reader;
        for (size_t line = 0; line < c.lines.size(); ++line) {
            const std::string problem = reader.read(c.lines[line].first, c.lines[line].second);
            EXPECT_NE(problem.find(c.says[line]), std::string::npos) << problem;
            EXPECT_EQ(c.says[line].empty(), problem.empty()) << problem;
            EXPECT_EQ(problem.find('\x1b'), std::string::npos);
        }
        EXPECT_EQ(binding_lines(reader.bindings())[static_cast<size_t>(c.key)].value, c.kept);
        EXPECT_TRUE(reader.bindings().keyboard_can_confirm());
    }
}

// An input a line takes from another game key is told: at once when that
// key had a line before, at the end when it has none at all (it keeps the
// rest of its defaults); never for a file with every line, as the program
// writes it, whatever the order.
TEST(Bindings, InputsTakenFromAnotherGameKeyAreTold) {
    BindingsReader partial;
    EXPECT_EQ(partial.read("bind.up", "W", 1), "");
    EXPECT_EQ(partial.read("bind.fullscreen", "Enter", 2), "");
    EXPECT_NE(partial.read("bind.left", "W, Left", 3).find("W moves from bind.up"),
              std::string::npos);
    const std::vector<BindingsReader::LineNote> notes = partial.moves_from_defaults();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].line, 2);
    EXPECT_EQ(notes[0].text, "Enter moves from bind.enter, which keeps the rest of its defaults");

    Bindings moved = Bindings::defaults();
    moved.add(GameKey::kLeft, BoundInput::key(sdl_key::kReturn, true));
    moved.add(GameKey::kPause, BoundInput::pad(PadInput::kStart));
    BindingsReader whole;
    int line = 0;
    for (const BindingLine& binding : binding_lines(moved)) {
        EXPECT_EQ(whole.read(binding.key, binding.value, ++line), "") << binding.key;
    }
    EXPECT_TRUE(whole.moves_from_defaults().empty());
    EXPECT_EQ(whole.bindings(), moved);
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
