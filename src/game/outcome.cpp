// The game's outcome as a recording keeps it: the winner, the method, the
// round and the final table.
#include "game/outcome.h"

#include <algorithm>

#include "console/code_page_437.h"
#include "game/roster.h"
#include "screen/page_text.h"

namespace {

constexpr int kTableRows = 6;
constexpr float kLastRound = 9;

std::string method(const GameCells& c) {
    if (c.player_won_by_ko == 1 || c.opponent_won_by_ko == 1) {
        return "knockout";
    }
    if (c.player_won_by_tko == 1 || c.opponent_won_by_tko == 1) {
        return "technical knockout";
    }
    if (c.player_won_on_points == 1 || c.opponent_won_on_points == 1) {
        return "points";
    }
    // Equal totals give the player the win with no method line.
    return "points, equal totals";
}

}  // namespace

std::vector<std::string> game_outcome(const GameCells& c, const ScreenPage& page) {
    const bool opponent_won =
        c.opponent_won_by_ko == 1 || c.opponent_won_by_tko == 1 || c.opponent_won_on_points == 1;
    const std::string winner = opponent_won ? boxer_name(c.opponent_boxer, c.created_name)
                                            : boxer_name(c.player_boxer, c.created_name);
    // round_number is 10 once the ninth round is over.
    const float round = std::min(c.round_number, kLastRound);
    std::vector<std::string> lines = {
        "winner " + utf8_from_code_page_437(winner),
        "method " + method(c),
        "round " + std::to_string(static_cast<int>(round)),
    };
    const std::vector<std::string> rows = page_text(page);
    for (int row = 0; row < kTableRows; ++row) {
        const std::string text = row < static_cast<int>(rows.size()) ? rows[row] : "";
        lines.push_back("table " + utf8_from_code_page_437(text));
    }
    return lines;
}
