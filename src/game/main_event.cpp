// The main event: the opponent chosen, both boxers loaded and introduced.
#include "game/game_steps.h"
#include "game/roster.h"

namespace {

// Statements 41-45: the opponent's row of the roster, one statement per boxer.
void load_opponent(Game& game, int number, uint32_t line) {
    GameCells& c = game.cells;
    const RosterBoxer& boxer = roster_boxer(number);
    if (c.opponent_boxer == number) {
        c.opponent_max_health = boxer.health;
        game.check(line);
        c.opponent_attack = boxer.attack_as_opponent;
        game.check(line);
        c.opponent_super = boxer.super;
        game.check(line);
        c.opponent_max_stamina = boxer.stamina;
        game.check(line);
    }
    game.check(line);
}

// Statements 46-50: the player's row; a created boxer matches none of them.
void load_player(Game& game, int number, uint32_t line) {
    GameCells& c = game.cells;
    const RosterBoxer& boxer = roster_boxer(number);
    if (c.player_boxer == number) {
        c.player_max_health = boxer.health;
        game.check(line);
        c.player_attack = boxer.attack_as_player;
        game.check(line);
        c.player_super = boxer.super;
        game.check(line);
        c.player_max_stamina = boxer.stamina;
        game.check(line);
    }
    game.check(line);
}

}  // namespace

void choose_opponent(Game& game) {
    GameCells& c = game.cells;
    clear(game);
    game.check(37);
    // Drawn again while it hits the player's own boxer; a created boxer (6)
    // is never hit, so its first draw stands.
    do {
        game.check(38);
        c.opponent_boxer = stored(double(whole(double(random_draw(game)) * 5)) + 1);
        game.check(39);
        game.check(40);
    } while (c.opponent_boxer == c.player_boxer);
    for (int number = 1; number <= kRosterSize; ++number) {
        load_opponent(game, number, 40 + number);
    }
    for (int number = 1; number <= kRosterSize; ++number) {
        load_player(game, number, 45 + number);
    }
    c.player_won_on_points = 0;
    game.check(51);
    c.opponent_won_on_points = 0;
    game.check(51);
}

void introduce_main_event(Game& game) {
    GameCells& c = game.cells;
    game.check(76);
    set_foreground(game, 15);
    game.check(77);
    clear(game);
    game.check(78);
    print(game.screen(), {"AND THE MAIN EVENT....."});
    game.check(79);
    print_player_name(game, 80);
    print(game.screen(), {"VS."});
    game.check(86);
    print_opponent_name(game, 87);
    c.round_number = 1;
    game.check(92);
    print(game.screen(), {"ROUND 1.......FIGHT!"});
    game.check(93);
    set_round_clock(game.console, c, 94);
    // Three seconds, or less when a key goes down; the key stays in the
    // KeyBuffer for the first fight pass.
    wait_seconds(game, 3);
    game.check(99);
    clear(game);
    game.check(100);
    c.player_health = c.player_max_health;
    game.check(101);
    c.opponent_health = c.opponent_max_health;
    game.check(101);
}
