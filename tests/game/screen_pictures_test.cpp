// The opening screens and a few fight states against reference pictures in
// tests/data, checked once by eye. BOXING_UPDATE_REFERENCES=1 rewrites them.
#include <memory>

#include <gtest/gtest.h>

#include "support/fight_fixture.h"
#include "support/png_image.h"

namespace {

// The page at the moment `when` first holds, seen from a clock delay or a
// pacer pass, in a run with the given keys; the run stops at the first
// fight pass.
class Snapshot {
  public:
    explicit Snapshot(HeadlessGame& game) : game_(game) {}
    void take_if(bool condition) {
        if (condition && !page_) {
            page_ = std::make_unique<ScreenPage>(game_.page());
        }
    }
    const ScreenPage* page() const { return page_.get(); }

  private:
    HeadlessGame& game_;
    std::unique_ptr<ScreenPage> page_;
};

TEST(OpeningPictures, DifficultyScreenWithATypedDigit) {
    HeadlessGame game;
    game.type_line("5");
    game.queue(kEnterKeyPress);
    Snapshot shot(game);
    game.on_delay = [&] {
        const auto rows = game.rows();
        shot.take_if(rows.size() > 6 && !rows[6].empty() && rows[6][0] == '5');
    };
    game.stop_at_first_fight_pass();
    game.run();
    ASSERT_NE(shot.page(), nullptr);
    EXPECT_TRUE(matches_reference(*shot.page(), "difficulty_screen"));
}

TEST(OpeningPictures, BoxerMenuFirstAndLaterPass) {
    HeadlessGame game;
    game.type_line("5");
    game.queue(kUpKey);
    game.queue(kEnterKeyPress);
    game.type_line("BOB");
    game.type("0");
    Snapshot first(game), later(game);
    // Each menu pass polls the keyboard once, after drawing.
    game.on_delay = [&] {
        if (game.cells.player_boxer == 0) {
            first.take_if(game.pacer.passes(PaceLoop::kMenuPass) == 1);
            later.take_if(game.pacer.passes(PaceLoop::kMenuPass) == 2);
        }
    };
    game.stop_at_first_fight_pass();
    game.run();
    ASSERT_NE(first.page(), nullptr);
    ASSERT_NE(later.page(), nullptr);
    EXPECT_TRUE(matches_reference(*first.page(), "boxer_menu_first_pass"));
    EXPECT_TRUE(matches_reference(*later.page(), "boxer_menu_create_highlighted"));
}

TEST(OpeningPictures, CreationScreens) {
    HeadlessGame game;
    game.type_line("5");
    game.queue(kUpKey);
    game.queue(kEnterKeyPress);
    game.type_line("BOB");
    game.type("11122333");
    game.type("0");
    Snapshot prompt(game), points(game);
    game.on_delay = [&] {
        // The name is being typed: "BOB" echoed.
        const auto rows = game.rows();
        prompt.take_if(game.cells.player_boxer == 6 && rows.size() > 0 &&
                       rows[0].rfind("NAME-? BOB", 0) == 0);
        points.take_if(game.cells.points_left == 192 && game.cells.key_text == "3");
    };
    game.stop_at_first_fight_pass();
    game.run();
    ASSERT_NE(prompt.page(), nullptr);
    ASSERT_NE(points.page(), nullptr);
    EXPECT_TRUE(matches_reference(*prompt.page(), "creation_name_prompt"));
    EXPECT_TRUE(matches_reference(*points.page(), "creation_points"));
}

TEST(OpeningPictures, MainEvent) {
    HeadlessGame game;
    game.type_line("5");
    game.queue(kDownKey);
    game.queue(kEnterKeyPress);
    Snapshot shot(game);
    game.on_delay = [&] { shot.take_if(game.cells.round_number == 1); };
    game.stop_at_first_fight_pass();
    game.run();
    ASSERT_NE(shot.page(), nullptr);
    EXPECT_TRUE(matches_reference(*shot.page(), "main_event"));
}

// The opponent with a stamina bar of its own size and no random action.
class FightPictures : public FightFixture {
  protected:
    FightPictures() {
        cells.opponent_stamina = 150;
        force_draws(60);
    }
};

TEST_F(FightPictures, BothAtGuard) {
    pass();
    pass();
    EXPECT_TRUE(matches_reference(headless.page(), "fight_both_at_guard"));
}

TEST_F(FightPictures, PlayersLongPunch) {
    headless.press(kUpKey);
    pass();
    pass();
    EXPECT_TRUE(matches_reference(headless.page(), "fight_player_long_punch"));
}

TEST_F(FightPictures, OpponentsBlock) {
    headless.press(kRightKey);
    force_draws(90);
    pass();  // the player's punch starts, the opponent blocks it
    force_draws(60);
    pass();
    ASSERT_EQ(cells.opponent_action, 4);
    EXPECT_TRUE(matches_reference(headless.page(), "fight_opponent_block"));
}

// A created boxer that spent nothing: no stamina frame to speak of, a health
// of 0 drawn one pixel wide; the opponent's punch enlarged.
TEST_F(FightPictures, CreatedBoxerWithNothing) {
    cells.player_boxer = 6;
    cells.created_name = "NOBODY";
    cells.player_max_health = cells.player_health = 0;
    cells.player_attack = 0;
    cells.player_max_stamina = 0;
    cells.player_stamina = 0;
    cells.difficulty = 7;
    cells.opponent_action = 3;
    cells.opponent_action_timer = 60;
    pass();
    EXPECT_TRUE(matches_reference(headless.page(), "fight_created_boxer_nothing"));
    const ScreenPage& page = headless.page();
    // Health frame (10,10)-(12,20) around a one-pixel bar at x 11.
    EXPECT_EQ(page.pixel(10, 15), 2);
    EXPECT_EQ(page.pixel(11, 15), 1);
    EXPECT_EQ(page.pixel(12, 15), 2);
    EXPECT_EQ(page.pixel(13, 15), 0);
    // The stamina frame is the line (10,25)-(10,35); the bar at x 11 alone.
    EXPECT_EQ(page.pixel(10, 25), 2);
    EXPECT_EQ(page.pixel(10, 35), 2);
    EXPECT_EQ(page.pixel(11, 30), 1);
    EXPECT_EQ(page.pixel(12, 30), 0);
}

TEST_F(FightPictures, OpponentAtZeroHealth) {
    cells.opponent_health = 0;
    cells.player_action = 2;
    cells.player_action_timer = 50;
    cells.player_stamina = 50;
    pass();
    EXPECT_TRUE(matches_reference(headless.page(), "fight_opponent_health_0"));
    const ScreenPage& page = headless.page();
    EXPECT_EQ(page.pixel(410, 15), 3);
    EXPECT_EQ(page.pixel(411, 15), 4);
    EXPECT_EQ(page.pixel(412, 15), 0);
    // The frame ends at 185 + 412.
    EXPECT_EQ(page.pixel(597, 15), 3);
    EXPECT_EQ(page.pixel(598, 15), 0);
}

}  // namespace
