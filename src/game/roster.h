#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "game/cells.h"

// One of the five ready-made boxers. A roster boxer drawn as the opponent
// keeps its health, super and stamina but hits far more softly.
struct RosterBoxer {
    std::string_view menu_entry;
    std::string_view name;
    float health;
    float attack_as_player;
    float attack_as_opponent;
    float super;
    float stamina;
};

inline constexpr int kRosterSize = 5;
// The number of the boxer made on the creation screen (the player's only).
inline constexpr int kCreatedBoxer = 6;

inline constexpr std::array<RosterBoxer, kRosterSize> kRoster{{
    {"1)JORN VASKE", "JORN VASKE", 180, 40, 10, 35, 150},
    {"2)TOLMIRE BRACKWELD", "TOLMIRE BRACKWELD", 185, 34, 8, 28, 175},
    {"3)SALVONTE VOK", "SALVONTE VOK", 190, 36, 9, 30, 180},
    {"4)TORVECK KRUX", "TORVECK KRUX", 180, 34, 8, 34, 120},
    {"5)ZEMAR QUINTERRA", "ZEMAR QUINTERRA", 140, 30, 7, 29, 190},
}};

// Boxer number k (1-5) of the roster.
inline const RosterBoxer& roster_boxer(int number) {
    return kRoster[number - 1];
}

// Entry k (1-6) of the boxer menu: the five roster entries, then creation.
inline constexpr std::string_view menu_entry(int number) {
    return number == kCreatedBoxer ? std::string_view("6)CREATE") : kRoster[number - 1].menu_entry;
}

// The difficulty screen's lines, for difficulties 1-6.
inline constexpr std::array<std::string_view, 6> kDifficultyLines{
    "1) I WANT MY MOMMY!        EASY",       "2) BE FAIR!                NORMAL",
    "3) GOLDEN GLOVES           HARD",       "4) PSYCO                   EXPERT",
    "5) OH MY GOD!              NIGHTMARE!", "6) ONE STRIKE, YOUR OUT    NIGH-ON IMPOSSIBLE",
};

// The name of boxer 1-5 from the roster, or the created name for 6; empty
// for any other number.
std::string boxer_name(float number, const std::string& created_name);

// Sets the four round-clock cells from the difficulty: five rows tested in
// the order above 4, 4, 3, 2, 1, the row for test k being statement
// first_statement + k. A difficulty no row matches leaves the clock as it is.
void set_round_clock(Console& console, GameCells& cells, uint32_t first_statement);
