#pragma once

#include <cmath>
#include <string>

// The game's whole state: 52 cells that live for the run, 50 single-precision
// numbers and 2 texts, all starting at 0 or empty. Arithmetic on them is done
// at double precision and rounded to single precision when stored, which is
// what `stored` below spells out at every assignment.
struct GameCells {
    // Set-up and choice.
    float difficulty = 0;
    float menu_choice = 0;
    std::string key_text;
    float player_boxer = 0;
    float opponent_boxer = 0;
    std::string created_name;
    float points_left = 0;

    // The two boxers' fixed values.
    float player_max_health = 0;
    float opponent_max_health = 0;
    float player_attack = 0;
    float opponent_attack = 0;
    float player_super = 0;
    float opponent_super = 0;
    float player_max_stamina = 0;
    float opponent_max_stamina = 0;

    // The fight's running values.
    float player_health = 0;
    float opponent_health = 0;
    float player_stamina = 0;
    float opponent_stamina = 0;
    float round_number = 0;
    float clock_minutes = 0;
    float clock_tens = 0;
    float clock_units = 0;
    float clock_ticks = 0;
    float player_action = 0;
    float opponent_action = 0;
    float player_action_timer = 0;
    float opponent_action_timer = 0;
    float work_counter = 0;
    float player_knockdowns = 0;
    float opponent_knockdowns = 0;
    float getup_count = 0;
    float count_value = 0;
    float count_ticks = 0;

    // Statistics: the current round and the completed rounds.
    float player_punches_round = 0;
    float opponent_punches_round = 0;
    float player_blocks_round = 0;
    float opponent_blocks_round = 0;
    float player_hits_round = 0;
    float opponent_hits_round = 0;
    float player_punches_total = 0;
    float opponent_punches_total = 0;
    float player_blocks_total = 0;
    float opponent_blocks_total = 0;
    float player_hits_total = 0;
    float opponent_hits_total = 0;

    // Outcome flags, 1 when set.
    float player_won_by_ko = 0;
    float player_won_by_tko = 0;
    float player_won_on_points = 0;
    float opponent_won_by_ko = 0;
    float opponent_won_by_tko = 0;
    float opponent_won_on_points = 0;
};

// A value computed at double precision, rounded to single for its cell.
inline float stored(double value) {
    return static_cast<float>(value);
}

// The largest whole number not above a value, taken at double precision.
// NaN and infinities pass through unchanged.
inline float whole(double value) {
    return static_cast<float>(std::floor(value));
}
