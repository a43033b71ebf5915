// Whole games from the difficulty screen to "Press any key to continue",
// with scripted players and fixed generator seeds (the clock's start).
#include <array>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/roster.h"
#include "screen/number_format.h"
#include "support/headless_game.h"

namespace {

// How the scripted player fights: at every pass in guard with no key waiting.
enum class Style { kIdle, kPuncher, kBlocker };

struct RoundCounters {
    std::array<float, 6> values{};  // player punches, blocks, hits; opponent's the same
    bool operator==(const RoundCounters&) const = default;
};

RoundCounters round_counters(const GameCells& c) {
    return {{c.player_punches_round, c.player_blocks_round, c.player_hits_round,
             c.opponent_punches_round, c.opponent_blocks_round, c.opponent_hits_round}};
}

RoundCounters totals(const GameCells& c) {
    return {{c.player_punches_total, c.player_blocks_total, c.player_hits_total,
             c.opponent_punches_total, c.opponent_blocks_total, c.opponent_hits_total}};
}

struct PlayedGame {
    explicit PlayedGame(uint32_t start) : headless(36000000 + start * 1000) {}

    // Plays a whole game; the round counters are logged at the start of every
    // pass, so the last entry of a round is what its break adds.
    bool play(const std::string& difficulty, int entry, Style style) {
        headless.type_line(difficulty);
        for (int k = 1; k < entry; ++k) {
            headless.queue(kDownKey);
        }
        headless.queue(kEnterKeyPress);
        if (entry == kCreatedBoxer) {
            headless.type_line("ME");
            headless.type("0");
        }
        headless.pacer.on_pass = [this, style](PaceLoop loop) {
            if (loop != PaceLoop::kFightPass) {
                return;
            }
            GameCells& c = headless.cells;
            rounds[int(c.round_number)] = round_counters(c);
            if (c.player_health != c.player_max_health ||
                c.opponent_health != c.opponent_max_health) {
                health_changed = true;
            }
            if (c.player_action == 0 && headless.console.keys.empty() && style != Style::kIdle) {
                headless.press(style == Style::kPuncher ? kRightKey : kDownKey);
            }
        };
        return headless.run();
    }

    GameCells& cells() { return headless.cells; }
    const std::vector<std::string>& final_table() { return headless.wait_screens.back(); }
    const std::vector<std::string>& winner_screen() {
        return headless.wait_screens[headless.wait_screens.size() - 2];
    }

    // The sum of the logged counters of rounds first..last.
    RoundCounters sum_of_rounds(int first, int last) {
        RoundCounters sum;
        for (int round = first; round <= last; ++round) {
            for (size_t k = 0; k < sum.values.size(); ++k) {
                sum.values[k] += rounds[round].values[k];
            }
        }
        return sum;
    }

    HeadlessGame headless;
    std::map<int, RoundCounters> rounds;
    bool health_changed = false;
};

// A number item as the table shows it, its trailing blank trimmed away.
std::string number_text(float value) {
    return number_to_text(value);
}

// The final table: names on row 1, labels and both columns of figures.
void expect_final_table(PlayedGame& game) {
    const GameCells& c = game.cells();
    const auto& rows = game.final_table();
    EXPECT_EQ(text_at(rows, 1, 20, 30), boxer_name(c.player_boxer, c.created_name));
    EXPECT_EQ(text_at(rows, 1, 50), boxer_name(c.opponent_boxer, ""));
    const char* labels[] = {"PUNCHES-", "BLOCKS -", "HITS   -", "ATT %  -", "TOT SCR-"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(text_at(rows, 2 + k, 1, 24), labels[k]);
    }
    struct Column {
        int column;
        float punches, blocks, hits;
    };
    for (const Column side :
         {Column{25, c.player_punches_total, c.player_blocks_total, c.player_hits_total},
          Column{55, c.opponent_punches_total, c.opponent_blocks_total, c.opponent_hits_total}}) {
        SCOPED_TRACE(side.column);
        const int width = side.column == 25 ? 30 : 26;
        const float rate = stored(std::floor(double(side.hits) / double(side.punches) * 100));
        const float score = stored(double(side.punches) * 2 + side.blocks + double(side.hits) * 3);
        EXPECT_EQ(text_at(rows, 2, side.column, width), number_text(side.punches));
        EXPECT_EQ(text_at(rows, 3, side.column, width), number_text(side.blocks));
        EXPECT_EQ(text_at(rows, 4, side.column, width), number_text(side.hits));
        EXPECT_EQ(text_at(rows, 5, side.column, width), number_text(rate));
        EXPECT_EQ(text_at(rows, 6, side.column, width), number_text(score));
    }
    EXPECT_EQ(text_at(rows, 30, 1), "Press any key to continue");
}

void expect_winner_screen(PlayedGame& game, const std::string& name, const std::string& method) {
    const auto& rows = game.winner_screen();
    EXPECT_EQ(text_at(rows, 1, 1), "AND THE WINNER IS........");
    EXPECT_EQ(text_at(rows, 2, 1), name);
    EXPECT_EQ(text_at(rows, 3, 1), method);
    EXPECT_EQ(text_at(rows, 4, 1), "");
}

int flags_set(const GameCells& c) {
    return int(c.player_won_by_ko + c.player_won_by_tko + c.player_won_on_points +
               c.opponent_won_by_ko + c.opponent_won_by_tko + c.opponent_won_on_points);
}

// Nine 1:00 rounds at a difficulty that does no damage; the player blocks
// all the time and wins on the totals of rounds 1-8.
TEST(WholeGame, PointsDecisionAfterNineRoundsAtDifficulty7) {
    PlayedGame game(0);
    ASSERT_TRUE(game.play("7", 2, Style::kBlocker));
    GameCells& c = game.cells();
    EXPECT_EQ(c.round_number, 10);
    EXPECT_EQ(game.headless.pacer.passes(PaceLoop::kFightPass), 9u * 6161);
    EXPECT_FALSE(game.health_changed);
    EXPECT_EQ(c.player_hits_total + c.opponent_hits_total, 0);
    // Round 9 was played but never added.
    EXPECT_GT(game.rounds[9].values[1], 0);
    EXPECT_EQ(totals(c), game.sum_of_rounds(1, 8));
    EXPECT_EQ(c.player_won_on_points, 1);
    EXPECT_EQ(flags_set(c), 1);
    // Eight breaks of two key waits, the decision's wait, the winner's, the end.
    ASSERT_EQ(game.headless.wait_screens.size(), 8u * 2 + 3);
    const auto& decision = game.headless.wait_screens[16];
    EXPECT_EQ(text_at(decision, 1, 1), "CALCULATING SCORES........");
    EXPECT_EQ(text_at(decision, 2, 1), "YOU HAVE A HIGHER SCORE. YOU WIN!");
    expect_winner_screen(game, "TOLMIRE BRACKWELD", "BY HIGHEST SCORE!");
    expect_final_table(game);
}

// Difficulty 0 leaves the clock unset: every pass ends a round.
TEST(WholeGame, OpponentWinsOnPointsAtDifficulty0) {
    PlayedGame game(2);
    ASSERT_TRUE(game.play("0", 1, Style::kIdle));
    GameCells& c = game.cells();
    EXPECT_EQ(c.round_number, 10);
    EXPECT_EQ(game.headless.pacer.passes(PaceLoop::kFightPass), 9u);
    EXPECT_FALSE(game.health_changed);
    EXPECT_EQ(c.opponent_won_on_points, 1);
    EXPECT_EQ(flags_set(c), 1);
    EXPECT_EQ(totals(c), game.sum_of_rounds(1, 8));
    const auto& decision = game.headless.wait_screens[16];
    EXPECT_EQ(text_at(decision, 2, 1), "YOUR OPPONENT HAS A HIGHER SCORE. YOU LOSE!");
    expect_winner_screen(game, boxer_name(c.opponent_boxer, ""), "BY HIGHEST SCORE!");
    expect_final_table(game);
}

// Equal totals: no message, no wait after the calculation, the player named
// with no method line.
TEST(WholeGame, TieGoesToThePlayerWithoutAMethodLine) {
    PlayedGame game(0);
    GameCells& c = game.cells();
    ASSERT_TRUE(game.play("0", 1, Style::kIdle));
    EXPECT_EQ(c.round_number, 10);
    EXPECT_EQ(totals(c), RoundCounters{});
    EXPECT_EQ(flags_set(c), 0);
    // Eight breaks, the winner's wait and the end: no wait for the decision.
    ASSERT_EQ(game.headless.wait_screens.size(), 8u * 2 + 2);
    expect_winner_screen(game, "JORN VASKE", "");
    expect_final_table(game);
}

// Every loop tells the pacer when it begins and before each pass or turn.
TEST(WholeGame, ThePacerSeesEveryLoop) {
    PlayedGame game(0);
    ASSERT_TRUE(game.play("0", 1, Style::kIdle));
    const CountingPacer& pacer = game.headless.pacer;
    EXPECT_EQ(pacer.begins(PaceLoop::kMenuPass), 1u);
    EXPECT_EQ(pacer.passes(PaceLoop::kMenuPass), 1u);
    // The first pass, then a new start after each of the eight breaks.
    EXPECT_EQ(pacer.begins(PaceLoop::kFightPass), 1u + 8);
    EXPECT_EQ(pacer.passes(PaceLoop::kFightPass), 9u);
    // Eight banners, the winner's name and the table, each from 0.
    EXPECT_EQ(pacer.begins(PaceLoop::kBusyWait), 8u + 2);
    EXPECT_EQ(pacer.passes(PaceLoop::kBusyWait), 8u * 50001 + 100001 + 50001);
    EXPECT_EQ(pacer.begins(PaceLoop::kCountTurn), 0u);
}

TEST(WholeGame, Round9NeverReachesTheTotals) {
    PlayedGame game(0);
    GameCells& c = game.cells();
    ASSERT_TRUE([&] {
        game.headless.type_line("0");
        game.headless.queue(kEnterKeyPress);
        game.headless.pacer.on_pass = [&](PaceLoop loop) {
            // Round 9 is the rest of pass 8, after its break; pass 9 ends
            // the fight in its break. A block there.
            if (loop == PaceLoop::kFightPass && game.headless.pacer.passes(loop) == 7) {
                game.headless.press(kDownKey);
            }
        };
        return game.headless.run();
    }());
    EXPECT_EQ(c.player_blocks_round, 1);
    EXPECT_EQ(c.player_blocks_total, 0);
    EXPECT_EQ(totals(c), RoundCounters{});
    expect_winner_screen(game, "JORN VASKE", "");
    expect_final_table(game);
}

// A created boxer has no stamina maximum: the first break leaves 0.
TEST(WholeGame, CreatedBoxerHasZeroStaminaAfterTheFirstBreak) {
    PlayedGame game(0);
    std::vector<float> stamina_at_banners;
    game.headless.pacer.on_pass = [&](PaceLoop loop) {
        if (loop == PaceLoop::kBusyWait && game.headless.pacer.passes_since_begin(loop) == 0) {
            stamina_at_banners.push_back(game.cells().player_stamina);
        }
    };
    game.headless.type_line("0");
    for (int k = 1; k < kCreatedBoxer; ++k) {
        game.headless.queue(kDownKey);
    }
    game.headless.queue(kEnterKeyPress);
    game.headless.type_line("ME");
    game.headless.type("0");
    ASSERT_TRUE(game.headless.run());
    GameCells& c = game.cells();
    EXPECT_EQ(c.player_max_stamina, 0);
    EXPECT_EQ(c.player_max_health, 0);
    // Eight round banners, then the two waits of the winner and the table.
    ASSERT_EQ(stamina_at_banners.size(), 8u + 2);
    EXPECT_EQ(stamina_at_banners[0], 0);  // 200 doubled, capped at 0
    // Every later break doubles the 0.04 of one pass and caps it at 0 again.
    for (int k = 1; k < 8; ++k) {
        EXPECT_EQ(stamina_at_banners[k], 0) << k;
    }
    // The ninth round ends before any recovery.
    EXPECT_EQ(stamina_at_banners[8], stored(0.04));
    EXPECT_EQ(c.player_health, 0);
    expect_final_table(game);
}

// A knockout in round 3: the table holds rounds 1 and 2 only.
TEST(WholeGame, KnockoutInRound3ShowsRounds1And2) {
    PlayedGame game(11);
    ASSERT_TRUE(game.play("4", 1, Style::kPuncher));
    GameCells& c = game.cells();
    EXPECT_EQ(c.round_number, 3);
    EXPECT_EQ(c.opponent_won_by_ko, 1);
    EXPECT_EQ(flags_set(c), 1);
    EXPECT_EQ(totals(c), game.sum_of_rounds(1, 2));
    EXPECT_GT(c.player_punches_round, 0);
    expect_winner_screen(game, boxer_name(c.opponent_boxer, ""), "BY A KNOCKOUT! (KO)");
    expect_final_table(game);
}

struct KnockoutCase {
    const char* name;
    uint32_t start;
    const char* difficulty;
    Style style;
    bool player_wins;
    bool by_ko;  // else by technical knockout
};

class Knockouts : public ::testing::TestWithParam<KnockoutCase> {};

// Each ends in round 1, so the table shows the round-1 counts copied into
// the totals.
TEST_P(Knockouts, WinnerScreenAndTheRound1Table) {
    const KnockoutCase test = GetParam();
    PlayedGame game(test.start);
    ASSERT_TRUE(game.play(test.difficulty, 1, test.style));
    GameCells& c = game.cells();
    EXPECT_EQ(flags_set(c), 1);
    EXPECT_EQ(c.round_number, 1);
    EXPECT_EQ(totals(c), round_counters(c));
    EXPECT_GT(c.player_punches_total + c.opponent_punches_total, 0);
    const std::string method = test.by_ko ? "BY A KNOCKOUT! (KO)" : "BY A TECHNICAL KNOCKOUT (TKO)";
    if (test.player_wins) {
        EXPECT_EQ(test.by_ko ? c.player_won_by_ko : c.player_won_by_tko, 1);
        expect_winner_screen(game, "JORN VASKE", method);
        if (!test.by_ko) {
            EXPECT_EQ(c.opponent_knockdowns, 3);
        }
    } else {
        EXPECT_EQ(test.by_ko ? c.opponent_won_by_ko : c.opponent_won_by_tko, 1);
        expect_winner_screen(game, boxer_name(c.opponent_boxer, ""), method);
        if (!test.by_ko) {
            EXPECT_EQ(c.player_knockdowns, 3);
        }
    }
    expect_final_table(game);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Knockouts,
    ::testing::Values(KnockoutCase{"PlayerByTko", 0, "1", Style::kPuncher, true, false},
                      KnockoutCase{"PlayerByKo", 4, "1", Style::kPuncher, true, true},
                      KnockoutCase{"OpponentByTko", 0, "6", Style::kIdle, false, false},
                      KnockoutCase{"OpponentByKo", 3, "6", Style::kIdle, false, true}),
    [](const ::testing::TestParamInfo<KnockoutCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
