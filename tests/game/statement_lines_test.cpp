// An error raised while a statement runs is reported with that statement's
// number once the statement is over.
#include <functional>
#include <string>

#include <gtest/gtest.h>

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
