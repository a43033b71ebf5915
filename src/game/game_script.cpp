// The game script from its first statement to its last.
#include "game/game_script.h"

#include "game/game_steps.h"

void run_game(Console& console, Pacer& pacer) {
    GameCells cells;
    run_game(console, pacer, cells);
}

void run_game(Console& console, Pacer& pacer, GameCells& cells) {
    Game game{console, pacer, cells};
    start_console(game);
    choose_difficulty(game);
    choose_boxer(game);
    choose_opponent(game);
    introduce_main_event(game);
    run_fight(game);
}
