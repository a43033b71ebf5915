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

#include "game/real_pacer.h"
#include "screen/page.h"

namespace {

double process_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A stand-in for one fight pass's drawing on a mode-12 page: the panel text
// cells, the eight bars, the gloves and the face, drawn into the page as the
// fight does on every pass.
class FightDrawing {
  public:
    FightDrawing() { make_mode_page(12, 80, 30, page_); }

    void pass() {
        ++passes_;
        for (int column = 35; column < 45; ++column) {
            text_cell(3, column, 15);
        }
        for (int column = 36; column < 43; ++column) {
            text_cell(1, column, 15);
            text_cell(2, column, 15);
            text_cell(5, column, 15);
        }
        for (int column = 5; column < 70; ++column) {
            text_cell(4, column, 15);
        }
        box(10, 10, 112, 20, 2, false);
        box(10, 25, 110, 35, 2, false);
        box(11, 11, 111, 19, 1, true);
        box(11, 26, 11 + static_cast<int>(passes_ % 200), 34, 1, true);
        box(410, 10, 512, 20, 3, false);
        box(410, 25, 510, 35, 3, false);
        box(411, 11, 511, 19, 4, true);
        box(411, 26, 511, 34, 4, true);
        circle(400, 400, 50, 4);
        circle(240, 400, 50, 4);
        circle(400, 280, 40, 12);
        circle(240, 280, 40, 12);
        circle(320, 200, 100, 14);
        box(300, 230, 340, 230, 14, true);
        page_.put(310, 158, 8);
        page_.put(330, 158, 8);
        circle(310, 158, 5, 14);
        circle(330, 158, 5, 14);
    }

    // One turn of the referee's count: its number printed again.
    void count_turn() {
        text_cell(14, 40, 15);
        text_cell(14, 41, 15);
    }

  private:
    void text_cell(int row, int column, uint32_t colour) {
        int x0 = (column - 1) * 8;
        int y0 = (row - 1) * 16;
        for (int y = y0; y < y0 + 16; ++y) {
            for (int x = x0; x < x0 + 8; ++x) {
                page_.put(x, y, ((x ^ y) & 1) != 0 ? colour : 0);
            }
        }
    }
    void box(int x1, int y1, int x2, int y2, uint32_t colour, bool filled) {
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) {
                if (filled || y == y1 || y == y2 || x == x1 || x == x2) {
                    plot(x, y, colour);
                }
            }
        }
    }
    void circle(int cx, int cy, int radius, uint32_t colour) {
        int steps = 8 * radius;
        for (int i = 0; i < steps; ++i) {
            double angle = 2.0 * M_PI * i / steps;
            plot(cx + static_cast<int>(std::lround(radius * std::cos(angle))),
                 cy - static_cast<int>(std::lround(radius * std::sin(angle) * 5.0 / 6.0)), colour);
        }
    }
    void plot(int x, int y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < page_.width && y < page_.height) {
            page_.put(x, y, colour);
        }
    }

    ScreenPage page_;
    int64_t passes_ = 0;
};

struct Figure {
    const char* name;
    PaceLoop loop;
    int64_t turns;
    double allowed_percent;
    std::function<void()> work;
};

struct Result {
    double goal_seconds;
    double measured_seconds;
    double cpu_percent;
};

Result run(RealPacer& pacer, const Figure& figure, int64_t turns) {
    PacePeriod period = pace_period(figure.loop);
    double goal = static_cast<double>(turns) * static_cast<double>(period.numerator_ns) /
                  static_cast<double>(period.denominator) * 1e-9;
    double cpu_start = process_cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    pacer.begin(figure.loop);
    for (int64_t k = 0; k < turns; ++k) {
        pacer.pass(figure.loop);
        figure.work();
    }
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

    FightDrawing drawing;
    int64_t busy_counter = 0;
    const std::vector<Figure> figures = {
        {"fight passes (1:00 round)", PaceLoop::kFightPass, 6161, 1.0, [&] { drawing.pass(); }},
        {"count step", PaceLoop::kCountTurn, 3001, 2.0, [&] { drawing.count_turn(); }},
        {"busy wait before the table", PaceLoop::kBusyWait, 50001, 3.0, [&] { ++busy_counter; }},
    };

    RealPacer pacer;
    std::vector<Result> results;
    for (const Figure& figure : figures) {
        int64_t turns = quick ? figure.turns / 10 : figure.turns;
        std::fprintf(stderr, "running %lld turns of %s...\n", static_cast<long long>(turns),
                     figure.name);
        results.push_back(run(pacer, figure, turns));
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
    if (busy_counter == 0) {
        return 1;
    }
    return quick || all_within ? 0 : 1;
}
