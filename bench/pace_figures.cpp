// Runs the real pacer against the monotonic clock and prints how long the
// game's paced loops take in real time, beside the time they should take:
// a 1:00 round of fight passes, one step of the referee's count and the busy
// wait before the final table. "--quick" runs a tenth of each and judges
// nothing, for CI on a shared machine.

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/steady_clock.h"
#include "game/cells.h"
#include "game/game_steps.h"
#include "game/real_pacer.h"
#include "host/headless.h"
#include "screen/print_list.h"

namespace {

double process_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

HeadlessDialogs answering_no() {
    HeadlessDialogs dialogs;
    dialogs.default_answer = false;
    return dialogs;
}

// The game on a console of its own, in the middle of round 1 of a fight that
// cannot end within the figures: a 9:59 round clock, and an opponent whose
// punches take no health, so that no count or round break cuts in.
struct PacedGame {
    explicit PacedGame(Pacer& pacer) : game{console, pacer, cells} {
        start_console(game);
        cells.difficulty = 1;
        cells.player_boxer = 1;
        cells.opponent_boxer = 2;
        cells.player_max_health = cells.player_health = 180;
        cells.player_max_stamina = 150;
        cells.player_attack = 40;
        cells.opponent_max_health = cells.opponent_health = 185;
        cells.opponent_max_stamina = 175;
        cells.opponent_attack = 0;
        cells.round_number = 1;
        cells.clock_minutes = 9;
        cells.clock_tens = 5;
        cells.clock_units = 9;
        cells.clock_ticks = 100;
        cells.player_stamina = cells.opponent_stamina = 200;
    }

    SteadyClock clock;
    // Message boxes never come up here; a question is answered No.
    HeadlessDialogs dialogs = answering_no();
    Console console{clock, dialogs};
    GameCells cells;
    Game game;
};

struct Figure {
    const char* name;
    int64_t turns;
    PaceLoop loop;
    double allowed_percent;
    // Runs the loop for the given number of passes or turns, paced.
    std::function<void(int64_t)> run;
};

struct Result {
    double goal_seconds;
    double measured_seconds;
    double cpu_percent;
};

Result measure(const Figure& figure, int64_t turns) {
    PacePeriod period = pace_period(figure.loop);
    double goal = static_cast<double>(turns) * static_cast<double>(period.numerator_ns) /
                  static_cast<double>(period.denominator) * 1e-9;
    double cpu_start = process_cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    figure.run(turns);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    double cpu = process_cpu_seconds() - cpu_start;
    return {goal, elapsed.count(), 100.0 * cpu / elapsed.count()};
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else {
            std::fprintf(stderr, "usage: %s [--quick]\n", argv[0]);
            return 2;
        }
    }

    RealPacer pacer;
    PacedGame paced(pacer);
    Game& game = paced.game;
    const std::vector<Figure> figures = {
        {"fight passes (1:00 round)", 6161, PaceLoop::kFightPass, 1.0,
         [&](int64_t turns) {
             pacer.begin(PaceLoop::kFightPass);
             for (int64_t k = 0; k < turns; ++k) {
                 fight_pass(game);
             }
         }},
        // The turn of the referee's count: the number printed again, the
        // step counted.
        {"count step", 3001, PaceLoop::kCountTurn, 2.0,
         [&](int64_t turns) {
             pacer.begin(PaceLoop::kCountTurn);
             for (int64_t k = 0; k < turns; ++k) {
                 pacer.pass(PaceLoop::kCountTurn);
                 locate_at(game, 13, 40);
                 print(game.screen(), {paced.cells.count_value});
                 paced.cells.count_ticks = stored(double(paced.cells.count_ticks) + 1);
             }
         }},
        {"busy wait before the table", 50001, PaceLoop::kBusyWait, 3.0,
         [&](int64_t turns) {
             paced.cells.work_counter = 0;
             busy_wait(game, static_cast<float>(turns - 1), 310);
         }},
    };

    std::vector<Result> results;
    for (const Figure& figure : figures) {
        int64_t turns = quick ? figure.turns / 10 : figure.turns;
        std::fprintf(stderr, "running %lld turns of %s...\n", static_cast<long long>(turns),
                     figure.name);
        results.push_back(measure(figure, turns));
    }

    std::printf("%-28s %7s %10s %10s %8s %8s %6s  %s\n", "loop", "turns", "goal s", "real s",
                "off %", "allowed", "cpu %", "result");
    bool all_within = true;
    for (size_t i = 0; i < figures.size(); ++i) {
        const Figure& figure = figures[i];
        const Result& result = results[i];
        double off = 100.0 * (result.measured_seconds - result.goal_seconds) / result.goal_seconds;
        bool within = std::fabs(off) <= figure.allowed_percent;
        all_within = all_within && within;
        const char* verdict = quick ? "not judged (quick)" : within ? "within" : "OUTSIDE";
        std::printf("%-28s %7lld %10.4f %10.4f %+8.3f %7.1f%% %6.1f  %s\n", figure.name,
                    static_cast<long long>(quick ? figure.turns / 10 : figure.turns),
                    result.goal_seconds, result.measured_seconds, off, figure.allowed_percent,
                    result.cpu_percent, verdict);
    }
    return quick || all_within ? 0 : 1;
}
