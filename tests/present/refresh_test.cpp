#include "present/refresh.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <set>

#include "present/page_image.h"
#include "present/window_dialogs.h"
#include "screen/font.h"
#include "screen/lines.h"
#include "support/fakes.h"

namespace {

// A window in memory that counts what the refresh does to it. Its surface
// has the layout a depth gives on the display it stands for.
class MemoryWindow : public Window {
  public:
    // Notes the request before deciding on it, so refused tries are counted too. A refusal leaves
    // the surface with width 0, and lock_surface() then hands out an empty view. A success fills
    // the new surface with the untouched pattern, so a test can count the pixels the refresh left
    // out.
    bool set_video_mode(const VideoModeRequest& request) override {
        requests.push_back(request);
        if (on_mode_set) {
            // Runs on the thread that called refresh() and before the outcome is known, so it also
            // runs for a try that is then refused.
            on_mode_set();
        }
        surface_width = surface_height = 0;
        if (failing_depths.count(request.depth) != 0 || failures_left > 0) {
            // A refusal by depth uses up a counted failure too; the maximum keeps the counter from
            // going below 0. With 2 failures left and no refused depth, two tries fail and the
            // third succeeds.
            failures_left = std::max(failures_left - 1, 0);
            return false;
        }
        surface_width = request.width;
        surface_height = request.height;
        full_screen = request.full_screen;
        bytes_per_pixel = request.depth == SurfaceDepth::kIndexed     ? 1
                          : request.depth == SurfaceDepth::kAnyFormat ? any_format_bytes
                                                                      : 4;
        // Rows lie without padding, so the pitch handed out by lock_surface() is just width times
        // bytes per pixel.
        bytes.assign(static_cast<size_t>(width_bytes()) * surface_height, 0);
        scribble();
        return true;
    }
    std::string error() const override { return "no such mode"; }
    SurfacePixels lock_surface() override {
        SurfacePixels view;
        if (surface_width == 0) {
            return view;
        }
        view.pixels = bytes.data();
        view.width = surface_width;
        view.height = surface_height;
        view.pitch = width_bytes();
        view.bytes_per_pixel = bytes_per_pixel;
        // The usual 5-6-5 layout. A 1-byte surface gets no masks, because its pixels are numbers
        // into the colours given to set_colours().
        if (bytes_per_pixel == 2) {
            view.red_mask = 0xF800;
            view.green_mask = 0x07E0;
            view.blue_mask = 0x001F;
        } else if (bytes_per_pixel == 4) {
            view.red_mask = red_mask;
            view.green_mask = green_mask;
            view.blue_mask = blue_mask;
        }
        return view;
    }
    void unlock_surface() override {}
    void present(const std::vector<ExclusiveRect>& rects) override {
        // Only the rectangles of the latest call are kept, and they stay when a refresh presents
        // nothing. A test that expects no present therefore has to compare the counter, not the
        // rectangles.
        ++presents;
        presented = rects;
        if (on_present) {
            on_present();
        }
    }
    void set_colours(const uint32_t* colours, int count) override {
        // Replaces the whole table, so entries past the count no longer have a colour. The table
        // is kept over a mode set, and the counter tells whether the refresh sent its colours
        // again.
        this->colours.assign(colours, colours + count);
        ++colour_settings;
    }
    void show_cursor(bool shown) override { cursor_shown = shown; }

    int width_bytes() const { return surface_width * bytes_per_pixel; }
    uint32_t at(int x, int y) const {
        // Starts from zero because only 1, 2 or 4 bytes are copied over it; the rest must not hold
        // leftovers. On a little-endian processor those bytes are the low ones, so the result is
        // the stored number. The point has to lie inside the surface.
        uint32_t value = 0;
        std::memcpy(&value,
                    bytes.data() + static_cast<size_t>(y) * width_bytes() + x * bytes_per_pixel,
                    static_cast<size_t>(bytes_per_pixel));
        return value;
    }
    // The colour the window shows at a pixel, 0xRRGGBB, whatever the
    // surface's depth: an 8-bit surface's numbers through its colours.
    uint32_t shown(int x, int y) const {
        uint32_t value = at(x, y);
        if (bytes_per_pixel == 1) {
            return value < colours.size() ? colours[value] : kNoColour;
        }
        // Takes a 32-bit pixel in the default order of the masks. The tests with swapped masks or
        // a 5-6-5 surface compare at() with a worked-out value instead.
        return value & 0xFFFFFF;
    }
    // Fills the surface with a value no page has, to see what a refresh redraws.
    void scribble() {
        if (bytes_per_pixel == 1) {
            std::fill(bytes.begin(), bytes.end(), kUntouchedNumber);
            return;
        }
        // Writes four bytes at a time, which on a 2-byte surface covers two pixels with different
        // halves of the pattern. untouched() can thus find matches at 1 and 4 bytes per pixel
        // only.
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
            std::memcpy(bytes.data() + at, &kUntouched, 4);
        }
    }
    // Counts the pixels that still hold the pattern. Zero means the surface was painted in full,
    // and the area less this count is what a refresh drew since the last scribble().
    int untouched() const {
        uint32_t untouched = bytes_per_pixel == 1 ? kUntouchedNumber : kUntouched;
        int count = 0;
        for (int y = 0; y < surface_height; ++y) {
            for (int x = 0; x < surface_width; ++x) {
                count += at(x, y) == untouched;
            }
        }
        return count;
    }
    bool whole_surface_presented() const {
        // The whole surface has to come as one rectangle; several that cover it together do not
        // count.
        return presented == std::vector<ExclusiveRect>{{0, 0, surface_width, surface_height}};
    }

    static constexpr uint32_t kUntouched = 0x12345678;
    static constexpr uint8_t kUntouchedNumber = 0xFF;
    // The top byte is set, so this equals none of the 0xRRGGBB colours the tests expect, and a
    // pixel number without a colour fails the comparison.
    static constexpr uint32_t kNoColour = 0xFF000000;
    std::vector<uint8_t> bytes;
    int surface_width = 0;
    int surface_height = 0;
    int bytes_per_pixel = 4;
    int any_format_bytes = 2;
    uint32_t red_mask = 0xFF0000, green_mask = 0x00FF00, blue_mask = 0x0000FF;
    std::vector<VideoModeRequest> requests;
    // A depth in this set is refused until the test takes it out; failures_left below refuses any
    // depth, but only for that many tries.
    std::set<SurfaceDepth> failing_depths;
    int failures_left = 0;
    int presents = 0;
    std::vector<ExclusiveRect> presented;
    std::vector<uint32_t> colours;
    int colour_settings = 0;
    bool full_screen = false;
    bool cursor_shown = true;
    std::function<void()> on_mode_set;
    std::function<void()> on_present;
};

// The console is built from the clock and the dialogs and so has to stand after them. The
// refreshes are made inside the tests and refer to this console and window, which outlive them.
struct RefreshFixture : ::testing::Test {
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    MemoryWindow window;

    // With no desktop size given, the page opens at factor 1 and full screen cannot be entered, so
    // most coordinates in such tests are the page's own.
    DisplayRefresh make_refresh(Size desktop = {}, DisplaySettings start = {}) {
        return DisplayRefresh(console, window, desktop, start);
    }
    void set_mode(int mode) { console.screen.set_screen_mode(mode, 0, 0, 0, 1); }
    // The display page, for a test that draws on it as the program thread
    // does: taken under the page lock, which counts as a write.
    ScreenPage& page() {
        // The guard ends with this call while the reference lives on, which works here because the
        // tests draw and refresh on one thread. Each later change should go through page() again:
        // the lock taken here is what tells the refresh that something may have changed.
        auto guard = console.screen.lock();
        return *console.screen.display();
    }
    // A colour of the page's palette as the window shows it.
    uint32_t colour(int index) { return page().palette[index] & 0xFFFFFF; }
    // Enough refreshes for a depth the window refuses to give way to the next.
    void refresh_past_refusals(DisplayRefresh& refresh) {
        // The last of these passes must also open the window at the first depth that works, since
        // the tests look at the result right after the loop. With kTrueColour and kAnyFormat
        // refused for a 256-colour page, that one pass goes on through kAnyFormat to kIndexed.
        for (int pass = 0; pass < kModeSetAttempts; ++pass) {
            refresh.refresh();
        }
    }
};

// The window takes the page's size times a whole factor that fits the desktop. For 1920x1080 that
// is 2, since 3 times 480 lines would be 1440. On 3840x2160 the text page's 400 lines would fit
// five times, yet the table expects 4, the same factor as the 480-line page.
TEST_F(RefreshFixture, FirstRefreshMakesTheWindowThePageSizeAtItsFactor) {
    struct Case {
        Size desktop;
        Size text_window;
        Size game_window;
    };
    const Case cases[] = {
        {{}, {640, 400}, {640, 480}},
        {{1024, 768}, {640, 400}, {640, 480}},
        {{1920, 1080}, {1280, 800}, {1280, 960}},
        {{3840, 2160}, {2560, 1600}, {2560, 1920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktop.width) + "x" + std::to_string(c.desktop.height));
        set_mode(0);
        // The window is shared by the cases while the refresh is new in each, so the list is
        // emptied to count this refresh's requests alone.
        window.requests.clear();
        DisplayRefresh refresh = make_refresh(c.desktop);
        refresh.refresh();
        ASSERT_EQ(window.requests.size(), 1u);
        EXPECT_EQ(window.surface_width, c.text_window.width);
        EXPECT_EQ(window.surface_height, c.text_window.height);
        EXPECT_FALSE(window.requests.back().full_screen);
        EXPECT_TRUE(window.requests.back().resizable);
        EXPECT_EQ(window.requests.back().depth, SurfaceDepth::kIndexed) << "16 colours";

        // The 480-line page needs another window size, which must lead to exactly one more mode
        // set and a full paint.
        set_mode(12);
        page().put(0, 0, 15);
        refresh.refresh();
        EXPECT_EQ(window.surface_width, c.game_window.width);
        EXPECT_EQ(window.surface_height, c.game_window.height);
        EXPECT_EQ(window.requests.size(), 2u);
        EXPECT_EQ(window.untouched(), 0) << "the new page is painted in full";
        EXPECT_TRUE(window.whole_surface_presented());
        int factor = c.game_window.width / 640;
        for (int y = 0; y < factor; ++y) {
            for (int x = 0; x < factor; ++x) {
                EXPECT_EQ(window.shown(x, y), colour(15)) << "the first pixel's block";
            }
        }
        // The first window pixel right of the block belongs to page pixel 1, which nobody drew on.
        // At factor 2 this is x 2.
        EXPECT_EQ(window.shown(factor, 0), colour(0));
    }
}

// No screen mode has been set, so the console has no page, and a refresh must pass over the window
// without asking for anything.
TEST_F(RefreshFixture, NoPageNoWindow) {
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    EXPECT_TRUE(window.requests.empty());
    EXPECT_EQ(window.presents, 0);
}

TEST_F(RefreshFixture, UnchangedPagesMakeNoPresent) {
    for (int mode : {0, 12, 13}) {
        SCOPED_TRACE(mode);
        set_mode(mode);
        DisplayRefresh refresh = make_refresh({1920, 1080});
        refresh.refresh();
        // Taken after the first refresh of this mode, because the counter carries on from the
        // modes before.
        int presents = window.presents;
        for (int pass = 0; pass < 5; ++pass) {
            refresh.refresh();
        }
        EXPECT_EQ(window.presents, presents);
    }
}

// The refresh compares the page only after a drawing call: a drawing shows
// at the next refresh even when the host read the page in between (a
// screenshot), and nothing drawn means nothing presented.
TEST_F(RefreshFixture, DrawingCallsShowAtTheNextRefreshAndNothingElseDoes) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    const int presents = window.presents;
    refresh.refresh();
    ASSERT_TRUE(copy_display_page(console.screen).has_value());
    refresh.refresh();
    EXPECT_EQ(window.presents, presents) << "reading the page is no drawing";

    draw_line(console.screen, 10, 300, 20, 300, 14, kBoxNone, 0, kLineFirstPoint | kLineColour);
    ASSERT_TRUE(copy_display_page(console.screen).has_value());
    refresh.refresh();
    EXPECT_EQ(window.presents, presents + 1);
    // Both ends belong to the line, so x 10 to 20 makes 11 pixels, and the rectangle is one row
    // high at factor 1.
    EXPECT_EQ(window.presented, (std::vector<ExclusiveRect>{{10, 300, 11, 1}}));
    EXPECT_EQ(window.shown(15, 300), colour(14));
    refresh.refresh();
    EXPECT_EQ(window.presents, presents + 1);
}

// Only the changed band is converted and presented, at the window's factor.
TEST_F(RefreshFixture, ChangedPixelsPresentOnlyTheirBand) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh({1920, 1080});  // factor 2
    refresh.refresh();
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> pixels;
        std::vector<ExclusiveRect> presented;
    };
    // A band is the box around its changed pixels, times 2. For the two near rows the box is x 10
    // to 20 and y 30 to 33, 11 by 4 pixels, which gives 22 by 8 at (20, 60). Changes far apart
    // stay two rectangles, so the rows between them are not presented.
    const Case cases[] = {
        {"one pixel", {{100, 200}}, {{200, 400, 2, 2}}},
        {"the last pixel", {{639, 479}}, {{1278, 958, 2, 2}}},
        {"two near rows", {{10, 30}, {20, 33}}, {{20, 60, 22, 8}}},
        {"far apart", {{0, 0}, {600, 400}}, {{0, 0, 2, 2}, {1200, 800, 2, 2}}},
    };
    // Starts at 1 because the fresh page is filled with 0, and putting 0 there would change
    // nothing.
    uint32_t next_colour = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites the window only. The refresh goes by the page, so it does not notice, and
        // whatever it leaves alone keeps the pattern.
        window.scribble();
        for (auto [x, y] : c.pixels) {
            page().put(x, y, next_colour);
        }
        refresh.refresh();
        EXPECT_EQ(window.presented, c.presented);
        int drawn = 0;
        for (const ExclusiveRect& rect : c.presented) {
            drawn += rect.width * rect.height;
        }
        EXPECT_EQ(window.untouched(), 1280 * 960 - drawn) << "nothing else is drawn";
        for (auto [x, y] : c.pixels) {
            // Looks at the lower right pixel of the 2 by 2 block, (201, 401) for page pixel (100,
            // 200), so a block drawn too small is found.
            EXPECT_EQ(window.shown(2 * x + 1, 2 * y + 1), colour(static_cast<int>(next_colour)));
        }
        ++next_colour;
    }
}

// Tries the first and the last of the mode's 16 entries. Entry 15 is on no pixel of this blank
// page and still brings a full redraw: the palette is compared as a whole, not just the colours in
// use.
TEST_F(RefreshFixture, PaletteChangeRedrawsTheWholeWindow) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh({1920, 1080});
    refresh.refresh();
    for (int entry : {0, 15}) {
        SCOPED_TRACE(entry);
        window.scribble();
        page().palette[entry] = 0xFF102030u + static_cast<uint32_t>(entry);
        refresh.refresh();
        EXPECT_TRUE(window.whole_surface_presented());
        EXPECT_EQ(window.untouched(), 0);
        EXPECT_EQ(window.shown(639, 479), colour(0));
        int presents = window.presents;
        refresh.refresh();
        EXPECT_EQ(window.presents, presents) << "and then nothing until the next change";
    }
}

// Mode 12 has 16 colours, so entry 16 is the first one outside the comparison. The single present
// is that of the first refresh.
TEST_F(RefreshFixture, PaletteEntriesAboveTheModesColoursAreNotCompared) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    page().palette[16] = 0xFFFFFFFF;
    refresh.refresh();
    EXPECT_EQ(window.presents, 1);
}

TEST_F(RefreshFixture, PixelsGoThroughThePalette) {
    set_mode(12);
    for (int index = 0; index < 16; ++index) {
        page().put(index, 3, static_cast<uint32_t>(index));
    }
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    for (int index = 0; index < 16; ++index) {
        EXPECT_EQ(window.shown(index, 3), kDefaultColours[index] & 0xFFFFFF);
    }
    // The loop compares the window with the colour table; this fixed value also ties down the
    // table and the order of red, green and blue.
    EXPECT_EQ(window.shown(6, 3), 0xAA5500u);
}

// Swaps red and blue on the surface and refuses the 8-bit depth, so the page has to be converted
// to a 32-bit layout other than the palette's. AA 55 00 must then be stored as 0x0055AA, with red
// in the lowest byte. The values are read with at(), as they are stored.
TEST_F(RefreshFixture, OtherSurfaceLayoutsGoThroughTheConversionBuffer) {
    window.red_mask = 0x0000FF;
    window.green_mask = 0x00FF00;
    window.blue_mask = 0xFF0000;
    window.failing_depths = {SurfaceDepth::kIndexed};
    set_mode(12);
    page().put(10, 10, 6);  // AA 55 00
    page().put(11, 10, 9);  // 55 55 FF
    DisplayRefresh refresh = make_refresh();
    refresh_past_refusals(refresh);
    EXPECT_EQ(refresh.depth(), SurfaceDepth::kTrueColour);
    EXPECT_TRUE(refresh.uses_conversion_buffer());
    EXPECT_EQ(window.at(10, 10), 0x0055AAu);
    EXPECT_EQ(window.at(11, 10), 0xFF5555u);
    EXPECT_EQ(window.at(0, 0), 0u);
    // A later change is stored in the surface's layout too.
    page().put(12, 10, 12);  // FF 55 55
    refresh.refresh();
    EXPECT_EQ(window.at(12, 10), 0x5555FFu);
    EXPECT_EQ(window.presented, (std::vector<ExclusiveRect>{{12, 10, 1, 1}}));
}

TEST_F(RefreshFixture, PagesRebuiltPaintBlackAndInFull) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh({1920, 1080});
    refresh.refresh();
    // Both modes leave a blank page here, so a comparison of pixels alone would find no change and
    // this pattern would stay on the window.
    window.scribble();
    // Mode 11 has the same size: only the rebuild tells the refresh.
    set_mode(11);
    refresh.refresh();
    // The window is kept: the rebuilt page costs a full paint, but no second mode set.
    EXPECT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(window.presents, 2);
    EXPECT_EQ(window.untouched(), 0);
}

// Follows the pause word through its values: the test stores 1 to ask, the refresh answers with 2,
// and the test's 0 lets it go on. The pixel put before the pause is held back, not lost, and shows
// with the second present.
TEST_F(RefreshFixture, AnswersDisplayPauseAndDrawsNothingMeanwhile) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    page().put(5, 5, 3);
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
    // refresh() returns the value it found, here -1, and puts the flag back to 0, so the second
    // call finds and returns 0.
    EXPECT_EQ(refresh.refresh(), -1);
    EXPECT_EQ(console.flags.auto_display.load(), 0);
    EXPECT_EQ(refresh.refresh(), 0);
    EXPECT_EQ(refresh.frame_counter(), 2u);
}

// The page lock is free while the mode is set and while the window is
// presented: the program thread never waits for either.
TEST_F(RefreshFixture, PageLockIsFreeDuringTheModeSetAndThePresent) {
    // A future from std::async waits in its destructor. Kept in this list, it lets the hook return
    // after two seconds even if the page lock is held; the refresh can then release the lock and
    // the test fails instead of hanging.
    std::vector<std::future<void>> lockers;
    std::vector<bool> free;
    auto lock_from_another_thread = [&] {
        lockers.push_back(
            std::async(std::launch::async, [this] { auto guard = console.screen.lock(); }));
        free.push_back(lockers.back().wait_for(std::chrono::seconds(2)) ==
                       std::future_status::ready);
    };
    window.on_mode_set = lock_from_another_thread;
    window.on_present = lock_from_another_thread;
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    page().put(1, 1, 2);
    refresh.refresh();
    // One entry for the mode set and one for each of the two presents. A false means that the
    // other thread could not take the lock in time.
    EXPECT_EQ(free, (std::vector<bool>{true, true, true}));
}

// A mode that cannot be set is tried on kModeSetAttempts refreshes, then the
// other depths once each; when none works the refresh gives its reason and
// tries no more. A depth that gave way is not asked for again.
TEST_F(RefreshFixture, FailedModeSetIsTriedABoundedNumberOfTimesThenFallsBack) {
    using enum SurfaceDepth;
    struct Case {
        const char* what;
        int mode;
        std::set<SurfaceDepth> failing;
        int transient_failures;
        std::vector<SurfaceDepth> tried;
        std::optional<SurfaceDepth> opened;
    };
    // A page of 16 colours starts with kIndexed and a page of 256 with kTrueColour. The depth
    // asked for first gets all three attempts, the ones after it a single one, and the list ends
    // at the first depth that opens.
    const Case cases[] = {
        {"a failure that passes", 12, {}, 2, {kIndexed, kIndexed, kIndexed}, kIndexed},
        {"no 8-bit surface",
         12,
         {kIndexed},
         0,
         {kIndexed, kIndexed, kIndexed, kTrueColour},
         kTrueColour},
        {"only 16 bits",
         12,
         {kIndexed, kTrueColour},
         0,
         {kIndexed, kIndexed, kIndexed, kTrueColour, kAnyFormat},
         kAnyFormat},
        {"nothing at all",
         12,
         {kTrueColour, kAnyFormat, kIndexed},
         0,
         {kIndexed, kIndexed, kIndexed, kTrueColour, kAnyFormat},
         std::nullopt},
        {"256 colours and only 8 bits",
         13,
         {kTrueColour, kAnyFormat},
         0,
         {kTrueColour, kTrueColour, kTrueColour, kAnyFormat, kIndexed},
         kIndexed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryWindow fresh;
        // Assigns the empty list of a new window, which drops the tries noted in the case before.
        window.requests = fresh.requests;
        window.failing_depths = c.failing;
        window.failures_left = c.transient_failures;
        set_mode(c.mode);
        page().put(3, 4, 14);
        DisplayRefresh refresh = make_refresh();
        // Far more passes than the longest list of five tries needs, so a refresh that went on
        // trying would show up as extra requests.
        for (int pass = 0; pass < 20; ++pass) {
            refresh.refresh();
        }
        std::vector<SurfaceDepth> tried;
        for (const VideoModeRequest& request : window.requests) {
            tried.push_back(request.depth);
        }
        EXPECT_EQ(tried, c.tried) << "bounded: no more tries on the later refreshes";
        if (!c.opened) {
            ASSERT_TRUE(refresh.failure());
            // The reason is a fixed opening followed by what the window's error() returned. The
            // checks below need an open surface, so this case ends here.
            EXPECT_EQ(*refresh.failure(), "Unable to open the window: no such mode");
            continue;
        }
        EXPECT_FALSE(refresh.failure());
        EXPECT_EQ(refresh.depth(), *c.opened);
        // Whatever the depth, the same page shows.
        if (*c.opened == kAnyFormat) {
            // Red FF and green FF fill their bits, F800 and 07E0, and blue 55 keeps its top five
            // bits, 0A: together FFEA.
            EXPECT_EQ(window.at(3, 4), 0xFFEAu) << "FF FF 55 in 5-6-5";
        } else {
            EXPECT_EQ(window.shown(3, 4), colour(14));
        }
        if (*c.opened == kIndexed) {
            // The 256-colour page goes through the buffer even onto an 8-bit surface, where the
            // 16-colour page does not.
            EXPECT_EQ(refresh.uses_conversion_buffer(), c.mode == 13)
                << "16 colours go onto the surface as their own numbers";
        }
        // A new size needs another mode set. It must take exactly one request at the depth that
        // opened, without going through the refused ones again.
        refresh.resize(800, 600);
        refresh.refresh();
        EXPECT_EQ(window.requests.size(), c.tried.size() + 1);
        EXPECT_EQ(window.requests.back().depth, *c.opened) << "the depth that opened, at once";
    }
}

// The window opens normally first and only then refuses every depth, so it is the change to full
// screen that fails. The third pass gives up and goes back to the window state. Once the window
// accepts modes again, the next refresh opens it at its old width, and no failure is left behind.
TEST_F(RefreshFixture, FullScreenThatCannotBeSetFallsBackToTheWindow) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh({1024, 768});
    refresh.refresh();
    window.failing_depths = {SurfaceDepth::kTrueColour, SurfaceDepth::kAnyFormat,
                             SurfaceDepth::kIndexed};
    console.flags.full_screen_presses.store(1);
    for (int pass = 0; pass < 3; ++pass) {
        refresh.refresh();
    }
    EXPECT_EQ(refresh.full_screen(), FullScreen::kWindow);
    window.failing_depths.clear();
    refresh.refresh();
    EXPECT_FALSE(refresh.failure());
    EXPECT_FALSE(window.requests.back().full_screen);
    EXPECT_EQ(window.surface_width, 640);
}

// The picture takes the largest whole factor that fits the new size and is centred on black. The
// factor does not go below 1: a window smaller than the page cuts it on all sides.
TEST_F(RefreshFixture, ResizeDrawsTheLargestFactorThatFitsCentredOnBlack) {
    set_mode(12);
    page().put(0, 0, 15);
    DisplayRefresh refresh = make_refresh({1920, 1080});
    refresh.refresh();
    EXPECT_EQ(window.surface_width, 1280);

    struct Case {
        Size size;
        ExclusiveRect picture;
        int factor;
    };
    // The corner is half of what the picture leaves over: (1000 - 640) / 2 is 180 and (800 - 480)
    // / 2 is 160. For 500x400 the same sum gives -70 and -40, a corner outside the window.
    const Case cases[] = {
        {{1000, 800}, {180, 160, 640, 480}, 1},
        {{1400, 1000}, {60, 20, 1280, 960}, 2},
        {{500, 400}, {-70, -40, 640, 480}, 1},  // cut, centred
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width);
        refresh.resize(c.size.width, c.size.height);
        refresh.refresh();
        ASSERT_EQ(window.surface_width, c.size.width);
        ASSERT_EQ(window.surface_height, c.size.height);
        EXPECT_TRUE(window.requests.back().resizable);
        EXPECT_EQ(refresh.placement().picture, c.picture);
        EXPECT_EQ(window.untouched(), 0);
        EXPECT_TRUE(window.whole_surface_presented());
        const ExclusiveRect& p = c.picture;
        // Without a border the corner lies outside the surface, where shown() must not read, so
        // the cut picture skips these checks.
        if (p.x > 0) {
            EXPECT_EQ(window.shown(p.x - 1, p.y), 0u) << "black border";
            EXPECT_EQ(window.shown(p.x, p.y), colour(15));
            EXPECT_EQ(window.shown(p.x + p.width, p.y + p.height - 1), 0u) << "black border";
        }
        // After a resize the settings hold the factor in use, so the next start can take it up.
        EXPECT_EQ(refresh.settings().scale, c.factor);
    }
    // The size the mode set made coming back as a resize changes nothing.
    size_t requests = window.requests.size();
    refresh.resize(500, 400);
    refresh.refresh();
    EXPECT_EQ(window.requests.size(), requests);
}

// Each refresh takes one press from the flag, so three presses need three refreshes: whole factor,
// 4:3, and back to the window.
TEST_F(RefreshFixture, AltEnterCyclesOneStepPerRefreshAndBackToTheWindowsSize) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh({1024, 768});
    refresh.refresh();
    // Makes the window's size differ from the 640x480 it opened with, so the way back shows which
    // of the two was kept.
    refresh.resize(800, 600);
    refresh.refresh();
    console.flags.full_screen_presses.store(3);

    refresh.refresh();
    EXPECT_EQ(refresh.full_screen(), FullScreen::kWholeFactor);
    EXPECT_TRUE(window.full_screen);
    EXPECT_FALSE(window.requests.back().resizable);
    EXPECT_FALSE(window.cursor_shown);
    EXPECT_EQ(window.surface_width, 1024) << "the desktop's own size";
    // Centred at factor 1: (1024 - 640) / 2 is 192 and (768 - 480) / 2 is 144.
    EXPECT_EQ(refresh.placement().picture, (ExclusiveRect{192, 144, 640, 480}));
    EXPECT_EQ(console.flags.full_screen_presses.load(), 2);
    EXPECT_TRUE(refresh.settings().full_screen);

    refresh.refresh();
    EXPECT_EQ(refresh.full_screen(), FullScreen::kFourByThree);
    // This desktop is 4:3 itself, so the stretched picture covers it without borders.
    EXPECT_EQ(refresh.placement().picture, (ExclusiveRect{0, 0, 1024, 768}));
    EXPECT_EQ(window.untouched(), 0);

    refresh.refresh();
    EXPECT_EQ(refresh.full_screen(), FullScreen::kWindow);
    EXPECT_FALSE(window.full_screen);
    EXPECT_TRUE(window.cursor_shown);
    EXPECT_EQ(window.surface_width, 800) << "the size it had before";
    EXPECT_EQ(window.surface_height, 600);
    EXPECT_FALSE(refresh.settings().full_screen);
}

// Full screen takes the desktop's size, and none is given here. The press must lead neither to a
// mode set nor to another present.
TEST_F(RefreshFixture, AltEnterWithoutADesktopSizeDoesNothing) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    refresh.refresh();
    console.flags.full_screen_presses.store(1);
    refresh.refresh();
    EXPECT_EQ(refresh.full_screen(), FullScreen::kWindow);
    EXPECT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(window.presents, 1);
}

TEST_F(RefreshFixture, StartsAsTheSettingsSay) {
    set_mode(12);
    // The first setting is the scale, where 0 stands for the largest factor that fits, and the
    // second is full screen.
    DisplayRefresh full = make_refresh({1920, 1080}, {0, true});
    full.refresh();
    EXPECT_TRUE(window.requests.back().full_screen);
    EXPECT_EQ(window.surface_width, 1920);
    EXPECT_EQ(full.settings().scale, 0) << "never resized: still the largest that fits";

    // A scale of 3 is kept although 4 would fit this desktop: the window is 3 times 640, 1920
    // wide.
    DisplayRefresh three = make_refresh({3840, 2160}, {3, false});
    three.refresh();
    EXPECT_EQ(window.surface_width, 1920);
    EXPECT_EQ(three.settings().scale, 3);
}

// The CRT look scales each colour by its place in the page pixel's block:
// it asks for a 32-bit surface for a page of 16 colours too, changed pixels
// get it as the whole page does, and switching back repaints sharp.
TEST_F(RefreshFixture, TheCrtLookDimsTheBlocksAndSwitchesBackToSharp) {
    set_mode(12);
    std::fill(page().pixels.begin(), page().pixels.end(), 15);
    DisplayRefresh refresh = make_refresh({}, {3, false, Look::kCrt});
    refresh.refresh();
    EXPECT_EQ(window.requests.back().depth, SurfaceDepth::kTrueColour);
    const uint32_t white = colour(15);
    ASSERT_EQ(white, 0xFFFFFFu);
    // Lit rows and the scanline below them; the mask's red column.
    const uint32_t lit = window.shown(3, 0);
    const uint32_t scanline = window.shown(3, 2);
    EXPECT_EQ(lit >> 16, 0xFFu);
    EXPECT_LT(lit & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(window.shown(3, 1), lit);
    EXPECT_LT(scanline >> 16, 0xFFu);
    EXPECT_EQ(window.shown(3 + 3 * 100, 3 * 50), lit);
    // A changed pixel (a band) gets the same levels.
    page().pixels[100 * 640 + 2] = 0;
    refresh.refresh();
    EXPECT_FALSE(window.whole_surface_presented());
    EXPECT_EQ(window.shown(3, 300), lit);
    EXPECT_EQ(window.shown(3, 302), scanline);
    EXPECT_EQ(window.shown(6, 300), 0u);

    refresh.set_look(Look::kSharp);
    EXPECT_EQ(refresh.settings().look, Look::kSharp);
    refresh.refresh();
    EXPECT_EQ(window.requests.back().depth, SurfaceDepth::kIndexed);
    EXPECT_EQ(window.shown(3, 0), white);
    EXPECT_EQ(window.shown(3, 2), white);
}

// expose() presents what the surface already holds, at once and without a refresh. Before the
// first refresh there is no picture, and it must leave the window alone.
TEST_F(RefreshFixture, ExposeShowsTheWholeSurfaceAtOnce) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh({1920, 1080});
    refresh.expose();
    EXPECT_EQ(window.presents, 0) << "nothing drawn yet: the next refresh draws in full";
    refresh.refresh();
    // Makes the last present a small one, so the full rectangle seen later can only come from
    // expose().
    page().put(1, 1, 1);
    refresh.refresh();
    EXPECT_FALSE(window.whole_surface_presented());
    int presents = window.presents;
    refresh.expose();
    EXPECT_EQ(window.presents, presents + 1);
    EXPECT_TRUE(window.whole_surface_presented());
}

// Takes the picture's corner off the window point and divides by the factor: (641, 481) becomes
// (320, 240) at factor 2. With the corner at (60, 20), the point (62, 22) is page pixel (1, 1). A
// point on the border, or any point before the window exists, gives no page point.
TEST_F(RefreshFixture, PagePointMapsClicksBackToThePage) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh({1920, 1080});
    EXPECT_FALSE(refresh.page_point(0, 0)) << "no window yet";
    refresh.refresh();
    EXPECT_EQ(refresh.page_point(641, 481), (Point{320, 240}));
    refresh.resize(1400, 1000);
    refresh.refresh();
    EXPECT_EQ(refresh.page_point(62, 22), (Point{1, 1}));
    EXPECT_FALSE(refresh.page_point(10, 10));
    EXPECT_EQ(refresh.page_size(), (Size{640, 480}));
}

// A cell is two bytes, the character and then its attribute, with the background in the high digit
// and the foreground in the low one: 0x1E is 14 on 1. The cell's 8 by 16 pixels start at (16, 16)
// on the page, which is (32, 32) in the window at factor 2.
TEST_F(RefreshFixture, TextPageCellsAreDrawnFromTheFont) {
    set_mode(0);
    // Row 2, column 3: yellow 'A' on blue; a changed cell is drawn again.
    size_t cell = (1 * 80 + 2) * 2;
    page().pixels[cell] = 'A';
    page().pixels[cell + 1] = 0x1E;
    DisplayRefresh refresh = make_refresh({1920, 1080});
    refresh.refresh();
    const uint8_t* glyph = glyph_rows(16, 'A');
    for (int line = 0; line < 16; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
            // The highest bit of a glyph row is its leftmost pixel; set bits take the foreground
            // colour and clear ones the background.
            uint32_t expected = (glyph[line] & (0x80 >> bit)) ? colour(14) : colour(1);
            ASSERT_EQ(window.shown(2 * (16 + bit), 2 * (16 + line)), expected)
                << line << "," << bit;
        }
    }
    EXPECT_EQ(window.presents, 1);
    refresh.refresh();
    EXPECT_EQ(window.presents, 1);
    page().pixels[cell] = 'B';
    refresh.refresh();
    EXPECT_EQ(window.presents, 2);
    // A new palette shows at once, though no cell changed.
    page().palette[1] = 0xFF102030;
    refresh.refresh();
    EXPECT_EQ(window.presents, 3);
    EXPECT_EQ(window.shown(2 * 16, 2 * 16), 0x102030u) << "the background of row 2, column 3";
}

// Attribute 0x8F has its top bit set, which makes the cell blink, with colour 15 on 0. The full
// block covers the whole cell, so its middle pixel tells shown from hidden.
TEST_F(RefreshFixture, BlinkingTextHidesOnBitThreeOfTheFrameCounter) {
    set_mode(0);
    size_t cell = 0;
    page().pixels[cell] = 219;  // full block
    page().pixels[cell + 1] = 0x8F;
    DisplayRefresh refresh = make_refresh();
    for (int frame = 1; frame <= 16; ++frame) {
        refresh.refresh();
        // Read after the refresh, so this is the number of the frame just drawn. In 16 frames the
        // cell is hidden from 8 to 15 and shown from 1 to 7 and again at 16.
        bool hidden = (refresh.frame_counter() & 8) != 0;
        uint32_t middle = window.shown(4, 8);
        EXPECT_EQ(middle, hidden ? colour(0) : colour(15)) << frame;
    }
}

// Every window pixel the 8-bit surface shows has the colour the 32-bit one
// shows, and both present the same rectangles, through band changes, a new
// palette, borders, the dialog, the stretched full screen and the text page.
TEST_F(RefreshFixture, EightBitSurfaceShowsWhatTheThirtyTwoBitSurfaceShows) {
    class DialogOverlay : public Overlay {
      public:
        std::span<const uint32_t> colours() const override { return kDialogColours; }
        void draw(const IndexedFrame& frame) const override {
            draw_dialog(frame,
                        {"Unhandled Error #5", "Line: 12\nIllegal function call\nContinue?"});
        }
    };
    DialogOverlay dialog;
    MemoryWindow reference;
    // Refusing the 8-bit depth forces the second refresh onto a 32-bit surface, which is why it
    // needs several passes where the first needs one.
    reference.failing_depths = {SurfaceDepth::kIndexed};
    set_mode(12);
    DisplayRefresh eight = make_refresh({1920, 1080});
    DisplayRefresh thirty_two(console, reference, {1920, 1080});
    refresh_past_refusals(thirty_two);
    eight.refresh();

    auto refresh_both = [](DisplayRefresh& refresh) { refresh.refresh(); };
    struct Step {
        const char* what;
        std::function<void()> change_page;
        std::function<void(DisplayRefresh&)> refresh;
        bool colours_set_again;
    };
    const Step steps[] = {
        {"a busy page",
         [&] {
             for (int y = 0; y < 480; ++y) {
                 for (int x = 0; x < 640; ++x) {
                     page().put(x, y, static_cast<uint32_t>(x / 8 + y / 16 + x * y));
                 }
             }
         },
         refresh_both, false},
        {"two bands changed",
         [&] {
             page().put(5, 7, 9);
             page().put(600, 400, 3);
         },
         refresh_both, false},
        {"a new palette",
         [&] {
             page().palette[0] = 0xFF203040;
             page().palette[6] = 0xFF123456;
         },
         refresh_both, true},
        {"a resized window with borders", [] {},
         [](DisplayRefresh& refresh) {
             refresh.resize(1400, 1000);
             refresh.refresh();
         },
         true},
        {"the dialog over the page", [] {},
         [&](DisplayRefresh& refresh) {
             refresh.set_overlay(&dialog);
             refresh.refresh();
         },
         true},
        {"a band changed under the dialog", [&] { page().put(10, 10, 12); }, refresh_both, false},
        {"the dialog gone", [] {},
         [](DisplayRefresh& refresh) {
             refresh.set_overlay(nullptr);
             refresh.refresh();
         },
         true},
        {"the 4:3 full screen", [] {},
         [&](DisplayRefresh& refresh) {
             // Stored again for each of the two refreshes, since both take their presses from this
             // one flag. The first press leads to the whole factor, the second to 4:3.
             console.flags.full_screen_presses.store(2);
             refresh.refresh();
             refresh.refresh();
         },
         true},
        {"the text page",
         [&] {
             set_mode(0);
             page().pixels[0] = 'A';
             page().pixels[1] = 0x1E;
             page().pixels[2 * 81] = 219;
             // Like the attribute above, this one has its top bit clear. The two refreshes have
             // made different numbers of passes, so a blinking cell could be hidden on one surface
             // and shown on the other.
             page().pixels[2 * 81 + 1] = 0x4A;
         },
         refresh_both, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        int colour_settings = window.colour_settings;
        // The page changes once and both refreshes have to find it, so the first one must not use
        // up the sign of a change for the second.
        step.change_page();
        step.refresh(eight);
        step.refresh(thirty_two);
        EXPECT_EQ(eight.depth(), SurfaceDepth::kIndexed);
        EXPECT_FALSE(eight.uses_conversion_buffer());
        EXPECT_EQ(thirty_two.depth(), SurfaceDepth::kTrueColour);
        // Stops the test when the sizes differ, because the loops read both surfaces up to the
        // size of the first.
        ASSERT_EQ(window.surface_width, reference.surface_width);
        ASSERT_EQ(window.surface_height, reference.surface_height);
        int differing = 0;
        for (int y = 0; y < window.surface_height; ++y) {
            for (int x = 0; x < window.surface_width; ++x) {
                differing += window.shown(x, y) != reference.shown(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << "pixels of another colour on the 8-bit surface";
        EXPECT_EQ(window.presented, reference.presented);
        EXPECT_EQ(window.colour_settings > colour_settings, step.colours_set_again);
    }
}

// A page of 16 colours and the text page get an 8-bit surface, the others a
// 32-bit one, also when the page changes kind in a window of the same size.
TEST_F(RefreshFixture, EachPageKindGetsItsSurfaceDepth) {
    using enum SurfaceDepth;
    DisplayRefresh refresh = make_refresh({1920, 1080});
    set_mode(0);
    refresh.refresh();
    EXPECT_EQ(refresh.depth(), kIndexed);
    // After a resize the window keeps this size whatever page comes, so between modes 12 and 13
    // only the depth can call for a new mode set.
    refresh.resize(1000, 800);
    struct Case {
        int mode;
        SurfaceDepth depth;
        int bytes_per_pixel;
    };
    const Case cases[] = {{12, kIndexed, 1}, {13, kTrueColour, 4}, {12, kIndexed, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        set_mode(c.mode);
        page().put(0, 0, 14);
        refresh.refresh();
        EXPECT_EQ(refresh.depth(), c.depth);
        EXPECT_EQ(window.requests.back().depth, c.depth);
        EXPECT_EQ(window.bytes_per_pixel, c.bytes_per_pixel);
        EXPECT_EQ(window.surface_width, 1000);
        // The picture's corner shows page pixel (0, 0), wherever the borders put it.
        EXPECT_EQ(window.shown(refresh.placement().picture.x, refresh.placement().picture.y),
                  colour(14));
    }
}

// Draws page pixel (0, 0) in a colour of its own.
class CornerOverlay : public Overlay {
  public:
    // The span points at a static array, so it stays valid after the call and even after the
    // overlay object is gone.
    std::span<const uint32_t> colours() const override { return colours_; }
    // Writes an entry number, not a colour; the refresh turns it into colours_[0] in the way the
    // surface's depth needs.
    void draw(const IndexedFrame& frame) const override { frame.row(0)[0] = overlay_entry(0); }

  private:
    static constexpr uint32_t colours_[] = {0xABCDEF};
};

TEST_F(RefreshFixture, OverlayIsDrawnOverThePageScaledWithItAndRemovedInFull) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh({1920, 1080});
    refresh.refresh();
    CornerOverlay overlay;
    // The refresh is given a pointer, so the overlay has to stay alive until it is taken away
    // again or the last refresh has run.
    refresh.set_overlay(&overlay);
    refresh.refresh();
    EXPECT_EQ(window.presents, 2);
    // One page pixel covers a 2 by 2 block here, so the overlay is seen to be scaled together with
    // the page.
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        EXPECT_EQ(window.shown(x, y), 0xABCDEFu) << x << "," << y;
    }
    EXPECT_EQ(window.shown(2, 0), colour(0));
    refresh.refresh();
    EXPECT_EQ(window.presents, 2);
    // The change lies far from the overlay's pixel, and the refresh after it must not put the bare
    // page back over it.
    page().put(300, 300, 4);
    refresh.refresh();
    EXPECT_EQ(window.presents, 3);
    EXPECT_EQ(window.shown(0, 0), 0xABCDEFu) << "still over the changed page";
    // The page under the overlay has not changed, so removing the overlay must by itself lead to a
    // redraw.
    refresh.set_overlay(nullptr);
    refresh.refresh();
    EXPECT_EQ(window.presents, 4);
    EXPECT_EQ(window.shown(1, 1), colour(0));
}

// On an 8-bit surface the overlay's pixels are its own palette entries, and
// the surface's colours from kFirstOverlayEntry on are the overlay's while it
// is shown.
TEST_F(RefreshFixture, EightBitSurfaceTakesTheOverlaysEntriesAsTheyAre) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh();
    CornerOverlay overlay;
    refresh.set_overlay(&overlay);
    refresh.refresh();
    ASSERT_EQ(refresh.depth(), SurfaceDepth::kIndexed);
    EXPECT_EQ(window.at(0, 0), overlay_entry(0));
    EXPECT_EQ(window.at(1, 0), 0u) << "the page's own number";
    ASSERT_EQ(window.colours.size(), 256u);
    EXPECT_EQ(window.colours[kBorderEntry], 0u);
    // The table holds plain 0xRRGGBB values with an empty top byte, so they are compared without a
    // mask.
    EXPECT_EQ(window.colours[kFirstOverlayEntry], 0xABCDEFu);
    refresh.set_overlay(nullptr);
    refresh.refresh();
    EXPECT_EQ(window.at(0, 0), 0u);
    // With the overlay gone, the entry goes back to the page's own palette, though no pixel of a
    // 16-colour page uses it.
    EXPECT_EQ(window.colours[kFirstOverlayEntry], colour(kFirstOverlayEntry));
}

// A page of 256 colours uses every entry: the overlay's colours go over its
// 32-bit picture, or onto a display with only 8-bit surfaces as the page's
// entries of those colours.
TEST_F(RefreshFixture, OverlayOverAPageOf256Colours) {
    using enum SurfaceDepth;
    const std::set<SurfaceDepth> displays[] = {{}, {kTrueColour, kAnyFormat}};
    for (const std::set<SurfaceDepth>& failing : displays) {
        SCOPED_TRACE(failing.size());
        window.failing_depths = failing;
        set_mode(13);
        // Gives the page an entry with exactly the overlay's colour. On the display with 8-bit
        // surfaces only, the overlay's pixel can then be shown through entry 200 without taking
        // one from the page.
        page().palette[200] = 0xFFABCDEF;
        page().put(1, 0, 17);  // the overlay's first entry on a 16-colour page
        DisplayRefresh refresh = make_refresh();
        CornerOverlay overlay;
        refresh.set_overlay(&overlay);
        // Where nothing is refused, the first pass opens the window and the others find nothing to
        // do, so one loop serves both displays.
        refresh_past_refusals(refresh);
        EXPECT_EQ(refresh.depth(), failing.empty() ? kTrueColour : kIndexed);
        EXPECT_EQ(window.shown(0, 0), 0xABCDEFu);
        EXPECT_EQ(window.shown(1, 0), colour(17)) << "the page's own entry 17";
        refresh.set_overlay(nullptr);
        refresh.refresh();
        EXPECT_EQ(window.shown(0, 0), colour(0));
    }
}

// A hidden pointer reports relative motion only: in full screen the pointer
// shows while an overlay that takes clicks is open, so that a click lands
// where it is.
TEST_F(RefreshFixture, InFullScreenThePointerShowsWhileAnOverlayIsOpen) {
    set_mode(12);
    DisplayRefresh refresh = make_refresh({1024, 768}, {1, true});
    refresh.refresh();
    ASSERT_TRUE(window.full_screen);
    EXPECT_FALSE(window.cursor_shown);
    CornerOverlay overlay;
    // The pointer changes with the call itself; no refresh stands between this line and the check,
    // and the same holds when the overlay is taken away below.
    refresh.set_overlay(&overlay);
    EXPECT_TRUE(window.cursor_shown);
    // One press goes on from the whole factor to 4:3. That sets a new mode, which on its own would
    // hide the pointer again.
    console.flags.full_screen_presses.store(1);
    refresh.refresh();
    EXPECT_EQ(refresh.full_screen(), FullScreen::kFourByThree);
    EXPECT_TRUE(window.cursor_shown) << "after a mode set with the overlay open";
    refresh.set_overlay(nullptr);
    EXPECT_FALSE(window.cursor_shown);
}

}  // namespace
