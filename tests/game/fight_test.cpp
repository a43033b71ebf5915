#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "game/roster.h"
#include "input/random.h"
#include "screen/number_format.h"
#include "support/fight_fixture.h"

namespace {

using PunchTiming = FightFixture;
using FightPace = FightFixture;

// The pass's read_key yields the processor, unless the pacer has just slept
// before the pass.
TEST_F(FightPace, TheKeyIsReadWithoutAYieldRightAfterThePacerSlept) {
    int delays = headless.clock.delays;
    pass();
    EXPECT_EQ(headless.clock.delays, delays + 1);
    headless.pacer.sleeps = true;
    pass();
    EXPECT_EQ(headless.clock.delays, delays + 1);
}

// A punch started in pass P is drawn from P+1 to P+99, lands in P+98 and is
// back at guard at the end of P+99.
TEST_F(PunchTiming, PlayerPunchLandsInPassP98AndGuardsInP99) {
    headless.press(kRightKey);
    const float full = cells.opponent_health;
    int landed = 0, guard = 0;
    for (int n = 1; n <= 120; ++n) {
        pass();
        if (landed == 0 && cells.opponent_health < full) {
            landed = n;
        }
        if (guard == 0 && cells.player_action == 0) {
            guard = n;
        }
        if (n == 1) {
            EXPECT_EQ(cells.player_action, 1);
            EXPECT_EQ(cells.player_action_timer, 99);
            EXPECT_EQ(cells.player_punches_round, 1);
            EXPECT_EQ(cells.player_stamina, 195);
        }
    }
    EXPECT_EQ(landed, 1 + 98);
    EXPECT_EQ(guard, 1 + 99);
    EXPECT_EQ(cells.opponent_health, full - 40);
    EXPECT_EQ(cells.player_hits_round, 1);
}

TEST_F(PunchTiming, OpponentPunchLandsInPassQ98AndGuardsInQ99) {
    cells.opponent_stamina = 10;
    force_draws(0);
    pass();  // Q = 1: draw 0 starts the right punch
    ASSERT_EQ(cells.opponent_action, 1);
    EXPECT_EQ(cells.opponent_action_timer, 99);
    EXPECT_EQ(cells.opponent_stamina, stored(double(stored(10.0 + 0.06)) - 5));
    EXPECT_EQ(cells.opponent_punches_round, 1);
    force_draws(60);  // lands on draws above 50, starts and blocks nothing
    const float full = cells.player_health;
    int landed = 0, guard = 0;
    for (int n = 2; n <= 120; ++n) {
        pass();
        if (landed == 0 && cells.player_health < full) {
            landed = n;
        }
        if (guard == 0 && cells.opponent_action == 0) {
            guard = n;
        }
    }
    EXPECT_EQ(landed, 1 + 98);
    EXPECT_EQ(guard, 1 + 99);
    EXPECT_EQ(cells.player_health, full - 8);
    EXPECT_EQ(cells.opponent_hits_round, 1);
}

TEST_F(PunchTiming, OpponentPunchMissesOnADrawOf50) {
    cells.opponent_action = 1;
    cells.opponent_action_timer = 2;
    force_draws(50);
    pass();
    EXPECT_EQ(cells.player_health, cells.player_max_health);
    EXPECT_EQ(cells.opponent_hits_round, 0);
}

struct BlockCase {
    int landing_offset;  // the landing pass, counted from the block's start
    bool blocked;
};

class PlayerBlock : public FightFixture, public ::testing::WithParamInterface<BlockCase> {};

// A block started in pass P guards the opponent's landings of passes P to P+48.
TEST_P(PlayerBlock, GuardsPassesPToP48) {
    const BlockCase test = GetParam();
    // Counted down to 1 in pass 1 + offset.
    cells.opponent_action = 2;
    cells.opponent_action_timer = float(test.landing_offset + 2);
    force_draws(60);
    headless.press(kDownKey);
    for (int n = 0; n <= test.landing_offset; ++n) {
        pass();
    }
    EXPECT_EQ(cells.player_blocks_round, 1);
    EXPECT_EQ(cells.player_health == cells.player_max_health, test.blocked);
    EXPECT_EQ(cells.opponent_hits_round, test.blocked ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Landings, PlayerBlock,
                         ::testing::Values(BlockCase{0, true}, BlockCase{48, true},
                                           BlockCase{49, false}));

class OpponentBlock : public FightFixture, public ::testing::WithParamInterface<BlockCase> {};

// The opponent's block started in pass Q (a draw above 81 while the player
// punches) guards the player's landings of passes Q to Q+49.
TEST_P(OpponentBlock, GuardsPassesQToQ49) {
    const BlockCase test = GetParam();
    cells.opponent_stamina = 10;
    cells.player_action = 1;
    cells.player_action_timer = float(test.landing_offset + 2);
    force_draws(90);
    pass();  // Q = 1
    EXPECT_EQ(cells.opponent_action, 4);
    EXPECT_EQ(cells.opponent_action_timer, 50);
    EXPECT_EQ(cells.opponent_blocks_round, 1);
    EXPECT_EQ(cells.opponent_stamina, stored(double(stored(10.0 + 0.06)) - 4));
    force_draws(60);
    for (int n = 1; n <= test.landing_offset; ++n) {
        pass();
    }
    EXPECT_EQ(cells.opponent_health == cells.opponent_max_health, test.blocked);
    EXPECT_EQ(cells.player_hits_round, test.blocked ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Landings, OpponentBlock,
                         ::testing::Values(BlockCase{0, true}, BlockCase{49, true},
                                           BlockCase{50, false}));

using OpponentChoice = FightFixture;

TEST_F(OpponentChoice, BlocksOnlyAgainstARunningPunchOfThePlayer) {
    cells.opponent_stamina = 10;
    force_draws(99);
    pass();  // the player is at guard
    EXPECT_EQ(cells.opponent_action, 0);
    headless.press(kDownKey);
    pass();  // the player blocks
    EXPECT_EQ(cells.opponent_action, 0);
    EXPECT_EQ(cells.opponent_blocks_round, 0);
}

TEST_F(OpponentChoice, StaminaThresholdsOfPunchesAndBlock) {
    struct Case {
        float stamina;  // before the pass's recovery of 0.06
        int draw;
        bool player_punching;
        float action;  // the opponent's action after the pass
    };
    const Case cases[] = {
        {3.94f, 0, false, 0},  {4.0f, 0, false, 1},  {3.94f, 1, false, 0}, {4.0f, 1, false, 2},
        {18.94f, 2, false, 0}, {19.0f, 2, false, 3}, {2.94f, 81, true, 0}, {3.0f, 81, true, 4},
        {50, 80, true, 0},     {50, 3, false, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.stamina << " draw " << test.draw);
        cells.opponent_action = 0;
        cells.opponent_action_timer = 0;
        cells.opponent_stamina = test.stamina;
        cells.player_action = test.player_punching ? 1 : 0;
        cells.player_action_timer = test.player_punching ? 50 : 0;
        force_draws(test.draw);
        pass();
        EXPECT_EQ(cells.opponent_action, test.action);
    }
}

using PlayerControls = FightFixture;

TEST_F(PlayerControls, StaminaMustBeStrictlyAboveTheThreshold) {
    struct Case {
        Key key;
        float stamina;
        float action;  // after the pass
    };
    const Case cases[] = {
        {kRightKey, 4, 0},        {kRightKey, 4.5f, 1},     {kLeftKey, 4, 0}, {kLeftKey, 4.5f, 2},
        {kUpKey, 19, 0},          {kUpKey, 19.5f, 3},       {kDownKey, 3, 0}, {kDownKey, 3.5f, 4},
        {typed_key('x'), 200, 0}, {kEnterKeyPress, 200, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << int(test.key.scan) << " at " << test.stamina);
        cells.player_action = 0;
        cells.player_action_timer = 0;
        cells.player_stamina = test.stamina;
        headless.press(test.key);
        pass();
        EXPECT_EQ(cells.player_action, test.action);
        EXPECT_TRUE(headless.console.keys.empty());
    }
}

TEST_F(PlayerControls, CostsAndRecoveryStoredInSinglePrecision) {
    cells.player_stamina = 4.5f;
    headless.press(kRightKey);
    pass();
    // 4.5 - 5 = -0.5, then the recovery below 100.
    EXPECT_EQ(cells.player_stamina, stored(-0.5 + 0.04));
    float expected = cells.player_stamina;
    for (int n = 0; n < 10; ++n) {
        pass();
        expected = stored(double(expected) + 0.04);
    }
    EXPECT_EQ(cells.player_stamina, expected);
    // No recovery from 100 up.
    cells.player_stamina = 100;
    pass();
    EXPECT_EQ(cells.player_stamina, 100);
}

TEST_F(PlayerControls, AnArrowDuringAnActionIsLost) {
    headless.press(kRightKey);
    pass();
    headless.press(kLeftKey);
    pass();
    EXPECT_EQ(cells.player_action, 1);
    EXPECT_EQ(cells.player_punches_round, 1);
    EXPECT_TRUE(headless.console.keys.empty());
    EXPECT_EQ(cells.player_stamina, 195);
}

TEST_F(PlayerControls, LongPunchAndBlockCosts) {
    headless.press(kUpKey);
    pass();
    EXPECT_EQ(cells.player_action, 3);
    EXPECT_EQ(cells.player_stamina, 188);
    EXPECT_EQ(cells.player_punches_round, 1);
    cells.player_action = 0;
    cells.player_action_timer = 0;
    headless.press(kDownKey);
    pass();
    EXPECT_EQ(cells.player_action, 4);
    EXPECT_EQ(cells.player_action_timer, 49);
    EXPECT_EQ(cells.player_stamina, 187);
    EXPECT_EQ(cells.player_blocks_round, 1);
}

using FightScreen = FightFixture;

// The page is cleared only when an action starts or ends (and around the
// round break): a bar that shrinks leaves its old end coloured until then.
TEST_F(FightScreen, StalePixelsStayUntilTheNextClear) {
    force_draws(60);
    cells.opponent_health = 100;  // filled to x 511
    pass();
    EXPECT_EQ(headless.page().pixel(500, 15), 4);
    cells.opponent_health = 50;  // now to x 461
    pass();
    EXPECT_EQ(headless.page().pixel(500, 15), 4);
    headless.press(kRightKey);
    pass();  // the punch starts and clears the page after the drawing
    EXPECT_EQ(headless.page().pixel(500, 15), 0);
    EXPECT_EQ(headless.page().pixel(400, 15), 0);
    pass();
    EXPECT_EQ(headless.page().pixel(500, 15), 0);
    EXPECT_EQ(headless.page().pixel(461, 15), 4);
    EXPECT_EQ(headless.page().pixel(462, 15), 0);
}

using Damage = FightFixture;

// Only the difficulties 1-6 typed exactly do damage; the player's punch is
// divided by the difficulty, the opponent's multiplied (fifty-fold at 6), and
// healths are rounded down once per pass.
TEST_F(Damage, ByDifficulty) {
    struct Case {
        float difficulty;
        float opponent_health;  // 180 less the player's 40 / difficulty, rounded down
        float player_health;    // 1000 less the opponent's 8 x factor
    };
    const Case cases[] = {
        {1, 140, 992}, {2, 160, 984},  {3, 166, 976},     {4, 170, 968},  {5, 172, 960},
        {6, 173, 600}, {7, 180, 1000}, {4.5f, 180, 1000}, {0, 180, 1000}, {-1, 180, 1000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.difficulty);
        cells.difficulty = test.difficulty;
        cells.clock_minutes = 3;  // no round ends here, whatever the difficulty
        cells.player_action = 1;
        cells.player_action_timer = 2;
        cells.opponent_action = 2;
        cells.opponent_action_timer = 2;
        cells.opponent_health = 180;
        cells.player_health = 1000;
        cells.player_hits_round = cells.opponent_hits_round = 0;
        force_draws(60);
        pass();
        EXPECT_EQ(cells.opponent_health, test.opponent_health);
        EXPECT_EQ(cells.player_health, test.player_health);
        const float hit = test.opponent_health < 180 ? 1 : 0;
        EXPECT_EQ(cells.player_hits_round, hit);
        EXPECT_EQ(cells.opponent_hits_round, hit);
    }
}

using RoundClock = FightFixture;

struct RoundLength {
    float difficulty;
    int passes;
};

class RoundLengths : public FightFixture, public ::testing::WithParamInterface<RoundLength> {};

// A round whose clock starts at T seconds lasts 101 x (T + 1) passes.
TEST_P(RoundLengths, InPasses) {
    cells.difficulty = GetParam().difficulty;
    set_round_clock(headless.console, cells, 94);
    force_draws(60);  // the opponent starts nothing
    while (cells.round_number == 1 && passes < 20000) {
        pass();
    }
    EXPECT_EQ(passes, GetParam().passes);
    EXPECT_EQ(cells.round_number, 2);
    // The break set the next round's clock afresh.
    EXPECT_EQ(cells.clock_ticks, 100);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, RoundLengths,
                         ::testing::Values(RoundLength{5, 6161}, RoundLength{7, 6161},
                                           RoundLength{4, 8181}, RoundLength{3, 11211},
                                           RoundLength{2, 14241}, RoundLength{1, 18281}));

TEST_F(RoundClock, ShownBeforeItAdvances) {
    cells.difficulty = 5;
    cells.opponent_stamina = 150;  // its bar clear of the clock
    force_draws(60);
    set_round_clock(headless.console, cells, 94);
    pass();
    EXPECT_EQ(cells.clock_ticks, 99);
    EXPECT_EQ(text_at(headless.rows(), 3, 35, 10), " 1 : 0  0");
    for (int n = 0; n < 100; ++n) {
        pass();
    }
    EXPECT_EQ(cells.clock_units, 9);
    EXPECT_EQ(cells.clock_tens, 5);
    EXPECT_EQ(cells.clock_minutes, 0);
    EXPECT_EQ(cells.clock_ticks, 100);
    pass();
    EXPECT_EQ(text_at(headless.rows(), 3, 35, 10), " 0 : 5  9");
}

// A clock no difficulty row set ends a round in every pass.
TEST_F(RoundClock, UnsetClockEndsEveryRoundInItsFirstPass) {
    cells.difficulty = 0;
    cells.clock_minutes = cells.clock_tens = cells.clock_units = cells.clock_ticks = 0;
    pass();
    EXPECT_EQ(cells.round_number, 2);
    EXPECT_EQ(cells.clock_minutes, -1);
    EXPECT_EQ(cells.clock_tens, 5);
    EXPECT_EQ(cells.clock_units, 9);
    pass();
    EXPECT_EQ(cells.round_number, 3);
}

using RoundBreak = FightFixture;

TEST_F(RoundBreak, RecoveryDoublesThenCaps) {
    cells.difficulty = 5;
    cells.clock_minutes = cells.clock_tens = cells.clock_units = cells.clock_ticks = 0;
    cells.player_stamina = 200;   // cut to 150
    cells.opponent_stamina = 0;   // stays 0 (and recovers 0.06 in the pass)
    cells.player_health = 60;     // doubled to 120
    cells.opponent_health = 100;  // doubled, capped at 185
    cells.player_punches_round = 10;
    cells.player_blocks_round = 4;
    cells.player_hits_round = 7;
    cells.player_punches_total = 1;
    cells.opponent_hits_round = 1;
    cells.player_knockdowns = 2;
    cells.opponent_knockdowns = 1;
    cells.player_action = 1;
    cells.player_action_timer = 30;
    bool seen_banner = false;
    headless.pacer.on_pass = [&](PaceLoop loop) {
        if (loop == PaceLoop::kBusyWait && headless.pacer.passes_since_begin(loop) == 0) {
            // The statistics screen, read at the banner.
            const auto rows = headless.rows();
            EXPECT_EQ(text_at(rows, 1, 1, 49), "         JORN VASKE");
            EXPECT_EQ(text_at(rows, 1, 50), "TOLMIRE BRACKWELD");
            EXPECT_EQ(text_at(rows, 2, 1, 14), "PUNCHES-");
            EXPECT_EQ(text_at(rows, 2, 15, 40), " 10 / 11");
            EXPECT_EQ(text_at(rows, 3, 15, 40), " 4 / 4");
            EXPECT_EQ(text_at(rows, 4, 15, 40), " 7 / 7");
            EXPECT_EQ(text_at(rows, 5, 15, 40), " 70 / 63");
            EXPECT_EQ(text_at(rows, 6, 1, 14), "TOTAL  -");
            EXPECT_EQ(text_at(rows, 6, 15, 40), " 21 / 22");
            // The opponent landed a punch thrown before the round: hits
            // without punches, an infinite attack per cent.
            EXPECT_EQ(text_at(rows, 2, 55), " 0 / 0");
            EXPECT_EQ(text_at(rows, 4, 55), " 1 / 1");
            const float infinite = std::numeric_limits<float>::infinity();
            EXPECT_EQ(text_at(rows, 5, 55),
                      number_to_text(infinite) + " /" + number_to_text(infinite));
            EXPECT_EQ(text_at(rows, 13, 37), "ROUND 2" + std::string(13, ' ') + "FIGHT!");
            seen_banner = true;
        }
    };
    pass();
    EXPECT_TRUE(seen_banner);
    EXPECT_EQ(cells.round_number, 2);
    EXPECT_EQ(cells.player_stamina, 150);
    EXPECT_EQ(cells.opponent_stamina, stored(0.06));
    EXPECT_EQ(cells.player_health, 120);
    EXPECT_EQ(cells.opponent_health, 185);
    EXPECT_EQ(cells.player_punches_total, 11);
    EXPECT_EQ(cells.player_blocks_total, 4);
    EXPECT_EQ(cells.player_hits_total, 7);
    EXPECT_EQ(cells.player_punches_round, 0);
    EXPECT_EQ(cells.player_knockdowns, 0);
    EXPECT_EQ(cells.opponent_knockdowns, 0);
    EXPECT_EQ(cells.work_counter, stored(std::floor(double(cells.work_counter))));
    // The action carries over the break.
    EXPECT_EQ(cells.player_action, 1);
    EXPECT_EQ(cells.player_action_timer, 29);
    EXPECT_EQ(headless.pacer.passes(PaceLoop::kBusyWait), 50001u);
}

}  // namespace
