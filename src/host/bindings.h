#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The keys the game reads, each of which the player may have pressed by
// several keys of the keyboard and buttons of a pad.
enum class GameKey : uint8_t {
    kLeft,
    kRight,
    kUp,
    kDown,
    kEnter,
    kBackspace,
    kPause,
    kDigit0,
    kDigit1,
    kDigit2,
    kDigit3,
    kDigit4,
    kDigit5,
    kDigit6,
    kDigit7,
    kDigit8,
    kDigit9,
    kFullScreen,  // Alt+Enter: window and full screen in turn
    kScreenshot,  // Print Screen: the page saved as a picture
};
constexpr size_t kGameKeyCount = 19;

// What the game sees of a game key: the program's key number (console/
// keyboard.h) and the character it types (0 for none). Full screen and the
// screenshot are the host's and have none.
struct GameKeyPress {
    int key = 0;
    uint32_t text = 0;
};

GameKeyPress game_key_press(GameKey key);
// The name of the game key in the settings file ("left", "digit1"), and the
// words the controls screen shows for it.
std::string_view game_key_name(GameKey key);
std::string_view game_key_label(GameKey key);
std::optional<GameKey> game_key_named(std::string_view name);
// Pause, full screen and the screenshot: the game keys that act on every
// screen, typed prompts included (the others are the screens' keys).
bool acts_everywhere(GameKey key);

// The pad's inputs in the standard controller's order: the buttons, then the
// directions of its sticks and its triggers pushed past their dead zone.
enum class PadInput : uint8_t {
    kA,
    kB,
    kX,
    kY,
    kBack,
    kGuide,
    kStart,
    kLeftStick,
    kRightStick,
    kLeftShoulder,
    kRightShoulder,
    kDpadUp,
    kDpadDown,
    kDpadLeft,
    kDpadRight,
    kLeftStickLeft,
    kLeftStickRight,
    kLeftStickUp,
    kLeftStickDown,
    kRightStickLeft,
    kRightStickRight,
    kRightStickUp,
    kRightStickDown,
    kLeftTrigger,
    kRightTrigger,
};
constexpr size_t kPadInputCount = 25;

// One key of the keyboard or one input of a pad. A keyboard key is named by
// where it sits, as the program's key number of the key in that place on a
// US keyboard, so that a binding stays under the same finger on any layout;
// alt is Alt held with it (Alt+Enter).
struct BoundInput {
    enum class Device : uint8_t { kKeyboard, kPad };
    Device device = Device::kKeyboard;
    int code = 0;  // the key number, or the PadInput
    bool alt = false;

    static BoundInput key(int code, bool alt = false) {
        return BoundInput{Device::kKeyboard, code, alt};
    }
    static BoundInput pad(PadInput input) {
        return BoundInput{Device::kPad, static_cast<int>(input), false};
    }
    bool operator==(const BoundInput&) const = default;
};

// "Left", "Keypad4", "A", "Alt+Enter", "Pad.DpadLeft"; nothing for a name
// this program does not know. Every input that can be bound has a name that
// reads back as the same input; input_name of one that cannot (a key with no
// name) is "Key" and its number, which reads back as nothing.
std::optional<BoundInput> input_named(std::string_view name);
std::string input_name(const BoundInput& input);

// Which inputs act as each game key. An input acts as one game key at most:
// binding it to another takes it off the first.
class Bindings {
  public:
    // The keys of a standard keyboard and the pad's usual places.
    static Bindings defaults();

    const std::vector<BoundInput>& inputs(GameKey key) const {
        return inputs_[static_cast<size_t>(key)];
    }
    // Replaces the inputs of key (an input already bound elsewhere moves).
    void set(GameKey key, const std::vector<BoundInput>& inputs);
    // Adds input to key's list, taking it off any other game key.
    void add(GameKey key, BoundInput input);
    // The game key that input acts as.
    std::optional<GameKey> bound_to(const BoundInput& input) const;
    // Enter keeps a key of the keyboard: the menus and the waits for Enter
    // have no other way to be answered from the keyboard.
    bool keyboard_can_confirm() const;

    bool operator==(const Bindings&) const = default;

  private:
    std::array<std::vector<BoundInput>, kGameKeyCount> inputs_;
};

// Why a key of the keyboard cannot be bound, if it cannot: the modifiers and
// lock keys stay what they are, F1 stays the controls screen's key, and a
// key needs a name to be kept in the settings. key is the key's place (the
// key number a US keyboard has there, or kPlaceLeftOfZ).
enum class Unbindable : uint8_t { kModifier, kControlsKey, kNoName };
std::optional<Unbindable> why_unbindable(int key);
// The words that say so, as the start of a sentence.
std::string_view unbindable_reason(Unbindable why);

// A key of the keyboard going down, as the platform reports it: key is the
// layout's key number and text its character (0 for none); place is the key
// in the same place on a US keyboard, which the bindings go by; alt is Alt
// held with it.
struct KeyboardPress {
    int key = 0;
    int place = 0;
    uint32_t text = 0;
    bool alt = false;
};

// What a key press does, whatever the device: a key for the keyboard (its
// key number, character and Alt), full screen, the screenshot, or nothing.
struct KeyAction {
    enum class Kind : uint8_t { kNothing, kKey, kFullScreen, kScreenshot };
    Kind kind = Kind::kNothing;
    int key = 0;
    uint32_t text = 0;
    bool alt = false;
};
// The action of a game key pressed by any input (a pad's button, a key bound
// to it).
KeyAction game_key_action(GameKey key);

// What a key of the keyboard does, by the bindings (typing: the script is at
// a typed prompt):
//  - a key bound to Pause, full screen or the screenshot is that, everywhere;
//  - at a typed prompt every other key is itself, with the layout's text:
//    the player types as the layout has it, whatever is bound;
//  - elsewhere a key bound to a game key acts as that game key, and a key
//    that the defaults bind but the player has taken off every game key does
//    nothing; any other key is itself.
// A key that is one of its game key's own keys by default goes through as
// itself, so that the keyboard's own rules for it hold with every modifier
// (Alt with the keypad's Enter is no full screen, Ctrl with Enter no Enter);
// only a digit key that types something else than its digit (the digit row
// of a French keyboard types & é " ' () goes as the digit, so that the digit
// keys are the digits on the screens that read them, on every layout.
KeyAction key_action(const Bindings& bindings, const KeyboardPress& press, bool typing);

// The lines "bind.NAME = INPUT, INPUT" of the settings file: a game key
// without a line keeps its defaults; "bind.left =" leaves it without any.
class BindingsReader {
  public:
    // True for a settings key that names a binding ("bind.left").
    static bool is_binding_key(std::string_view key);

    // Reads the key and value of the file's line number line; what is wrong
    // with it, or empty (the names it quotes are escaped for the terminal).
    // An unknown input is skipped and the rest of the line kept. A line with
    // an empty item ("Right,, D"), with F1, or that would leave Enter without
    // a key of the keyboard is skipped whole: the game key keeps what it
    // had. A second line for the same game key wins over the earlier one,
    // and so does a line that binds an input an earlier line bound, which
    // the answer says.
    std::string read(std::string_view key, std::string_view value, int line = 0);
    // After the last line: the inputs a line took from a game key that has
    // no line of its own (which keeps the rest of its defaults), each told on
    // the line that took it. A file that has every game key's line, as the
    // program writes it, has none.
    struct LineNote {
        int line;
        std::string text;
    };
    std::vector<LineNote> moves_from_defaults() const;
    const Bindings& bindings() const { return bindings_; }

  private:
    struct Move {
        int line;
        std::string input;
        GameKey from;
    };
    Bindings bindings_ = Bindings::defaults();
    std::array<bool, kGameKeyCount> seen_{};
    std::vector<Move> moves_;
};

// Every game key's settings line as its key ("bind.NAME") and its value
// ("INPUT, INPUT"), in the order of GameKey.
struct BindingLine {
    std::string key;
    std::string value;
};
std::vector<BindingLine> binding_lines(const Bindings& bindings);
