// An error raised while a statement runs is reported with that statement's
// number once the statement is over.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "input/random.h"
#include "support/fight_fixture.h"
#include "support/headless_game.h"

namespace {

struct LineCase {
    const char* name;
    const char* difficulty;
    // Raise the error at the first clock delay for which this holds.
    std::function<bool(HeadlessGame&)> when;
    uint32_t line;
};

class StatementLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(StatementLines, ErrorDialogNamesTheStatement) {
    const LineCase& test = GetParam();
    HeadlessGame game;
    game.type_line(test.difficulty);
    game.queue(kDownKey);
    game.queue(kEnterKeyPress);
    bool raised = false;
    game.on_delay = [&] {
        if (!raised && test.when(game)) {
            raised = true;
            game.console.errors.raise(kIllegalFunctionCall);
        }
    };
    EXPECT_TRUE(game.run());  // Yes in the dialog: the game goes on to its end
    ASSERT_TRUE(raised);
    ASSERT_EQ(game.dialogs.asked.size(), 1u);
    EXPECT_EQ(game.dialogs.asked[0].caption, "Unhandled Error #5");
    EXPECT_EQ(game.dialogs.asked[0].text,
              "Line:" + std::to_string(test.line) + "\nIllegal function call\nContinue?");
}

bool in_menu_pass(HeadlessGame& game, uint64_t pass) {
    return game.cells.player_boxer == 0 && game.pacer.passes(PaceLoop::kMenuPass) == pass;
}

INSTANTIATE_TEST_SUITE_P(
    Script, StatementLines,
    ::testing::Values(
        LineCase{"MenuKey", "0", [](HeadlessGame& g) { return in_menu_pass(g, 1); }, 29},
        LineCase{"MainEventWait", "0", [](HeadlessGame& g) { return g.cells.round_number == 1; },
                 99},
        LineCase{"FightKey", "5",
                 [](HeadlessGame& g) { return g.pacer.passes(PaceLoop::kFightPass) == 3; }, 196},
        LineCase{"BreakKeyWait", "0", [](HeadlessGame& g) { return g.cells.round_number == 2; },
                 156},
        LineCase{"DecisionWait", "0", [](HeadlessGame& g) { return g.cells.round_number == 10; },
                 271}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// The creation screen polls the keyboard in statement 67.
TEST(StatementLines, CreationKey) {
    HeadlessGame game;
    game.type_line("0");
    game.queue(kUpKey);
    game.queue(kEnterKeyPress);
    game.type_line("ME");
    game.type("110");
    bool raised = false;
    game.on_delay = [&] {
        if (!raised && game.cells.points_left == 199) {
            raised = true;
            game.console.errors.raise(kIllegalFunctionCall);
        }
    };
    EXPECT_TRUE(game.run());
    ASSERT_EQ(game.dialogs.asked.size(), 1u);
    EXPECT_EQ(game.dialogs.asked[0].text, "Line:67\nIllegal function call\nContinue?");
}

// No in the dialog ends the program without "Press any key to continue".
TEST(StatementLines, NoEndsTheRun) {
    HeadlessGame game;
    game.type_line("0");
    game.queue(kEnterKeyPress);
    game.dialogs.answers.push_back(false);
    bool raised = false;
    game.on_delay = [&] {
        if (!raised && game.cells.round_number == 1) {
            raised = true;
            game.console.errors.raise(kIllegalFunctionCall);
        }
    };
    EXPECT_FALSE(game.run());
    EXPECT_EQ(game.console.flags.exit_requested.load(), 1);
    EXPECT_EQ(game.pacer.passes(PaceLoop::kFightPass), 0u);
    EXPECT_NE(text_at(game.rows(), 30, 1), "Press any key to continue");
}

}  // namespace

namespace {

// An error raised just before a pass or turn of a loop is reported at the
// statement that starts the loop.
struct LoopTopCase {
    const char* name;
    uint32_t clock_start_ms;  // fixes the generator's seed, and so the winner
    bool created_boxer;       // else JORN VASKE
    std::function<bool(HeadlessGame&, PaceLoop)> when;
    uint32_t line;
};

class LoopTops : public ::testing::TestWithParam<LoopTopCase> {};

TEST_P(LoopTops, ErrorDialogNamesTheLoopTop) {
    const LoopTopCase& test = GetParam();
    HeadlessGame game(test.clock_start_ms);
    game.type_line("0");  // every pass ends a round: nine passes to the decision
    if (test.created_boxer) {
        game.queue(kUpKey);
        game.queue(kEnterKeyPress);
        game.type_line("ME");
        game.type("0");
    } else {
        game.queue(kEnterKeyPress);
    }
    bool raised = false;
    game.pacer.on_pass = [&](PaceLoop loop) {
        if (!raised && test.when(game, loop)) {
            raised = true;
            game.console.errors.raise(kIllegalFunctionCall);
        }
    };
    EXPECT_TRUE(game.run());
    ASSERT_TRUE(raised);
    ASSERT_EQ(game.dialogs.asked.size(), 1u);
    EXPECT_EQ(game.dialogs.asked[0].text,
              "Line:" + std::to_string(test.line) + "\nIllegal function call\nContinue?");
}

// The n-th busy wait of the run (1-based) at its first turn.
bool busy_wait_starts(HeadlessGame& game, PaceLoop loop, uint64_t n) {
    return loop == PaceLoop::kBusyWait && game.pacer.begins(loop) == n &&
           game.pacer.passes_since_begin(loop) == 0;
}

// With a clock start of 10:00:00 the idle player ties on points and wins;
// from 10:00:02 the opponent wins on points.
constexpr uint32_t kPlayerWinsOnTie = 36000000;
constexpr uint32_t kOpponentWins = 36002000;

INSTANTIATE_TEST_SUITE_P(
    Script, LoopTops,
    ::testing::Values(
        LoopTopCase{"MenuPass", kPlayerWinsOnTie, false,
                    [](HeadlessGame&, PaceLoop loop) { return loop == PaceLoop::kMenuPass; }, 13},
        LoopTopCase{"CreationPass", kPlayerWinsOnTie, true,
                    [](HeadlessGame& g, PaceLoop loop) {
                        return loop == PaceLoop::kMenuPass && g.cells.player_boxer == 6;
                    },
                    58},
        LoopTopCase{"FightPass", kPlayerWinsOnTie, false,
                    [](HeadlessGame&, PaceLoop loop) { return loop == PaceLoop::kFightPass; }, 103},
        LoopTopCase{"RoundBanner", kPlayerWinsOnTie, false,
                    [](HeadlessGame& g, PaceLoop loop) { return busy_wait_starts(g, loop, 1); },
                    159},
        LoopTopCase{"PlayerWinnerName", kPlayerWinsOnTie, false,
                    [](HeadlessGame& g, PaceLoop loop) { return busy_wait_starts(g, loop, 9); },
                    278},
        LoopTopCase{"OpponentWinnerName", kOpponentWins, false,
                    [](HeadlessGame& g, PaceLoop loop) { return busy_wait_starts(g, loop, 9); },
                    294},
        LoopTopCase{"BeforeTheTable", kPlayerWinsOnTie, false,
                    [](HeadlessGame& g, PaceLoop loop) { return busy_wait_starts(g, loop, 10); },
                    309}),
    [](const ::testing::TestParamInfo<LoopTopCase>& info) { return std::string(info.param.name); });

// The knockdown counts and the pause after a boxer rises.
struct CountCase {
    const char* name;
    bool player_down;  // else the opponent
    bool in_pause;     // else at the first turn of the count
    uint32_t line;
};

class CountLines : public FightFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountLines, ErrorDialogNamesTheStatement) {
    const CountCase& test = GetParam();
    (test.player_down ? cells.player_health : cells.opponent_health) = -1;
    // The pass's draw starts nothing; the downed boxer rises at 1.
    headless.console.generator_state = generator_state_where([](Console& console) {
        return std::floor(double(random_single(console, 0, false)) * 100) == 60 &&
               std::floor(double(random_single(console, 0, false)) * 10) == 0;
    });
    bool raised = false;
    const auto raise = [&] {
        if (!raised) {
            raised = true;
            headless.console.errors.raise(kIllegalFunctionCall);
        }
    };
    if (test.in_pause) {
        // The count itself never waits on the clock; read_key's yield in the
        // pass comes before it.
        headless.on_delay = [&] {
            if (cells.count_value == 1) {
                raise();
            }
        };
    } else {
        headless.pacer.on_pass = [&](PaceLoop loop) {
            if (loop == PaceLoop::kCountTurn) {
                raise();
            }
        };
    }
    pass();
    ASSERT_TRUE(raised);
    EXPECT_EQ(cells.count_value, 1);
    ASSERT_EQ(headless.dialogs.asked.size(), 1u);
    EXPECT_EQ(headless.dialogs.asked[0].text,
              "Line:" + std::to_string(test.line) + "\nIllegal function call\nContinue?");
}

INSTANTIATE_TEST_SUITE_P(Knockdowns, CountLines,
                         ::testing::Values(CountCase{"OpponentCount", false, false, 235},
                                           CountCase{"OpponentPause", false, true, 242},
                                           CountCase{"PlayerCount", true, false, 258},
                                           CountCase{"PlayerPause", true, true, 265}),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
