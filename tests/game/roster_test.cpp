/*
 * Pins the roster's names and figures, the menu texts and the round clock to exact values. The
 * lookups are pure questions by boxer number and are compared directly. The clock test instead
 * runs set_round_clock on a fresh GameCells for each difficulty and reads the four clock cells
 * back.
 */
#include "game/roster.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace {

TEST(BoxerName, RosterNamesAndTheCreatedName) {
    const std::string created = "MY OWN BOXER";
    EXPECT_EQ(boxer_name(1, created), "JORN VASKE");
    EXPECT_EQ(boxer_name(2, created), "TOLMIRE BRACKWELD");
    EXPECT_EQ(boxer_name(3, created), "SALVONTE VOK");
    EXPECT_EQ(boxer_name(4, created), "TORVECK KRUX");
    EXPECT_EQ(boxer_name(5, created), "ZEMAR QUINTERRA");
    // Number 6 returns the name passed in, even an empty one, instead of a roster name.
    EXPECT_EQ(boxer_name(6, created), created);
    EXPECT_EQ(boxer_name(6, ""), "");
    EXPECT_EQ(boxer_name(0, created), "");
    // The number is a float and is not rounded: 2.5 gives an empty name, not boxer 2's.
    EXPECT_EQ(boxer_name(2.5f, created), "");
}

TEST(Roster, MenuEntriesNumberTheBoxers) {
    for (int number = 1; number <= kRosterSize; ++number) {
        EXPECT_EQ(menu_entry(number),
                  std::to_string(number) + ")" + std::string(roster_boxer(number).name));
    }
    EXPECT_EQ(menu_entry(6), "6)CREATE");
}

TEST(Roster, AnOpponentHitsFarMoreSoftlyThanThePlayersBoxer) {
    struct Expected {
        float health, attack_as_player, attack_as_opponent, super, stamina;
    };
    const Expected expected[] = {
        {180, 40, 10, 35, 150}, {185, 34, 8, 28, 175}, {190, 36, 9, 30, 180},
        {180, 34, 8, 34, 120},  {140, 30, 7, 29, 190},
    };
    for (int number = 1; number <= kRosterSize; ++number) {
        const RosterBoxer& boxer = roster_boxer(number);
        // Boxer numbers start at 1 and rows at 0, so boxer 3 is held against expected[2], with
        // health 190. A boxer added to the roster needs a row here too.
        const Expected& want = expected[number - 1];
        EXPECT_EQ(boxer.health, want.health) << number;
        EXPECT_EQ(boxer.attack_as_player, want.attack_as_player) << number;
        EXPECT_EQ(boxer.attack_as_opponent, want.attack_as_opponent) << number;
        EXPECT_EQ(boxer.super, want.super) << number;
        EXPECT_EQ(boxer.stamina, want.stamina) << number;
    }
}

TEST(SetRoundClock, DifficultyPicksTheRoundLength) {
    struct Case {
        float difficulty;
        // Difficulty 2 gives 2:20, held as 2, 2 and 0. Below 4 a fraction such as 3.99 matches
        // nothing and leaves the cells alone, while 4.5 already gets the 1:00 of 5 and up.
        float minutes, tens, units, ticks;
    };
    // Cells start at 7 so that "left unchanged" shows.
    const Case cases[] = {
        {1, 3, 0, 0, 100},    {2, 2, 2, 0, 100},  {3, 1, 5, 0, 100}, {4, 1, 2, 0, 100},
        {5, 1, 0, 0, 100},    {6, 1, 0, 0, 100},  {7, 1, 0, 0, 100}, {4.5f, 1, 0, 0, 100},
        {1000, 1, 0, 0, 100}, {0, 7, 7, 7, 7},    {-1, 7, 7, 7, 7},  {2.5f, 7, 7, 7, 7},
        {3.99f, 7, 7, 7, 7},  {0.5f, 7, 7, 7, 7},
    };
    for (const Case& test : cases) {
        HeadlessClock clock;
        HeadlessDialogs dialogs;
        Console console(clock, dialogs);
        GameCells cells;
        cells.difficulty = test.difficulty;
        cells.clock_minutes = cells.clock_tens = cells.clock_units = cells.clock_ticks = 7;
        set_round_clock(console, cells, 94);
        EXPECT_EQ(cells.clock_minutes, test.minutes) << test.difficulty;
        EXPECT_EQ(cells.clock_tens, test.tens) << test.difficulty;
        EXPECT_EQ(cells.clock_units, test.units) << test.difficulty;
        EXPECT_EQ(cells.clock_ticks, test.ticks) << test.difficulty;
    }
}

}  // namespace
