/*
 * Checks how the console's current page reaches the window. The fixture tests set up a page or a
 * flag on the Console, call DisplayRefresh::refresh() and then look at MemoryWindow, whose
 * counters and pixels show whether a mode was set, what was painted and whether it was presented.
 * A refresh compares the page with what it drew last, so the order of calls and the counts so far
 * matter. The ModeChoice tests need no window: they check the plain functions that pick a
 * full-screen mode, step between the states and place the page.
 */
#include "host/refresh.h"

#include <gtest/gtest.h>

#include "screen/font.h"
#include "support/fakes.h"

namespace {

// A window in memory that counts what the refresh does to it.
class MemoryWindow : public Window {
  public:
    bool set_video_mode(int width, int height, bool full_screen) override {
        // Counted before the failure check, so a failed attempt shows in mode_sets as well. A
        // failure leaves the old surface and its size in place.
        ++mode_sets;
        this->full_screen = full_screen;
        if (fail_mode_set) {
            return false;
        }
        surface_width = width;
        surface_height = height;
        // Starts out in the marker colour, so a part that the refresh does not paint can be found
        // afterwards.
        pixels.assign(static_cast<size_t>(width) * height, kUntouched);
        return true;
    }
    SurfacePixels lock_surface() override {
        SurfacePixels view;
        // The view points into the vector itself, so painting through it shows up in at(). It
        // lasts until the next successful set_video_mode, which may move the storage.
        view.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        view.width = surface_width;
        view.height = surface_height;
        view.pitch = surface_width * 4;
        view.red_mask = red_mask;
        view.green_mask = green_mask;
        view.blue_mask = blue_mask;
        return view;
    }
    void unlock_surface() override {}
    void present() override { ++presents; }
    void show_cursor(bool shown) override { cursor_shown = shown; }

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * surface_width + x]; }
    // Fills the surface with a colour no page has, to see what a refresh redraws.
    void scribble() { std::fill(pixels.begin(), pixels.end(), kUntouched); }
    bool untouched_anywhere() const {
        return std::find(pixels.begin(), pixels.end(), kUntouched) != pixels.end();
    }

    static constexpr uint32_t kUntouched = 0x12345678;
    std::vector<uint32_t> pixels;
    int surface_width = 0;
    int surface_height = 0;
    // The default masks match the RRGGBB order of the palette; a test changes them before its
    // first refresh to get another layout.
    uint32_t red_mask = 0xFF0000, green_mask = 0x00FF00, blue_mask = 0x0000FF;
    int mode_sets = 0;
    int presents = 0;
    bool full_screen = false;
    bool fail_mode_set = false;
    bool cursor_shown = true;
};

struct RefreshFixture : ::testing::Test {
    // clock and dialogs stand before console because members are built in this order and console
    // is built from them.
    ManualClock clock;
    ScriptedDialogs dialogs;
    Console console{clock, dialogs};
    MemoryWindow window;

    DisplayRefresh make_refresh(std::vector<VideoMode> modes = {}) {
        return DisplayRefresh(console, window, std::move(modes));
    }
    void set_mode(int mode) { console.screen.set_screen_mode(mode, 0, 0, 0, 1); }
    // Needs a set_mode first, since the result of display() is dereferenced unchecked. Ask again
    // after a mode change instead of keeping the reference, because the pages are rebuilt.
    ScreenPage& page() { return *console.screen.display(); }
};

TEST_F(RefreshFixture, FirstRefreshMakesTheWindowThePageSize) {
    set_mode(0);
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    // Text mode 0 has 80 columns of 8 pixels and 25 rows of 16, hence 640 by 400.
    EXPECT_EQ(window.surface_width, 640);
    EXPECT_EQ(window.surface_height, 400);
    EXPECT_FALSE(window.full_screen);
    EXPECT_EQ(window.presents, 1);

    set_mode(12);
    refresh.refresh();
    EXPECT_EQ(window.surface_width, 640);
    EXPECT_EQ(window.surface_height, 480);
    EXPECT_EQ(window.mode_sets, 2);
    EXPECT_EQ(window.presents, 2);
    EXPECT_FALSE(window.untouched_anywhere()) << "the new page is painted in full";
}

TEST_F(RefreshFixture, NoPageNoWindow) {
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    EXPECT_EQ(window.mode_sets, 0);
    EXPECT_EQ(window.presents, 0);
}

TEST_F(RefreshFixture, UnchangedPagesMakeNoPresent) {
    for (int mode : {0, 12, 13}) {
        SCOPED_TRACE(mode);
        set_mode(mode);
        DisplayRefresh refresh = make_refresh();
        refresh.refresh();
        int presents = window.presents;
        // With the refresh above these bring the frame counter to 6, below the 8 at which blinking
        // text would change.
        for (int pass = 0; pass < 5; ++pass) {
            refresh.refresh();
        }
        EXPECT_EQ(window.presents, presents);
    }
}

TEST_F(RefreshFixture, ChangedPixelOrPaletteRedrawsTheWholePage) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();

    struct Change {
        const char* what;
        void (*apply)(ScreenPage&);
        uint32_t (*expected_at)(const ScreenPage&, int x, int y);
    };
    // The changes pile up on one page, so by the last one it holds colours 0, 4 and 14. No pixel
    // shows entry 15, yet changing it must present again: the palette itself is compared.
    const Change changes[] = {
        {"last pixel", [](ScreenPage& p) { p.put(639, 479, 4); },
         [](const ScreenPage& p, int x, int y) { return p.palette[p.pixel(x, y)]; }},
        {"first pixel", [](ScreenPage& p) { p.put(0, 0, 14); },
         [](const ScreenPage& p, int x, int y) { return p.palette[p.pixel(x, y)]; }},
        {"palette entry of the background", [](ScreenPage& p) { p.palette[0] = 0xFF102030; },
         [](const ScreenPage& p, int x, int y) { return p.palette[p.pixel(x, y)]; }},
        {"palette entry 15", [](ScreenPage& p) { p.palette[15] = 0xFF0A0B0C; },
         [](const ScreenPage& p, int x, int y) { return p.palette[p.pixel(x, y)]; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        int presents = window.presents;
        // Wipes the earlier picture, so a refresh that repainted just the changed pixel would
        // leave marker pixels behind.
        window.scribble();
        change.apply(page());
        refresh.refresh();
        EXPECT_EQ(window.presents, presents + 1);
        EXPECT_FALSE(window.untouched_anywhere());
        for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 240}, {1, 0}}) {
            EXPECT_EQ(window.at(x, y), change.expected_at(page(), x, y)) << x << "," << y;
        }
        refresh.refresh();
        EXPECT_EQ(window.presents, presents + 1) << "and then nothing until the next change";
    }
}

TEST_F(RefreshFixture, PaletteEntriesAboveTheModesColoursAreNotCompared) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    // Mode 12 has 16 colours, entries 0 to 15, so 16 is the first entry outside the comparison.
    page().palette[16] = 0xFFFFFFFF;
    refresh.refresh();
    EXPECT_EQ(window.presents, 1);
}

TEST_F(RefreshFixture, PixelsGoThroughThePalette) {
    set_mode(12);
    for (int colour = 0; colour < 16; ++colour) {
        page().put(colour, 3, static_cast<uint32_t>(colour));
    }
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(window.at(colour, 3) & 0xFFFFFF, kDefaultColours[colour] & 0xFFFFFF);
    }
    EXPECT_EQ(window.at(6, 3) & 0xFFFFFF, 0xAA5500u);
}

TEST_F(RefreshFixture, OtherSurfaceLayoutsGoThroughTheConversionBuffer) {
    // Red and blue change places. Colour 6, AA 55 00, then has its red in the low byte and reads
    // 0x0055AA; colour 9 reads 0xFF5555. The masks leave out the top byte, which comes out as 0.
    window.red_mask = 0x0000FF;
    window.green_mask = 0x00FF00;
    window.blue_mask = 0xFF0000;
    set_mode(12);
    page().put(10, 10, 6);  // AA 55 00
    page().put(11, 10, 9);  // 55 55 FF
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    EXPECT_TRUE(refresh.uses_conversion_buffer());
    EXPECT_EQ(window.at(10, 10), 0x0055AAu);
    EXPECT_EQ(window.at(11, 10), 0xFF5555u);
    EXPECT_EQ(window.at(0, 0), 0u);
}

TEST_F(RefreshFixture, PagesRebuiltPaintBlackAndInFull) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    window.scribble();
    // Mode 11 has the same size: only the rebuild tells the refresh.
    set_mode(11);
    refresh.refresh();
    EXPECT_EQ(window.mode_sets, 1);
    EXPECT_EQ(window.presents, 2);
    EXPECT_FALSE(window.untouched_anywhere());
}

TEST_F(RefreshFixture, AnswersDisplayPauseAndDrawsNothingMeanwhile) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    page().put(5, 5, 3);
    // A handshake: 1 asks for the pause, the refresh answers 2, and 0 lets it draw again. The
    // pixel put before the pause is not lost: the first refresh afterwards finds the difference
    // and presents it.
    console.screen.display_pause.store(1);
    refresh.refresh();
    EXPECT_EQ(console.screen.display_pause.load(), 2u);
    EXPECT_EQ(window.presents, 1);
    refresh.refresh();  // still paused
    EXPECT_EQ(window.presents, 1);
    console.screen.display_pause.store(0);
    refresh.refresh();
    EXPECT_EQ(window.presents, 2);
}

TEST_F(RefreshFixture, AutoDisplayMinusOneIsResetAfterOneRefresh) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    console.flags.auto_display.store(-1);
    // refresh() returns the value auto_display had when it began, so -1 comes back although the
    // flag is already 0 afterwards.
    EXPECT_EQ(refresh.refresh(), -1);
    EXPECT_EQ(console.flags.auto_display.load(), 0);
    EXPECT_EQ(refresh.refresh(), 0);
    EXPECT_EQ(refresh.frame_counter(), 2u);
}

TEST_F(RefreshFixture, FailedModeSetIsTriedAgainNextRefresh) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    window.fail_mode_set = true;
    refresh.refresh();
    EXPECT_EQ(window.presents, 0);
    window.fail_mode_set = false;
    refresh.refresh();
    // Two sets: the failed one and its repeat. A failure must not be remembered as the current
    // size, or the second refresh would skip the mode set.
    EXPECT_EQ(window.mode_sets, 2);
    EXPECT_EQ(window.presents, 1);
}

TEST_F(RefreshFixture, TextPageCellsAreDrawnFromTheFont) {
    set_mode(0);
    // Row 2, column 3: yellow 'A' on blue; a changed cell is drawn again.
    size_t cell = (1 * 80 + 2) * 2;
    page().pixels[cell] = 'A';
    page().pixels[cell + 1] = 0x1E;
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    const uint8_t* glyph = glyph_rows(16, 'A');
    for (int line = 0; line < 16; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
            // Bit 0x80 of a glyph row is its leftmost pixel.
            uint32_t expected =
                (glyph[line] & (0x80 >> bit)) ? kDefaultColours[14] : kDefaultColours[1];
            ASSERT_EQ(window.at(16 + bit, 16 + line), expected) << line << "," << bit;
        }
    }
    EXPECT_EQ(window.presents, 1);
    refresh.refresh();
    EXPECT_EQ(window.presents, 1);
    page().pixels[cell] = 'B';
    refresh.refresh();
    EXPECT_EQ(window.presents, 2);
}

TEST_F(RefreshFixture, BlinkingTextHidesOnBitThreeOfTheFrameCounter) {
    set_mode(0);
    size_t cell = 0;
    page().pixels[cell] = 219;  // full block
    // Bit 7 of 0x8F asks for blinking; the rest is colour 15 on colour 0.
    page().pixels[cell + 1] = 0x8F;
    DisplayRefresh refresh = make_refresh();
    for (int frame = 1; frame <= 16; ++frame) {
        refresh.refresh();
        // Read after the refresh, which has already counted itself: frames 1 to 7 show the block,
        // 8 to 15 hide it and 16 shows it again.
        bool hidden = (refresh.frame_counter() & 8) != 0;
        uint32_t middle = window.at(4, 8);
        EXPECT_EQ(middle, hidden ? kDefaultColours[0] : kDefaultColours[15]) << frame;
    }
}

TEST(ModeChoice, ClosestAndFourByThree) {
    const std::vector<VideoMode> modes = {{1920, 1080}, {1280, 1024}, {1024, 768}, {800, 600},
                                          {720, 480},   {640, 480},   {512, 384}};
    // The two results are indexes into modes, -1 when no mode fits. A mode must be at least as
    // large as the page both ways: for 700x480, 720x480 is 20 pixels over in all and 800x600 is
    // 220, so index 4 is the closest and index 3 the closest 4:3 one.
    struct Case {
        int width, height;
        int closest, four_by_three;
    };
    const Case cases[] = {
        {640, 480, 5, 5},      // exact
        {640, 400, 5, 5},      // the start-up text page
        {700, 480, 4, 3},      // 720x480 is not 4:3; 800x600 is
        {1000, 700, 2, 2},     // 1024x768
        {1300, 800, 0, -1},    // only 1920x1080, which is not 4:3
        {2000, 1200, -1, -1},  // nothing holds it
        {320, 200, 5, 5},      // 512x384 is narrower than 640 and never chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ModeChoice choice = choose_modes(modes, c.width, c.height);
        EXPECT_EQ(choice.closest, c.closest);
        EXPECT_EQ(choice.closest_four_by_three, c.four_by_three);
    }
}

TEST(ModeChoice, TiesGoToTheLaterMode) {
    // 660x480 and 640x500 are both 20 pixels too big.
    const std::vector<VideoMode> modes = {{660, 480}, {640, 500}};
    EXPECT_EQ(choose_modes(modes, 640, 480).closest, 1);
}

TEST(ModeChoice, FullScreenStates) {
    struct Case {
        int state;
        ModeChoice choice;
        int next;
    };
    // State 0 is the window, 1 the closest mode and 2 the closest 4:3 mode. From 1 the press goes
    // straight back to the window when there is no 4:3 mode or it equals the closest, as a step to
    // 2 would change nothing.
    const Case cases[] = {
        {0, {-1, -1}, 0}, {0, {2, 3}, 1},
        {1, {2, 3}, 2},   {1, {2, 2}, 0},  // the 4:3 mode is the same mode
        {1, {2, -1}, 0},  {2, {2, 3}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_full_screen_state(c.state, c.choice), c.next)
            << c.state << " " << c.choice.closest << " " << c.choice.closest_four_by_three;
    }
}

TEST(ModeChoice, SmallPagesAreDoubledAndCentredInFullScreen) {
    const std::vector<VideoMode> modes = {{800, 600}, {640, 480}};
    Placement window = place_page(320, 200, 0, {1, 1}, modes);
    EXPECT_EQ(window.target_width, 320);
    EXPECT_EQ(window.target_height, 200);
    EXPECT_EQ(window.scale_x, 1);

    // Doubled, 320x200 is 640x400; the 80 rows left over of 480 are split evenly, which gives
    // offset_y 40.
    Placement full = place_page(320, 200, 1, {1, 1}, modes);
    EXPECT_EQ(full.target_width, 640);
    EXPECT_EQ(full.target_height, 480);
    EXPECT_EQ(full.scale_x, 2);
    EXPECT_EQ(full.scale_y, 2);
    EXPECT_EQ(full.offset_x, 0);
    EXPECT_EQ(full.offset_y, 40);

    // State 2 takes the second index, here modes[0]. The page keeps its size and is centred: (800
    // - 640) / 2 = 80 and (600 - 480) / 2 = 60.
    Placement big = place_page(640, 480, 2, {1, 0}, modes);
    EXPECT_EQ(big.target_width, 800);
    EXPECT_EQ(big.scale_x, 1);
    EXPECT_EQ(big.offset_x, 80);
    EXPECT_EQ(big.offset_y, 60);
}

TEST_F(RefreshFixture, AltEnterCyclesOneStepPerRefresh) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh({{1024, 768}, {800, 480}, {640, 480}});
    refresh.refresh();
    // Two presses wait at once. Each refresh takes one, so the full-screen state is really shown
    // before the second press leaves it.
    console.flags.full_screen_presses.store(2);

    refresh.refresh();
    EXPECT_EQ(refresh.full_screen_state(), 1);
    EXPECT_TRUE(window.full_screen);
    EXPECT_FALSE(window.cursor_shown);
    EXPECT_EQ(window.surface_width, 640);  // exact fit is the closest
    EXPECT_EQ(console.flags.full_screen_presses.load(), 1);

    // The closest 4:3 mode is the same mode, so the next press goes back.
    refresh.refresh();
    EXPECT_EQ(refresh.full_screen_state(), 0);
    EXPECT_FALSE(window.full_screen);
    EXPECT_TRUE(window.cursor_shown);
    EXPECT_EQ(window.mode_sets, 3);
    EXPECT_EQ(window.presents, 3);
}

TEST_F(RefreshFixture, AltEnterVisitsTheFourByThreeModeWhenItDiffers) {
    set_mode(13);  // 320x200: doubled to 640x400 for the choice
    DisplayRefresh refresh = make_refresh({{640, 400}, {640, 480}});
    page().put(0, 0, 15);
    refresh.refresh();
    EXPECT_EQ(window.surface_width, 320);

    std::vector<std::pair<int, int>> sizes;
    for (int press = 0; press < 3; ++press) {
        console.flags.full_screen_presses.store(1);
        refresh.refresh();
        sizes.emplace_back(window.surface_width, window.surface_height);
    }
    // The doubled page fits 640x400 exactly, so that is the closest mode; 640x480 is the closest
    // 4:3 mode, and the third press returns to the window.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{640, 400}, {640, 480}, {320, 200}}));

    // In the 4:3 mode the doubled page sits 40 rows down.
    console.flags.full_screen_presses.store(2);
    refresh.refresh();
    refresh.refresh();
    EXPECT_EQ(refresh.full_screen_state(), 2);
    // Page pixel (0, 0) covers columns 0 and 1 of rows 40 and 41. The page's black has 0xFF in its
    // top byte while the border is plain 0, which tells the two apart.
    EXPECT_EQ(window.at(0, 40), 0xFFFFFFFFu);
    EXPECT_EQ(window.at(1, 41), 0xFFFFFFFFu);
    EXPECT_EQ(window.at(2, 40), 0xFF000000u);
    EXPECT_EQ(window.at(0, 39), 0u) << "black border";
}

TEST_F(RefreshFixture, AltEnterWithNoModesDoesNothing) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    // With an empty mode list both choices are -1, so the state stays 0 and nothing is set or
    // presented again.
    console.flags.full_screen_presses.store(1);
    refresh.refresh();
    EXPECT_EQ(refresh.full_screen_state(), 0);
    EXPECT_EQ(window.mode_sets, 1);
    EXPECT_EQ(window.presents, 1);
}

class CornerOverlay : public Overlay {
  public:
    void draw(const Frame& frame) const override { frame.row(0)[0] = 0x00ABCDEF; }
};

TEST_F(RefreshFixture, OverlayIsDrawnOverThePageAndRemovedInFull) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    CornerOverlay overlay;
    // The refresh is given an address, so overlay must live until set_overlay(nullptr) takes it
    // away. Setting and removing it each cause one present although the page itself is unchanged.
    refresh.set_overlay(&overlay);
    refresh.refresh();
    EXPECT_EQ(window.presents, 2);
    EXPECT_EQ(window.at(0, 0), 0x00ABCDEFu);
    refresh.refresh();
    EXPECT_EQ(window.presents, 2);
    refresh.set_overlay(nullptr);
    refresh.refresh();
    EXPECT_EQ(window.presents, 3);
    EXPECT_EQ(window.at(0, 0), kDefaultColours[0]);
}

}  // namespace
