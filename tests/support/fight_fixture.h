#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "game/game_steps.h"
#include "support/headless_game.h"

// A generator state from which the next draws of random_single satisfy
// `accept`, which makes its draws on a scratch console; found by trying
// states in turn.
uint32_t generator_state_where(const std::function<bool(Console&)>& accept);
// A state whose next draw, as the opponent takes it (x 100, rounded down), is `draw`.
uint32_t state_for_draw(int draw);

// A fight ready for its first pass: difficulty 1, JORN VASKE (1) against
// TOLMIRE BRACKWELD (2) with their roster values, round 1 on a 3:00 clock,
// both healths full, the player's stamina 200 and the opponent's so low that
// it neither punches nor blocks until a test says otherwise.
class FightFixture : public ::testing::Test {
  protected:
    FightFixture();

    // One fight pass, counted.
    void pass();
    // Forces the opponent's draw of every following pass (until cleared with -1).
    void force_draws(int draw);

    HeadlessGame headless;
    GameCells& cells = headless.cells;
    Game game{headless.console, headless.pacer, headless.cells};
    int passes = 0;

  private:
    int forced_draw_ = -1;
    uint32_t forced_state_ = 0;
};
