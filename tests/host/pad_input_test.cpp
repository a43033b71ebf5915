#include "host/pad_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"

namespace {

using P = PadInput;

// Changes as short words: "+273" a key down, "-273" its release, "+97'a'"
// with its character, "F" full screen, "S" the screenshot.
std::string words(const std::vector<PadKeyChange>& changes) {
    std::string text;
    for (const PadKeyChange& change : changes) {
        if (!text.empty()) {
            text += ' ';
        }
        const KeyAction& action = change.action;
        if (action.kind == KeyAction::Kind::kFullScreen) {
            text += "F";
            continue;
        }
        if (action.kind == KeyAction::Kind::kScreenshot) {
            text += "S";
            continue;
        }
        text += (change.down ? "+" : "-") + std::to_string(action.key);
        if (change.down && action.text >= 32 && action.text < 127) {
            text += "'" + std::string(1, static_cast<char>(action.text)) + "'";
        }
    }
    return text;
}

PadHeld holding(const std::vector<P>& inputs) {
    // The braces clear the set first, so an input that is not listed counts as released.
    PadHeld held{};
    for (P input : inputs) {
        held[static_cast<size_t>(input)] = true;
    }
    return held;
}

// One step: the inputs held after it, and the events it makes.
struct Step {
    std::vector<P> held;
    std::string events;
};

// A run of steps on one screen. The steps share one PadKeys, so each expected text depends on the
// inputs held in the steps before it.
struct Sequence {
    const char* what;
    InputContext context;
    std::vector<Step> steps;
};

const std::string kLeft = std::to_string(sdl_key::kLeft);
const std::string kUp = std::to_string(sdl_key::kUp);
const std::string kDown = std::to_string(sdl_key::kDown);
const std::string kRight = std::to_string(sdl_key::kRight);
const std::string kPause = std::to_string(sdl_key::kPause);

TEST(PadKeys, PadInputsPressAndReleaseTheKeysOfTheirScreen) {
    const std::vector<Sequence> sequences = {
        {"fight: the D-pad is an arrow held as long as it is",
         InputContext::kFight,
         {{{P::kDpadLeft}, "+" + kLeft}, {{P::kDpadLeft}, ""}, {{}, "-" + kLeft}}},
        {"fight: the face buttons punch and block",
         InputContext::kFight,
         {{{P::kX}, "+" + kLeft},
          {{P::kX, P::kB}, "+" + kRight},
          {{P::kY}, "-" + kRight + " -" + kLeft + " +" + kUp},
          {{P::kA}, "-" + kUp + " +" + kDown},
          {{}, "-" + kDown}}},
        {"fight: D-pad and stick on one key: two holders (the host counts them)",
         InputContext::kFight,
         {{{P::kDpadLeft}, "+" + kLeft},
          {{P::kDpadLeft, P::kLeftStickLeft}, "+" + kLeft},
          {{P::kLeftStickLeft}, "-" + kLeft},
          {{}, "-" + kLeft}}},
        {"fight: Start is Enter, Back is Pause, Guide nothing",
         InputContext::kFight,
         {{{P::kStart}, "+13"}, {{P::kBack}, "-13 +" + kPause}, {{P::kGuide}, "-" + kPause}}},
        {"menu: up and down, A is Enter, another button a Space",
         InputContext::kMenu,
         {{{P::kDpadDown}, "+" + kDown},
          {{P::kLeftStickUp}, "-" + kDown + " +" + kUp},
          {{P::kA}, "-" + kUp + " +13"},
          {{P::kY}, "-13 +32' '"},
          {{}, "-32"}}},
        {"typing a number: up runs through the digits at the cursor",
         InputContext::kTypingNumber,
         {{{P::kDpadUp}, "+49'1' -49"},
          {{}, ""},
          {{P::kDpadUp}, "+8 -8 +50'2' -50"},
          {{}, ""},
          {{P::kDpadDown}, "+8 -8 +49'1' -49"},
          {{}, ""},
          {{P::kDpadRight}, ""},
          {{}, ""},
          {{P::kDpadDown}, "+45'-' -45"},
          {{}, ""},
          {{P::kB}, "+8 -8"},
          {{}, ""},
          {{P::kStart}, "+13 -13"}}},
        {"typing a text: letters as capitals, A moves on, left rubs out",
         InputContext::kTypingText,
         {{{P::kDpadUp}, "+97'A' -97"},
          {{P::kA}, ""},
          {{}, ""},
          {{P::kDpadDown}, "+45'-' -45"},
          {{}, ""},
          {{P::kDpadDown}, "+8 -8 +46'.' -46"},
          {{}, ""},
          {{P::kDpadLeft}, "+8 -8"},
          {{}, ""},
          {{P::kDpadLeft}, "+8 -8"}}},
        {"creation: the number keys",
         InputContext::kCreation,
         {{{P::kDpadUp}, "+49'1' -49"},
          {{P::kDpadDown}, "+52'4' -52"},
          {{P::kDpadRight}, "+50'2' -50"},
          {{P::kDpadLeft}, "+53'5' -53"},
          {{P::kY}, "+51'3' -51"},
          {{P::kLeftShoulder}, "+54'6' -54"},
          {{P::kStart}, "+48'0' -48"},
          {{}, ""}}},
    };
    for (const Sequence& sequence : sequences) {
        PadKeys pad;
        const Bindings bindings = Bindings::defaults();
        int number = 0;
        for (const Step& step : sequence.steps) {
            EXPECT_EQ(words(pad.update(holding(step.held), sequence.context, bindings)),
                      step.events)
                << sequence.what << ", step " << number;
            ++number;
        }
    }
}

TEST(PadKeys, AReleasedPadReleasesEveryKeyItHolds) {
    PadKeys pad;
    const Bindings bindings = Bindings::defaults();
    EXPECT_EQ(words(pad.update(holding({P::kDpadLeft, P::kLeftStickLeft, P::kY}),
                               InputContext::kFight, bindings)),
              "+" + kUp + " +" + kLeft + " +" + kLeft);
    EXPECT_EQ(words(pad.release_all()), "-" + kUp + " -" + kLeft + " -" + kLeft);
    EXPECT_EQ(words(pad.release_all()), "");
    // Held again after it came back, the same inputs press their keys again.
    EXPECT_EQ(words(pad.update(holding({P::kY}), InputContext::kFight, bindings)), "+" + kUp);
}

TEST(PadKeys, RebindingsHoldInTheFight) {
    Bindings bindings = Bindings::defaults();
    bindings.add(GameKey::kRight, BoundInput::pad(P::kA));
    bindings.add(GameKey::kFullScreen, BoundInput::pad(P::kGuide));
    PadKeys pad;
    EXPECT_EQ(words(pad.update(holding({P::kA}), InputContext::kFight, bindings)), "+" + kRight);
    EXPECT_EQ(words(pad.update(holding({}), InputContext::kFight, bindings)), "-" + kRight);
    // Full screen holds on every screen, and has no release.
    EXPECT_EQ(words(pad.update(holding({P::kGuide}), InputContext::kMenu, bindings)), "F");
    EXPECT_EQ(words(pad.update(holding({}), InputContext::kMenu, bindings)), "");
}

TEST(PadKeys, SticksAndTriggersGoDownPastTheDeadZoneAndUpBelowIt) {
    struct Case {
        int value;
        bool was_held;
        bool held;
    };
    // An input goes down at 16000 and stays down while the value is at least 12000, so 12000 keeps
    // it and 11999 drops it. The gap stops an axis trembling around one value from pressing its
    // key again and again.
    const std::vector<Case> cases = {
        {0, false, false},   {15999, false, false}, {16000, false, true}, {32767, false, true},
        {13000, true, true}, {12000, true, true},   {11999, true, false}, {-32768, false, false},
    };
    for (const Case& c : cases) {
        PadReading reading;
        reading.axes[0] = static_cast<int16_t>(c.value);  // left X: right is positive
        reading.axes[4] = static_cast<int16_t>(c.value);  // the left trigger
        PadHeld before{};
        before[static_cast<size_t>(P::kLeftStickRight)] = c.was_held;
        before[static_cast<size_t>(P::kLeftTrigger)] = c.was_held;
        const PadHeld now = held_inputs(reading, before);
        EXPECT_EQ(now[static_cast<size_t>(P::kLeftStickRight)], c.held) << c.value;
        EXPECT_EQ(now[static_cast<size_t>(P::kLeftTrigger)], c.held) << c.value;
    }
    PadReading left;
    // The lowest int16_t has no positive counterpart in that type, so its size must not be worked
    // out in 16 bits. Negative means left on axis 0 and up on axis 1.
    left.axes[0] = -32768;
    left.axes[1] = -20000;
    left.buttons[static_cast<size_t>(P::kDpadUp)] = true;
    const PadHeld now = held_inputs(left, PadHeld{});
    EXPECT_TRUE(now[static_cast<size_t>(P::kLeftStickLeft)]);
    EXPECT_TRUE(now[static_cast<size_t>(P::kLeftStickUp)]);
    EXPECT_TRUE(now[static_cast<size_t>(P::kDpadUp)]);
    EXPECT_FALSE(now[static_cast<size_t>(P::kLeftStickRight)]);
}

}  // namespace
