// The fight, pass by pass: the player's actions, the opponent's, and the
// punches that land.
#include "console/key_input.h"
#include "game/game_steps.h"

namespace {

// One row of the player's key table (statements 197-200): the key starts the
// action only from guard and with stamina strictly above the threshold.
struct PlayerMove {
    std::string_view key;
    float action;
    float stamina_above;
    float timer;
    float stamina_cost;
    bool is_block;
};

constexpr PlayerMove kPlayerMoves[] = {
    {kRightArrow, kRightPunch, 4, 100, 5, false},
    {kLeftArrow, kLeftPunch, 4, 100, 5, false},
    {kUpArrow, kLongPunch, 19, 100, 12, false},
    {kDownArrow, kBlock, 3, 50, 1, true},
};

void start_player_action(Game& game) {
    GameCells& c = game.cells;
    uint32_t line = 197;
    for (const PlayerMove& move : kPlayerMoves) {
        if (c.key_text == move.key && c.player_action == kGuard &&
            c.player_stamina > move.stamina_above) {
            c.player_action = move.action;
            game.check(line);
            c.player_action_timer = move.timer;
            game.check(line);
            clear(game);
            game.check(line);
            c.player_stamina = stored(double(c.player_stamina) - move.stamina_cost);
            game.check(line);
            float& counter = move.is_block ? c.player_blocks_round : c.player_punches_round;
            counter = stored(double(counter) + 1);
            game.check(line);
        }
        game.check(line);
        ++line;
    }
}

// Statement 201: the action returns to guard in the step its timer reaches 0.
void count_down_player_action(Game& game) {
    GameCells& c = game.cells;
    if (c.player_action_timer > 0) {
        c.player_action_timer = stored(double(c.player_action_timer) - 1);
        game.check(201);
        if (c.player_action_timer == 0) {
            c.player_action = kGuard;
            game.check(201);
            clear(game);
            game.check(201);
        }
    }
    game.check(201);
}

// One row of the opponent's punch table (statements 206-208), chosen by the draw.
struct OpponentPunch {
    float draw;
    float action;
    float stamina_above;
    float stamina_cost;
};

constexpr OpponentPunch kOpponentPunches[] = {
    {0, kRightPunch, 4, 5},
    {1, kLeftPunch, 4, 5},
    {2, kLongPunch, 19, 12},
};

// Step 7 of the pass: recovery, the draw of the pass, punch start, countdown
// and block, in this order.
void run_opponent(Game& game) {
    GameCells& c = game.cells;
    if (c.opponent_stamina < 100) {
        c.opponent_stamina = stored(double(c.opponent_stamina) + 0.06);
    }
    game.check(203);
    c.work_counter = whole(double(random_draw(game)) * 100);
    game.check(205);
    uint32_t line = 206;
    for (const OpponentPunch& punch : kOpponentPunches) {
        if (c.work_counter == punch.draw && c.opponent_action == kGuard &&
            c.opponent_stamina > punch.stamina_above) {
            c.opponent_action = punch.action;
            game.check(line);
            c.opponent_action_timer = 100;
            game.check(line);
            c.opponent_stamina = stored(double(c.opponent_stamina) - punch.stamina_cost);
            game.check(line);
            clear(game);
            game.check(line);
            c.opponent_punches_round = stored(double(c.opponent_punches_round) + 1);
            game.check(line);
        }
        game.check(line);
        ++line;
    }
    if (c.opponent_action_timer > 0) {
        c.opponent_action_timer = stored(double(c.opponent_action_timer) - 1);
        game.check(209);
        if (c.opponent_action_timer == 0) {
            c.opponent_action = kGuard;
            game.check(209);
            clear(game);
            game.check(209);
        }
    }
    game.check(209);
    // The opponent blocks only against a running punch of the player.
    if (c.work_counter > 80 && is_punch(c.player_action) && c.opponent_action_timer == 0 &&
        c.opponent_stamina > 3) {
        c.opponent_action = kBlock;
        game.check(210);
        c.opponent_action_timer = 50;
        game.check(210);
        c.opponent_stamina = stored(double(c.opponent_stamina) - 4);
        game.check(210);
        clear(game);
        game.check(210);
        c.opponent_blocks_round = stored(double(c.opponent_blocks_round) + 1);
        game.check(210);
    }
    game.check(210);
}

// Statements 211-216: only the difficulties 1-6, exactly, do damage.
void land_player_punch(Game& game) {
    GameCells& c = game.cells;
    for (int level = 1; level <= 6; ++level) {
        const uint32_t line = 210 + level;
        if (c.player_action_timer == 1 && is_punch(c.player_action) &&
            c.opponent_action != kBlock && c.difficulty == level) {
            c.opponent_health = stored(double(c.opponent_health) - double(c.player_attack) / level);
            game.check(line);
            c.player_hits_round = stored(double(c.player_hits_round) + 1);
            game.check(line);
        }
        game.check(line);
    }
}

// Statements 217-222: the opponent's punch lands on draws above 50; its
// damage grows with the difficulty, fifty-fold at 6.
void land_opponent_punch(Game& game) {
    GameCells& c = game.cells;
    constexpr double kFactors[] = {1, 2, 3, 4, 5, 50};
    for (int level = 1; level <= 6; ++level) {
        const uint32_t line = 216 + level;
        if (c.opponent_action_timer == 1 && is_punch(c.opponent_action) && c.work_counter > 50 &&
            c.player_action != kBlock && c.difficulty == level) {
            c.player_health =
                stored(double(c.player_health) - double(c.opponent_attack) * kFactors[level - 1]);
            game.check(line);
            c.opponent_hits_round = stored(double(c.opponent_hits_round) + 1);
            game.check(line);
        }
        game.check(line);
    }
}

}  // namespace

void run_fight(Game& game) {
    GameCells& c = game.cells;
    c.player_stamina = 200;
    game.check(102);
    c.opponent_stamina = 200;
    game.check(102);
    game.pacer.begin(PaceLoop::kFightPass);
    // Until the end, the round breaks and the last key included.
    game.console.input_context.store(InputContext::kFight, std::memory_order_relaxed);
    for (;;) {
        fight_pass(game);
    }
}

void fight_pass(Game& game) {
    GameCells& c = game.cells;
    game.console.just_slept = game.pacer.pass(PaceLoop::kFightPass);
    game.check(103);
    draw_clock_panel(game);
    advance_round_clock(game);
    draw_fight_panel(game);
    draw_ring(game);
    c.key_text = read_key(game.console);
    game.check(196);
    // An arrow that cannot start an action now is dropped, not kept for later.
    start_player_action(game);
    count_down_player_action(game);
    if (c.player_stamina < 100) {
        c.player_stamina = stored(double(c.player_stamina) + 0.04);
    }
    game.check(202);
    run_opponent(game);
    land_player_punch(game);
    land_opponent_punch(game);
    c.player_health = whole(c.player_health);
    game.check(223);
    c.opponent_health = whole(c.opponent_health);
    game.check(223);
    // When both are down, the opponent's knockdown comes first.
    const bool opponent_is_down = c.opponent_health < 0;
    game.check(224);
    if (opponent_is_down) {
        opponent_down(game);
    }
    const bool player_is_down = c.player_health < 0;
    game.check(244);
    if (player_is_down) {
        player_down(game);
    }
}
