#include <benchmark/benchmark.h>

#include "console/steady_clock.h"
#include "game/game_steps.h"
#include "game/roster.h"

namespace {

class NoDialogs : public Dialogs {
  public:
    bool ask_yes_no(const std::string&, const std::string&) override { return true; }
    void show_message(const std::string&, const std::string&) override {}
};

// One unpaced fight pass with the full drawing and no key: JORN VASKE
// against TOLMIRE BRACKWELD at a difficulty that does no damage, the round
// clock held in its first second so that no round break runs.
void BM_FightPass(benchmark::State& state) {
    SteadyClock clock;
    NoDialogs dialogs;
    Console console(clock, dialogs);
    console.screen.set_screen_mode(12, 0, 0, 0, 1);
    NoWaitPacer pacer;
    GameCells cells;
    cells.difficulty = 7;
    cells.player_boxer = 1;
    cells.opponent_boxer = 2;
    cells.player_max_health = cells.player_health = roster_boxer(1).health;
    cells.player_attack = roster_boxer(1).attack_as_player;
    cells.player_max_stamina = roster_boxer(1).stamina;
    cells.opponent_max_health = cells.opponent_health = roster_boxer(2).health;
    cells.opponent_attack = roster_boxer(2).attack_as_opponent;
    cells.opponent_max_stamina = roster_boxer(2).stamina;
    cells.player_stamina = cells.opponent_stamina = 200;
    cells.round_number = 1;
    set_round_clock(console, cells, 94);
    Game game{console, pacer, cells};
    for (auto _ : state) {
        cells.clock_ticks = 100;
        fight_pass(game);
    }
    benchmark::DoNotOptimize(console.screen.active().pixels.data());
}
BENCHMARK(BM_FightPass);

}  // namespace
