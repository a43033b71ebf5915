// One unpaced fight pass with the full drawing and no key, hot (pass after
// pass) and as the real game runs it: after the pacer's real sleep of about
// 9.9 ms, with whatever the caches lost meanwhile.
#include <benchmark/benchmark.h>

#include <chrono>

#include "console/steady_clock.h"
#include "game/game_steps.h"
#include "game/real_pacer.h"
#include "game/roster.h"

namespace {

class NoDialogs : public Dialogs {
  public:
    bool ask_yes_no(const std::string&, const std::string&) override { return true; }
    void show_message(const std::string&, const std::string&) override {}
};

// The real pacer, noting when it lets each pass start: the time of a pass
// is taken from there, after its sleep.
class StartNotingPacer : public Pacer {
  public:
    void begin(PaceLoop loop) override { pacer_.begin(loop); }
    bool pass(PaceLoop loop) override {
        bool slept = pacer_.pass(loop);
        started = std::chrono::steady_clock::now();
        return slept;
    }
    std::chrono::steady_clock::time_point started;

  private:
    RealPacer pacer_;
};

// JORN VASKE against TOLMIRE BRACKWELD at a difficulty that does no damage,
// in round 1 with the round clock held in its first second, so that no
// round break runs.
struct Fight {
    SteadyClock clock;
    NoDialogs dialogs;
    Console console{clock, dialogs};
    GameCells cells;
    Game game;

    explicit Fight(Pacer& pacer) : game{console, pacer, cells} {
        console.screen.set_screen_mode(12, 0, 0, 0, 1);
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
    }
    void pass() {
        cells.clock_ticks = 100;
        fight_pass(game);
    }
};

void BM_FightPass(benchmark::State& state) {
    NoWaitPacer pacer;
    Fight fight(pacer);
    for (auto _ : state) {
        fight.pass();
    }
    benchmark::DoNotOptimize(fight.console.screen.active().pixels.data());
}
BENCHMARK(BM_FightPass);

void BM_FightPassAfterRealSleep(benchmark::State& state) {
    StartNotingPacer pacer;
    Fight fight(pacer);
    pacer.begin(PaceLoop::kFightPass);
    for (auto _ : state) {
        fight.pass();
        auto took = std::chrono::steady_clock::now() - pacer.started;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    benchmark::DoNotOptimize(fight.console.screen.active().pixels.data());
}
// A hundred passes of about 10 ms each: a second of real time.
BENCHMARK(BM_FightPassAfterRealSleep)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
