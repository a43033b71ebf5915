// One fight pass with the full drawing and no key: unpaced and hot (pass
// after pass, each read_key yielding to the host, as it must when nothing
// slept), paced and hot (the pacer has slept, so read_key owes no yield), and
// as the real game runs it: after the pacer's real sleep of about 9.9 ms,
// with whatever the caches lost meanwhile. Beside them, the floor of
// a pass on this machine: only the bytes a pass writes, each once, in page
// order and with the fewest stores of up to eight bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "console/steady_clock.h"
#include "game/game_steps.h"
#include "game/real_pacer.h"
#include "game/roster.h"
#include "host/headless.h"

namespace {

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
    HeadlessDialogs dialogs;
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

// A pacer that has always just slept, for no time: the pass as the paced game
// runs it, where read_key owes the host no yield, but with the caches kept
// warm by the pass before.
class SleptPacer : public Pacer {
  public:
    void begin(PaceLoop) override {}
    bool pass(PaceLoop) override { return true; }
};

template <class HotPacer>
void hot_passes(benchmark::State& state) {
    HotPacer pacer;
    Fight fight(pacer);
    for (auto _ : state) {
        fight.pass();
    }
    benchmark::DoNotOptimize(fight.console.screen.active().pixels.data());
}
BENCHMARK(hot_passes<NoWaitPacer>)->Name("BM_FightPass");
BENCHMARK(hot_passes<SleptPacer>)->Name("BM_FightPassPacedHot");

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

// The runs of page bytes one steady pass writes: the page filled with a
// value no colour has, one pass drawn, and what changed kept. A pass that
// clears the page (an action changing) writes everything; such passes are
// skipped, a few hundred at most.
struct ByteRun {
    size_t offset, length;
};
std::vector<ByteRun> runs_one_pass_writes(Fight& fight) {
    constexpr uint8_t kUnwritten = 0xFF;
    std::vector<uint8_t>& pixels = fight.console.screen.active().pixels;
    for (int tries = 1;; ++tries) {
        std::memset(pixels.data(), kUnwritten, pixels.size());
        fight.pass();
        std::vector<ByteRun> runs;
        size_t written = 0;
        for (size_t at = 0; at < pixels.size();) {
            if (pixels[at] == kUnwritten) {
                ++at;
                continue;
            }
            size_t end = at;
            while (end < pixels.size() && pixels[end] != kUnwritten) {
                ++end;
            }
            runs.push_back({at, end - at});
            written += end - at;
            at = end;
        }
        if (written < pixels.size() / 2 || tries == 500) {
            return runs;
        }
    }
}

// The fewest stores of up to eight bytes that write exactly a run's bytes:
// eight at a time, the last ones overlapping, and a short run in two
// overlapping halves.
void write_run(uint8_t* at, size_t length, uint64_t every_byte) {
    auto store = [&](size_t offset, size_t size) { std::memcpy(at + offset, &every_byte, size); };
    if (length >= 8) {
        for (size_t done = 0; done + 8 < length; done += 8) {
            store(done, 8);
        }
        store(length - 8, 8);
    } else if (length >= 4) {
        store(0, 4);
        store(length - 4, 4);
    } else if (length >= 2) {
        store(0, 2);
        store(length - 2, 2);
    } else {
        store(0, 1);
    }
}

// The pass's writes alone, pass after pass or, like the real game, each
// after a sleep as long as the pacer's.
void BM_FightPassWritesOnly(benchmark::State& state, bool after_sleep) {
    NoWaitPacer pacer;
    Fight fight(pacer);
    for (int pass = 0; pass < 10; ++pass) {
        fight.pass();
    }
    const std::vector<ByteRun> runs = runs_one_pass_writes(fight);
    std::vector<uint8_t> page(fight.console.screen.active().pixels.size());
    size_t bytes = 0;
    for (const ByteRun& run : runs) {
        bytes += run.length;
    }
    uint8_t* const pixels = page.data();
    uint64_t colour = 0;
    for (auto _ : state) {
        if (after_sleep) {
            std::this_thread::sleep_for(std::chrono::microseconds(9900));
        }
        auto start = std::chrono::steady_clock::now();
        colour = (colour + 0x0101010101010101) & 0x0F0F0F0F0F0F0F0F;
        for (const ByteRun& run : runs) {
            write_run(pixels + run.offset, run.length, colour);
        }
        benchmark::ClobberMemory();
        auto took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    state.counters["runs"] = static_cast<double>(runs.size());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_FightPassWritesOnly, hot, false)
    ->Name("Floor/fight-pass/writes-only")
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_FightPassWritesOnly, after_sleep, true)
    ->Name("Floor/fight-pass-after-real-sleep/writes-only")
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
