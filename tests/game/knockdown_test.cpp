#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "console/checkpoint.h"
#include "input/random.h"
#include "support/fight_fixture.h"

namespace {

float draw_times(Console& console, double factor) {
    return float(std::floor(double(random_single(console, 0, false)) * factor));
}

// A state whose draws give: the opponent's draw of the pass (`draw`), then
// the count at which the downed boxer rises (1-10 from x 10 + 1).
uint32_t state_for_pass_and_getup(int draw, int getup) {
    return generator_state_where([=](Console& console) {
        return draw_times(console, 100) == draw && draw_times(console, 10) + 1 == getup;
    });
}

using Knockdown = FightFixture;

// The count reaches 1 after 2901 turns and each further number after 3001.
TEST_F(Knockdown, CountStepsAfter2901ThenEvery3001Turns) {
    cells.opponent_health = -5;
    headless.console.generator_state = state_for_pass_and_getup(60, 3);
    std::vector<uint64_t> first_turn_at;  // turn at whose start count k + 1 is first seen
    headless.pacer.on_pass = [&](PaceLoop loop) {
        if (loop != PaceLoop::kCountTurn) {
            return;
        }
        const uint64_t turn = headless.pacer.passes_since_begin(loop) + 1;
        if (cells.count_value > float(first_turn_at.size())) {
            first_turn_at.push_back(turn);
        }
    };
    pass();
    ASSERT_EQ(first_turn_at.size(), 2u);
    EXPECT_EQ(first_turn_at[0], 2901u + 1);
    EXPECT_EQ(first_turn_at[1], 2901u + 3001 + 1);
    EXPECT_EQ(headless.pacer.passes(PaceLoop::kCountTurn), 2901u + 3001 * 2);
    EXPECT_EQ(cells.count_value, 3);
    EXPECT_EQ(cells.getup_count, 3);
    EXPECT_EQ(cells.opponent_knockdowns, 1);
    EXPECT_EQ(cells.opponent_health, cells.opponent_max_health);
    const auto rows = headless.rows();
    EXPECT_EQ(text_at(rows, 6, 28, 17), "TOLMIRE BRACKWELD");
    EXPECT_EQ(text_at(rows, 7, 28, 10), "GOES DOWN!");
    // The value shown is the one before the last step: 2, never 3.
    EXPECT_EQ(text_at(rows, 13, 40, 3), " 2");
    EXPECT_EQ(text_at(rows, 14, 40, 8), "HE'S UP!");
    // The fight goes on: a new pass is timed from the rise.
    EXPECT_EQ(headless.pacer.begins(PaceLoop::kFightPass), 1u);
    // The texts stay until the next clear; the head is drawn over their end.
    force_draws(60);
    pass();
    EXPECT_EQ(text_at(headless.rows(), 7, 28, 7), "GOES DO");
    EXPECT_EQ(text_at(headless.rows(), 14, 40, 8), "HE'S UP!");
}

TEST_F(Knockdown, KnockdownLeavesStaminaActionAndClock) {
    cells.player_health = -1;
    cells.player_stamina = 77;
    cells.player_action = 2;
    cells.player_action_timer = 40;
    headless.console.generator_state = state_for_pass_and_getup(60, 1);
    const float ticks = cells.clock_ticks;
    pass();
    EXPECT_EQ(cells.player_knockdowns, 1);
    EXPECT_EQ(cells.player_health, cells.player_max_health);
    EXPECT_EQ(cells.player_stamina, stored(77 + 0.04));
    EXPECT_EQ(cells.player_action, 2);
    EXPECT_EQ(cells.player_action_timer, 39);
    EXPECT_EQ(cells.clock_ticks, ticks - 1);
    EXPECT_EQ(headless.pacer.passes(PaceLoop::kCountTurn), 2901u);
}

// The player's second knockdown of a round draws 4-10.
TEST_F(Knockdown, PlayersSecondKnockdownRisesAtFourAtTheEarliest) {
    cells.player_health = -1;
    cells.player_knockdowns = 1;
    // The draw 0.0-0.14 gives the lowest rise, 4.
    headless.console.generator_state = generator_state_where([](Console& console) {
        return draw_times(console, 100) == 60 && draw_times(console, 7) == 0;
    });
    pass();
    EXPECT_EQ(cells.getup_count, 4);
    EXPECT_EQ(cells.count_value, 4);
    EXPECT_EQ(cells.player_knockdowns, 2);
}

// When both are below 0 after a pass, the opponent goes down first; when it
// rises, the player's knockdown follows in the same pass.
TEST_F(Knockdown, BothDownInOnePassOpponentFirst) {
    cells.opponent_health = 5;
    cells.player_health = 5;
    cells.player_action = 1;
    cells.player_action_timer = 2;
    cells.opponent_action = 1;
    cells.opponent_action_timer = 2;
    // Draws: the pass (lands), the opponent's rise (1), the player's rise (2).
    headless.console.generator_state = generator_state_where([](Console& console) {
        return draw_times(console, 100) == 60 && draw_times(console, 10) == 0 &&
               draw_times(console, 10) == 1;
    });
    std::vector<std::pair<float, float>> knockdowns_at_count_start;
    headless.pacer.on_pass = [&](PaceLoop loop) {
        if (loop == PaceLoop::kCountTurn && headless.pacer.passes_since_begin(loop) == 0) {
            knockdowns_at_count_start.push_back(
                {cells.opponent_knockdowns, cells.player_knockdowns});
        }
    };
    pass();
    ASSERT_EQ(knockdowns_at_count_start.size(), 2u);
    EXPECT_EQ(knockdowns_at_count_start[0], std::make_pair(1.0f, 0.0f));
    EXPECT_EQ(knockdowns_at_count_start[1], std::make_pair(1.0f, 1.0f));
    EXPECT_EQ(cells.opponent_health, cells.opponent_max_health);
    EXPECT_EQ(cells.player_health, cells.player_max_health);
    EXPECT_EQ(headless.pacer.passes(PaceLoop::kCountTurn), 2901u + 2901 + 3001);
    // The player's name is printed over the opponent's on row 6.
    EXPECT_EQ(text_at(headless.rows(), 6, 28, 17), "JORN VASKEACKWELD");
}

// A drawn 10 is a knockout: the test for 10 comes before the rise.
TEST_F(Knockdown, DrawnTenIsAKnockout) {
    cells.opponent_health = -1;
    headless.console.generator_state = state_for_pass_and_getup(60, 10);
    EXPECT_THROW(pass(), ProgramStopped);
    EXPECT_EQ(cells.player_won_by_ko, 1);
    EXPECT_EQ(cells.count_value, 10);
    EXPECT_EQ(headless.pacer.passes(PaceLoop::kCountTurn), 2901u + 3001 * 9);
}

TEST_F(Knockdown, ThirdKnockdownOfARoundIsATechnicalKnockoutWithoutCount) {
    cells.player_health = -1;
    cells.player_knockdowns = 2;
    force_draws(60);
    EXPECT_THROW(pass(), ProgramStopped);
    EXPECT_EQ(cells.opponent_won_by_tko, 1);
    EXPECT_EQ(cells.opponent_won_by_ko, 0);
    EXPECT_EQ(headless.pacer.passes(PaceLoop::kCountTurn), 0u);
    EXPECT_EQ(cells.player_health, cells.player_max_health);
}

}  // namespace
