#include "present/window_dialogs.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "console/keyboard.h"

namespace {

// The last field picks the form: true gives Yes and No buttons, false a single button. The two
// line breaks make three lines of text.
const DialogRequest kError{"Unhandled Error #5", "Line: 12\nIllegal function call\nContinue?",
                           true};
const DialogRequest kCritical{"Critical Error #2", "Out of memory", false};

TEST(DialogKeys, AnswersByKey) {
    struct Case {
        const DialogRequest* request;
        int key;
        uint32_t unicode;
        bool alt;
        std::optional<bool> answer;
    };
    const Case cases[] = {
        {&kError, 'y', 'y', false, true},
        {&kError, 'y', 'Y', false, true},
        {&kError, 'n', 'n', false, false},
        {&kError, 'n', 'N', false, false},
        {&kError, sdl_key::kReturn, 13, false, true},
        {&kError, sdl_key::kKeypadEnter, 13, false, true},
        {&kError, sdl_key::kEscape, 27, false, false},
        // With Alt held a key answers nothing (the full-screen key never
        // reaches the dialog: the host takes it first).
        {&kError, sdl_key::kReturn, 13, true, std::nullopt},
        {&kError, sdl_key::kKeypadEnter, 13, true, std::nullopt},
        {&kError, 'y', 'y', true, std::nullopt},
        {&kError, 'a', 'a', false, std::nullopt},
        {&kError, sdl_key::kLeftShift, 0, false, std::nullopt},
        {&kError, sdl_key::kSpace, ' ', false, std::nullopt},
        {&kError, 'y', 0, false, true},  // no Unicode text: the key itself
        {&kCritical, sdl_key::kReturn, 13, false, true},
        {&kCritical, sdl_key::kEscape, 27, false, false},
        {&kCritical, sdl_key::kSpace, ' ', false, true},
        {&kCritical, 'o', 'o', false, true},
        {&kCritical, 'y', 'y', false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialog_answer_for_key(*c.request, c.key, c.unicode, c.alt), c.answer)
            << c.request->caption << " key " << c.key << " unicode " << c.unicode;
    }
}

TEST(DialogLayout, BoxIsCentredAndHoldsTextAndButtons) {
    DialogLayout layout = layout_dialog(kError, 640, 480);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[2], "Continue?");
    ASSERT_EQ(layout.buttons.size(), 2u);
    EXPECT_EQ(layout.buttons[0].label, "Yes");
    EXPECT_EQ(layout.buttons[1].label, "No");
    const ExclusiveRect& box = layout.box;
    EXPECT_EQ(box.x + box.width / 2, 320);
    // Half of an odd height is rounded down, hence the tolerance of one pixel.
    EXPECT_NEAR(box.y + box.height / 2, 240, 1);
    for (const DialogButton& button : layout.buttons) {
        EXPECT_TRUE(box.contains(button.rect.x, button.rect.y));
        // The right and bottom edges are exclusive, so the button's last pixel is at x + width - 1
        // and y + height - 1.
        EXPECT_TRUE(box.contains(button.rect.x + button.rect.width - 1,
                                 button.rect.y + button.rect.height - 1));
    }
    // Three text lines of 16 pixels each must end above the buttons.
    EXPECT_LT(layout.text_y + 3 * 16, layout.buttons[0].rect.y);
    EXPECT_EQ(layout_dialog(kCritical, 640, 480).buttons.size(), 1u);
}

TEST(DialogLayout, LongLinesWrapToTheSurface) {
    // 200 characters of 8 pixels need 1600 pixels, while a surface 320 wide holds at most 40
    // characters a line. Without wrapping there would be just two lines.
    DialogRequest wide{"Unhandled Error #5", std::string(200, 'x') + "\nok", true};
    DialogLayout layout = layout_dialog(wide, 320, 200);
    EXPECT_GT(layout.lines.size(), 2u);
    for (const std::string& line : layout.lines) {
        EXPECT_LE(static_cast<int>(line.size()) * 8, 320);
    }
    EXPECT_GE(layout.box.x, 0);
    EXPECT_LE(layout.box.x + layout.box.width, 320);
    EXPECT_LE(layout.box.y + layout.box.height, 200);
}

TEST(DialogLayout, ClicksOnTheButtonsAnswer) {
    DialogLayout layout = layout_dialog(kError, 640, 480);
    const ExclusiveRect& yes = layout.buttons[0].rect;
    const ExclusiveRect& no = layout.buttons[1].rect;
    EXPECT_EQ(dialog_answer_for_click(layout, yes.x, yes.y), true);
    EXPECT_EQ(dialog_answer_for_click(layout, yes.x + yes.width - 1, yes.y + yes.height - 1), true);
    EXPECT_EQ(dialog_answer_for_click(layout, no.x + 3, no.y + 3), false);
    // One pixel past the last one of Yes, which must belong to neither button.
    EXPECT_EQ(dialog_answer_for_click(layout, yes.x + yes.width, yes.y), std::nullopt)
        << "between the buttons";
    EXPECT_EQ(dialog_answer_for_click(layout, 0, 0), std::nullopt);
}

TEST(DialogDrawing, DrawsTheBoxWithinItsRectangle) {
    // Entry 5 stands for the page under the box; entries drawn show their
    // colours.
    std::vector<uint8_t> entries(640 * 480, 5);
    draw_dialog({entries.data(), 640, 480, 640}, kError);
    std::vector<uint32_t> pixels(entries.size());
    for (size_t at = 0; at < entries.size(); ++at) {
        // Turns overlay entries back into colours by their distance from the first overlay entry.
        // The page's entry 5 becomes 0x123456, a marker that shows where nothing was drawn.
        pixels[at] = entries[at] >= kFirstOverlayEntry
                         ? kDialogColours[entries[at] - kFirstOverlayEntry]
                         : 0x123456;
    }
    DialogLayout layout = layout_dialog(kError, 640, 480);
    int changed_outside = 0;
    int title_pixels = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint32_t pixel = pixels[static_cast<size_t>(y) * 640 + x];
            if (!layout.box.contains(x, y) && pixel != 0x123456) {
                ++changed_outside;
            }
            if (layout.title.contains(x, y) && pixel == 0x0000AA) {
                ++title_pixels;
            }
        }
    }
    EXPECT_EQ(changed_outside, 0);
    // The caption's letters cover part of the title bar, so only more than half of it has to keep
    // the bar's colour.
    EXPECT_GT(title_pixels, layout.title.width * layout.title.height / 2);
}

struct DialogThreads : ::testing::Test {
    // Built on the test's own thread, which makes that thread the host; questions meant to wait
    // must come from another one.
    WindowDialogs dialogs{std::this_thread::get_id()};

    // Waits (as the host loop does, pass by pass) until the question is up.
    void wait_for_question() {
        // Gives up after 5000 passes of at least a millisecond each, so a question that never
        // arrives fails the check below instead of looping forever. Taking the request ends the
        // loop but leaves the dialog open.
        for (int pass = 0; pass < 5000 && !dialogs.take_new_request(); ++pass) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(dialogs.is_open());
    }
};

TEST_F(DialogThreads, ProgramThreadWaitsForTheHostsAnswer) {
    // The async policy forces a separate thread. A deferred call would run inside get() on the
    // host thread, where a question is answered no without waiting.
    auto asked = std::async(std::launch::async,
                            [&] { return dialogs.ask_yes_no(kError.caption, kError.text); });
    wait_for_question();
    EXPECT_FALSE(dialogs.handle_key('a', 'a', false));
    // A zero wait only polls: the timeout shows that the unrelated key left the asker blocked.
    EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_TRUE(dialogs.handle_key('n', 'n', false));
    EXPECT_FALSE(asked.get());
    EXPECT_FALSE(dialogs.is_open());
}

TEST_F(DialogThreads, ClickAnswersYes) {
    auto asked = std::async(std::launch::async,
                            [&] { return dialogs.ask_yes_no(kError.caption, kError.text); });
    wait_for_question();
    // The layout is computed for the same 640 by 480 surface that handle_click is given, since the
    // button's position depends on that size.
    ExclusiveRect yes = layout_dialog(kError, 640, 480).buttons[0].rect;
    EXPECT_TRUE(dialogs.handle_click(yes.x + 1, yes.y + 1, 640, 480));
    EXPECT_TRUE(asked.get());
}

TEST_F(DialogThreads, CloseAllAnswersNoNowAndLater) {
    auto asked = std::async(std::launch::async, [&] {
        dialogs.show_message(kCritical.caption, kCritical.text);
        // A message gives no answer to check, so the true that comes back only proves that
        // show_message returned.
        return true;
    });
    wait_for_question();
    dialogs.close_all();
    EXPECT_TRUE(asked.get());
    EXPECT_FALSE(dialogs.is_open());
    // Nobody serves requests from here on, so get() would hang if this question waited for the
    // host.
    auto later = std::async(std::launch::async,
                            [&] { return dialogs.ask_yes_no(kError.caption, kError.text); });
    EXPECT_FALSE(later.get()) << "answered at once after the close";
}

TEST_F(DialogThreads, AskedOnTheHostThreadAnswersNoWithoutWaiting) {
    // The host is the thread that would have to deliver the answer, so waiting here could never
    // end. No request is left behind for the host loop either.
    EXPECT_FALSE(dialogs.ask_yes_no(kError.caption, kError.text));
    EXPECT_FALSE(dialogs.take_new_request());
}

}  // namespace
