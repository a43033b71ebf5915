/*
 * Sets up a fight in known cells and makes the opponent's draws repeatable. A wanted draw is
 * turned once into a generator state by a search on a scratch console, and that state is written
 * back before each pass for as long as the forcing lasts.
 */
#include "support/fight_fixture.h"

#include <cmath>

#include "game/roster.h"
#include "input/random.h"

uint32_t generator_state_where(const std::function<bool(Console&)>& accept) {
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console scratch(clock, dialogs);
    for (uint32_t state = 0; state < (1u << 24); ++state) {
        // Set afresh for each try, since the draws in `accept` move the state on; the lowest match
        // below 2^24 wins.
        scratch.generator_state = state;
        if (accept(scratch)) {
            return state;
        }
    }
    ADD_FAILURE() << "no generator state gives the draws asked for";
    return 0;
}

uint32_t state_for_draw(int draw) {
    return generator_state_where([draw](Console& console) {
        // A value of 0.375 matches draw 37, as 37.5 rounds down.
        return std::floor(double(random_single(console, 0, false)) * 100) == draw;
    });
}

FightFixture::FightFixture() {
    headless.console.screen.set_screen_mode(12, 0, 0, 0, 1);
    cells.difficulty = 1;
    cells.player_boxer = 1;
    cells.opponent_boxer = 2;
    const RosterBoxer& player = roster_boxer(1);
    const RosterBoxer& opponent = roster_boxer(2);
    cells.player_max_health = player.health;
    cells.player_attack = player.attack_as_player;
    cells.player_super = player.super;
    cells.player_max_stamina = player.stamina;
    cells.opponent_max_health = opponent.health;
    cells.opponent_attack = opponent.attack_as_opponent;
    cells.opponent_super = opponent.super;
    cells.opponent_max_stamina = opponent.stamina;
    cells.round_number = 1;
    set_round_clock(headless.console, cells, 94);
    // Copied from the maxima, so these must already be set.
    cells.player_health = cells.player_max_health;
    cells.opponent_health = cells.opponent_max_health;
    cells.player_stamina = 200;
    // Below the block threshold of 3 for some 1700 passes of recovery.
    cells.opponent_stamina = -100;
}

void FightFixture::pass() {
    if (forced_draw_ >= 0) {
        headless.console.generator_state = forced_state_;
    }
    fight_pass(game);
    ++passes;
}

void FightFixture::force_draws(int draw) {
    forced_draw_ = draw;
    // A negative draw only ends the forcing; no search is made.
    if (draw >= 0) {
        forced_state_ = state_for_draw(draw);
    }
}
