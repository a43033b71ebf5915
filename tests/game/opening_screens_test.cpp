/*
 * Drives the screens before the fight from queued keys and checks the cells and screen text they
 * leave behind. Each test queues its input first, sets a stop at the first fight pass and then
 * runs the game, so the cells it reads afterwards are those the fight would start with. Screens
 * that are gone by then are caught through the delay or pass callbacks, which copy rows or colours
 * while the game is still running. The later tests use the same route to check the pairing, the
 * wait before round 1 and the draw of the opponent.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/roster.h"
#include "support/headless_game.h"

namespace {

// Difficulty, then boxer `entry` from the menu.
void choose(HeadlessGame& game, std::string_view difficulty, int entry) {
    game.type_line(difficulty);
    // The highlight starts on entry 1, so entry n takes n - 1 Down presses: entry 3 queues two,
    // entry 1 none.
    for (int k = 1; k < entry; ++k) {
        game.queue(kDownKey);
    }
    game.queue(kEnterKeyPress);
}

TEST(DifficultyScreen, TypedNumberIsStoredUnchecked) {
    struct Case {
        std::string typed;
        float difficulty;
    };
    // The screen offers 1 to 6, yet 7, -3 and 4.5 come through unchanged, and an empty line counts
    // as 0.
    const Case cases[] = {{"", 0}, {"5", 5}, {"7", 7}, {"4.5", 4.5f}, {"-3", -3}, {"0", 0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed);
        HeadlessGame game;
        choose(game, test.typed, 1);
        game.stop_at_first_fight_pass();
        // A run ended by the requested stop returns false.
        EXPECT_FALSE(game.run());
        EXPECT_EQ(game.cells.difficulty, test.difficulty);
        EXPECT_EQ(game.cells.player_boxer, 1);
    }
}

TEST(DifficultyScreen, SixLinesThenTheInputOnRow7) {
    HeadlessGame game;
    choose(game, "3", 1);
    std::vector<std::string> rows;
    game.on_delay = [&] {
        // Once the typed digit is echoed, before Enter.
        if (rows.empty()) {
            auto now = game.rows();
            // The size and emptiness tests come first because early delays can happen before row 7
            // exists or holds any text.
            if (now.size() > 6 && !now[6].empty() && now[6][0] == '3') {
                rows = now;
            }
        }
    };
    game.stop_at_first_fight_pass();
    game.run();
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(rows[0], "1) I WANT MY MOMMY!        EASY");
    EXPECT_EQ(rows[1], "2) BE FAIR!                NORMAL");
    EXPECT_EQ(rows[2], "3) GOLDEN GLOVES           HARD");
    EXPECT_EQ(rows[3], "4) PSYCO                   EXPERT");
    EXPECT_EQ(rows[4], "5) OH MY GOD!              NIGHTMARE!");
    EXPECT_EQ(rows[5], "6) ONE STRIKE, YOUR OUT    NIGH-ON IMPOSSIBLE");
    EXPECT_EQ(rows[6].substr(0, 1), "3");
}

// What one menu pass left on the page: the title's colour, the highlighted row.
struct MenuPicture {
    uint8_t title_colour;
    // Screen row of the red entry, or 0 when none is red. Entry n stands on row n + 2, so the six
    // entries fill rows 3 to 8.
    int red_row;
};

MenuPicture menu_picture(const ScreenPage& page) {
    MenuPicture picture{text_colour(page, 1, 1), 0};
    for (int row = 3; row <= 8; ++row) {
        const uint8_t colour = text_colour(page, row, 1);
        if (colour == 4) {
            // A second red row fails the test but does not end the loop; the lower row is then the
            // one returned.
            EXPECT_EQ(picture.red_row, 0) << "two highlighted rows";
            picture.red_row = row;
        } else {
            EXPECT_EQ(colour, 15) << "row " << row;
        }
    }
    return picture;
}

// Runs the menu with the queued keys and returns the picture of each pass,
// taken when the pass polls the keyboard (after it has drawn).
std::vector<MenuPicture> menu_pictures(HeadlessGame& game) {
    std::vector<MenuPicture> pictures;
    game.on_delay = [&] {
        // Several delays may fall in one pass, so a picture is taken only when the pass count
        // exceeds the pictures held: in pass 1 the first delay sees 1 > 0 and stores one, the next
        // sees 1 > 1 and does not. Once a boxer is chosen the cell is no longer 0 and collecting
        // ends.
        if (game.cells.player_boxer == 0 &&
            game.pacer.passes(PaceLoop::kMenuPass) > pictures.size()) {
            pictures.push_back(menu_picture(game.page()));
        }
    };
    game.stop_at_first_fight_pass();
    game.run();
    return pictures;
}

TEST(BoxerMenu, TitleWhiteOnTheFirstPassRedAfterwards) {
    HeadlessGame game;
    game.type_line("5");
    game.queue(typed_key('x'));  // an unknown key changes nothing
    game.queue(kEnterKeyPress);
    const auto pictures = menu_pictures(game);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].title_colour, 15);
    EXPECT_EQ(pictures[1].title_colour, 4);
    EXPECT_EQ(pictures[0].red_row, 3);
    EXPECT_EQ(pictures[1].red_row, 3);
}

TEST(BoxerMenu, HighlightWrapsBothWays) {
    HeadlessGame game;
    game.type_line("5");
    game.queue(kUpKey);    // pass 1: from the first entry to 6)CREATE
    game.queue(kDownKey);  // pass 2: from 6)CREATE to the first
    game.queue(kDownKey);  // pass 3: to the second
    game.queue(kEnterKeyPress);
    // Each picture is drawn before its pass reads a key, so it shows the effect of the previous
    // key. Up, Down, Down, Enter therefore give rows 3, 8, 3, 4, and Enter on row 4 picks boxer 2.
    const auto pictures = menu_pictures(game);
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures[0].red_row, 3);
    EXPECT_EQ(pictures[1].red_row, 8);
    EXPECT_EQ(pictures[2].red_row, 3);
    EXPECT_EQ(pictures[3].red_row, 4);
    EXPECT_EQ(game.cells.player_boxer, 2);
}

TEST(BoxerMenu, EnterOnARosterEntryEndsTheMenuInThatPass) {
    for (int entry = 1; entry <= kRosterSize; ++entry) {
        SCOPED_TRACE(entry);
        HeadlessGame game;
        choose(game, "5", entry);
        game.stop_at_first_fight_pass();
        game.run();
        EXPECT_EQ(game.cells.player_boxer, entry);
        EXPECT_EQ(game.cells.menu_choice, entry);
        // One key is used per pass: entry 4 takes three Downs and an Enter, four passes in all.
        EXPECT_EQ(game.pacer.passes(PaceLoop::kMenuPass), static_cast<uint64_t>(entry));
        // The roster values as the player's boxer.
        const RosterBoxer& boxer = roster_boxer(entry);
        EXPECT_EQ(game.cells.player_max_health, boxer.health);
        EXPECT_EQ(game.cells.player_attack, boxer.attack_as_player);
        EXPECT_EQ(game.cells.player_super, boxer.super);
        EXPECT_EQ(game.cells.player_max_stamina, boxer.stamina);
        // The opponent is drawn by the game, so its expected values are looked up from the cell.
        // Its attack comes from a different roster field than the player's.
        const RosterBoxer& opponent = roster_boxer(int(game.cells.opponent_boxer));
        EXPECT_EQ(game.cells.opponent_max_health, opponent.health);
        EXPECT_EQ(game.cells.opponent_attack, opponent.attack_as_opponent);
        EXPECT_EQ(game.cells.opponent_super, opponent.super);
        EXPECT_EQ(game.cells.opponent_max_stamina, opponent.stamina);
        // The introduction filled both healths.
        EXPECT_EQ(game.cells.player_health, boxer.health);
        EXPECT_EQ(game.cells.opponent_health, opponent.health);
        EXPECT_EQ(game.cells.round_number, 1);
        EXPECT_EQ(game.cells.clock_minutes, 1);
        EXPECT_EQ(game.cells.clock_ticks, 100);
    }
}

// The created boxer's values after the given creation keys (the name "ME").
struct CreationCase {
    std::string keys;
    float points_left, health, attack, super;
};

// The keys must end with "0", which leaves the creation screen; without it the run would not reach
// the fight. The cells are returned by value because the game ends with this function.
GameCells created_boxer(const std::string& keys) {
    HeadlessGame game;
    choose(game, "5", 6);
    game.type_line("ME");
    game.type(keys);
    game.stop_at_first_fight_pass();
    game.run();
    return game.cells;
}

TEST(CreationScreen, KeysSpendAndReturnPoints) {
    // Creation starts with 200 points and each attack point costs one, so this leaves exactly 1. A
    // point spent on super adds 5, which is why "3330" gives 15 for three points.
    const std::string all_attack(199, '2');
    const CreationCase cases[] = {
        {"0", 200, 0, 0, 0},
        {"1120", 197, 2, 1, 0},
        {"3330", 197, 0, 0, 15},
        {all_attack + "30", 0, 0, 199, 5},                  // "3" with 1 point left
        {all_attack + "3360", 1, 0, 199, 0},                // nothing left to add; "6" returns 1
        {all_attack + "31230", 0, 0, 199, 5},               // no key adds without points
        {"24440", 199, 0, 1, 0},                            // "4" at health 0 does nothing
        {"1450", 200, 0, 0, 0},                             // "5" at attack 0 neither
        {"6789x" + std::string("\r") + "0", 200, 0, 0, 0},  // unknown keys
        {"333660", 199, 0, 0, 5},
    };
    for (const CreationCase& test : cases) {
        // Long cases share their first 190 keys, so only the tail that tells them apart is shown.
        SCOPED_TRACE(test.keys.size() > 20 ? test.keys.substr(190) : test.keys);
        const GameCells cells = created_boxer(test.keys);
        EXPECT_EQ(cells.player_boxer, kCreatedBoxer);
        EXPECT_EQ(cells.created_name, "ME");
        EXPECT_EQ(cells.points_left, test.points_left);
        EXPECT_EQ(cells.player_max_health, test.health);
        EXPECT_EQ(cells.player_attack, test.attack);
        EXPECT_EQ(cells.player_super, test.super);
        EXPECT_EQ(cells.player_max_stamina, 0);
        // The fight starts at full health, even when that is 0.
        EXPECT_EQ(cells.player_health, test.health);
    }
}

TEST(CreationScreen, RowsAreOverprintedWithoutStaleDigits) {
    HeadlessGame game;
    choose(game, "5", 6);
    game.type_line("ME");
    game.type("1111111111");  // health 10, 190 points
    game.type("4");           // health 9: one digit fewer
    game.type("0");
    std::vector<std::string> rows;
    game.on_delay = [&] {
        // The pass after "4" has printed: the creation loop reads "0" next.
        if (game.cells.player_max_health == 9 && game.cells.key_text == "4" &&
            game.cells.points_left == 191) {
            rows = game.rows();
        }
    };
    game.stop_at_first_fight_pass();
    game.run();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "POINTS LEFT- 191");
    // Going from 10 to 9 drops a digit; printing "9" over "10" without clearing the rest would
    // leave "90".
    EXPECT_EQ(rows[2], "HEALTH - 9");
    EXPECT_EQ(rows[3], "ATT POW- 0");
    EXPECT_EQ(rows[4], "SUPER  - 0");
    EXPECT_EQ(rows[6], "1)ADD HEALTH 2)ADD ATT-POW 3)ADD SUPER");
    EXPECT_EQ(rows[7], "4)SUB HEALTH 5)SUB ATT-POW 6)SUB SUPER");
    EXPECT_EQ(rows[8], "0)DONE");
}

// The main-event screen as it stands during the three-second wait.
std::vector<std::string> main_event_rows(HeadlessGame& game) {
    std::vector<std::string> rows;
    game.on_delay = [&] {
        // The round number becomes 1 by the time the pairing is on screen, and the first delay
        // after that is kept. The copy is needed because the page is cleared before the run stops.
        if (rows.empty() && game.cells.round_number == 1) {
            rows = game.rows();
        }
    };
    game.stop_at_first_fight_pass();
    game.run();
    return rows;
}

TEST(MainEvent, PairingOnRows1To5) {
    HeadlessGame game;
    choose(game, "5", 3);
    const auto rows = main_event_rows(game);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0], "AND THE MAIN EVENT.....");
    EXPECT_EQ(rows[1], "SALVONTE VOK");
    EXPECT_EQ(rows[2], "VS.");
    // The opponent varies with the draw, so its name is looked up rather than written out.
    EXPECT_EQ(rows[3], boxer_name(game.cells.opponent_boxer, ""));
    EXPECT_EQ(rows[4], "ROUND 1.......FIGHT!");
    EXPECT_EQ(text_colour(game.page(), 1, 1), 0);  // cleared at the end of the step
}

TEST(MainEvent, EmptyCreatedNameLeavesRow2Empty) {
    HeadlessGame game;
    choose(game, "5", 6);
    game.type_line("");
    game.type("0");
    const auto rows = main_event_rows(game);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(game.cells.created_name, "");
    EXPECT_EQ(rows[0], "AND THE MAIN EVENT.....");
    EXPECT_EQ(rows[1], "");
    EXPECT_EQ(rows[2], "VS.");
    EXPECT_EQ(rows[4], "ROUND 1.......FIGHT!");
}

TEST(MainEvent, WaitsThreeSecondsWithoutAKey) {
    HeadlessGame game;
    choose(game, "5", 1);
    uint32_t wait_start = 0;
    game.on_delay = [&] {
        // Zero means the wait has not been seen yet, so only its first delay sets the start time.
        if (wait_start == 0 && game.cells.round_number == 1) {
            wait_start = game.clock.now;
        }
    };
    game.stop_at_first_fight_pass();
    game.run();
    // The clock counts milliseconds; 100 either way is allowed around 3000.
    EXPECT_GE(game.clock.now - wait_start, 2900u);
    EXPECT_LE(game.clock.now - wait_start, 3100u);
}

// A key ends the wait at once and stays for the first fight pass, which
// starts the player's action with it.
TEST(MainEvent, KeyEndsTheWaitAndStartsTheFirstAction) {
    HeadlessGame game;
    choose(game, "5", 1);
    uint32_t pressed_at = 0;
    game.on_delay = [&] {
        // The key is pressed once, at the first delay of the wait.
        if (pressed_at == 0 && game.cells.round_number == 1) {
            pressed_at = game.clock.now;
            game.press(kLeftKey);
        }
    };
    uint32_t first_pass_at = 0;
    bool key_waiting = false;
    game.pacer.on_pass = [&](PaceLoop loop) {
        if (loop != PaceLoop::kFightPass) {
            return;
        }
        // The callback runs before the pass is counted, so 0 means the first fight pass is about
        // to start. Stopping waits for the second, because the first must run in full to take the
        // key and start the action.
        if (game.pacer.passes(loop) == 0) {
            first_pass_at = game.clock.now;
            key_waiting = !game.console.keys.empty();
        } else {
            game.stop_now();
        }
    };
    game.run();
    ASSERT_NE(pressed_at, 0u);
    // Well under the 3000 ms a wait without a key would take.
    EXPECT_LT(first_pass_at - pressed_at, 100u);
    EXPECT_TRUE(key_waiting);
    EXPECT_EQ(game.cells.player_action, 2);
    EXPECT_EQ(game.cells.player_punches_round, 1);
}

TEST(ChooseOpponent, NeverThePlayersOwnBoxer) {
    std::set<int> drawn;
    // Different starting values give different draws. Comparing the whole set checks two things at
    // once: boxer 3 is never drawn, and each of the other four turns up within the 40 runs.
    for (uint32_t start = 0; start < 40; ++start) {
        HeadlessGame game(36000000 + start * 1000);
        choose(game, "5", 3);
        game.stop_at_first_fight_pass();
        game.run();
        drawn.insert(int(game.cells.opponent_boxer));
    }
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 4, 5}));
}

TEST(ChooseOpponent, AnyOfTheFiveAgainstACreatedBoxer) {
    std::set<int> drawn;
    for (uint32_t start = 0; start < 40; ++start) {
        HeadlessGame game(36000000 + start * 1000);
        choose(game, "5", 6);
        game.type_line("X");
        game.type("0");
        game.stop_at_first_fight_pass();
        game.run();
        drawn.insert(int(game.cells.opponent_boxer));
        EXPECT_EQ(game.cells.player_won_on_points, 0);
    }
    // A created boxer is not on the roster, so nobody is excluded and all five must appear.
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3, 4, 5}));
}

}  // namespace
