// The rounds: the round clock, knockdowns and the referee's count, the
// breaks with their recovery and each boxer's statistics.
#include "game/game_steps.h"
#include "game/roster.h"

namespace {

// A counter plus one, or plus another counter, at double precision.
void add_to(float& total, float amount) {
    total = stored(double(total) + double(amount));
}

// Attack per cent: hits per punch rounded down, with no guard for zero
// punches (0/0 prints as NaN, hits without punches as infinity).
float attack_per_cent(float hits, float punches) {
    return whole(double(hits) / double(punches) * 100);
}

float points_total(float punches, float blocks, float hits) {
    return stored(double(punches) + double(blocks) + double(hits));
}

// Between rounds a value is doubled first and capped afterwards, so 0 stays 0.
void recover(Game& game, float& value, float maximum, uint32_t line) {
    value = stored(double(value) * 2);
    game.check(line);
    if (value > maximum) {
        value = maximum;
    }
    game.check(line);
}

// One figure of the statistics screen: the round's value, "/", the fight's.
void print_figure(Game& game, int32_t row, int32_t column, float round, float fight,
                  uint32_t line) {
    locate_at(game, row, column);
    game.check(line);
    print(game.screen(), {round, "/", fight});
    game.check(line);
}

struct BoxerStatistics {
    float punches_round, blocks_round, hits_round;
    float punches_total, blocks_total, hits_total;
};

// Punches, blocks, hits and attack per cent on rows 2-5 of one column.
void print_figures(Game& game, const BoxerStatistics& s, int32_t column, uint32_t first_line) {
    print_figure(game, 2, column, s.punches_round, s.punches_total, first_line);
    print_figure(game, 3, column, s.blocks_round, s.blocks_total, first_line + 1);
    print_figure(game, 4, column, s.hits_round, s.hits_total, first_line + 2);
    print_figure(game, 5, column, attack_per_cent(s.hits_round, s.punches_round),
                 attack_per_cent(s.hits_total, s.punches_total), first_line + 3);
}

void print_total(Game& game, const BoxerStatistics& s, int32_t column, uint32_t line) {
    print_figure(game, 6, column, points_total(s.punches_round, s.blocks_round, s.hits_round),
                 points_total(s.punches_total, s.blocks_total, s.hits_total), line);
}

BoxerStatistics player_statistics(const GameCells& c) {
    return {c.player_punches_round, c.player_blocks_round, c.player_hits_round,
            c.player_punches_total, c.player_blocks_total, c.player_hits_total};
}

BoxerStatistics opponent_statistics(const GameCells& c) {
    return {c.opponent_punches_round, c.opponent_blocks_round, c.opponent_hits_round,
            c.opponent_punches_total, c.opponent_blocks_total, c.opponent_hits_total};
}

void set_to_zero(Game& game, float& cell, uint32_t line) {
    cell = 0;
    game.check(line);
}

// The referee's count. The number shown in a turn is the count before that
// turn's step; a count of 10 is tested before the rise, so a drawn 10 is
// always a knockout. Returns only when the boxer rises; a knockout calls
// `counted_out`, which never returns.
void run_count(Game& game, uint32_t first_line, float& winner_by_ko, void (*counted_out)(Game&)) {
    GameCells& c = game.cells;
    game.pacer.begin(PaceLoop::kCountTurn);
    do {
        game.pacer.pass(PaceLoop::kCountTurn);
        game.check(first_line);
        locate_at(game, 13, 40);
        game.check(first_line + 1);
        print(game.screen(), {c.count_value});
        game.check(first_line + 1);
        c.count_ticks = stored(double(c.count_ticks) + 1);
        game.check(first_line + 2);
        if (c.count_ticks > 3000) {
            c.count_ticks = 0;
            game.check(first_line + 3);
            c.count_value = stored(double(c.count_value) + 1);
            game.check(first_line + 3);
        }
        game.check(first_line + 3);
        if (c.count_value == 10) {
            winner_by_ko = 1;
            game.check(first_line + 4);
            counted_out(game);
        }
        game.check(first_line + 4);
        game.check(first_line + 5);
    } while (c.count_value != c.getup_count);
}

void boxer_gets_up(Game& game, uint32_t line) {
    locate_at(game, 14, 40);
    game.check(line);
    print(game.screen(), {"HE'S UP!"});
    game.check(line);
    wait_seconds(game, 2);
    game.check(line + 1);
    game.pacer.begin(PaceLoop::kFightPass);
}

}  // namespace

void advance_round_clock(Game& game) {
    GameCells& c = game.cells;
    c.clock_ticks = stored(double(c.clock_ticks) - 1);
    game.check(108);
    if (c.clock_ticks < 0) {
        c.clock_units = stored(double(c.clock_units) - 1);
        game.check(109);
        c.clock_ticks = 100;
        game.check(109);
    }
    game.check(109);
    if (c.clock_units < 0) {
        c.clock_tens = stored(double(c.clock_tens) - 1);
        game.check(110);
        c.clock_units = 9;
        game.check(110);
    }
    game.check(110);
    if (c.clock_tens < 0) {
        c.clock_minutes = stored(double(c.clock_minutes) - 1);
        game.check(111);
        c.clock_tens = 5;
        game.check(111);
    }
    game.check(111);
    const bool round_over = c.clock_minutes < 0;
    game.check(112);
    if (round_over) {
        run_round_break(game);
    }
}

void run_round_break(Game& game) {
    GameCells& c = game.cells;
    c.round_number = stored(double(c.round_number) + 1);
    game.check(113);
    c.work_counter = 0;
    game.check(113);
    // The ninth round ends the fight before its counters reach the totals.
    const bool fight_over = c.round_number > 9;
    game.check(114);
    if (fight_over) {
        decide_on_points(game);
    }
    set_round_clock(game.console, c, 115);
    recover(game, c.player_stamina, c.player_max_stamina, 120);
    recover(game, c.opponent_stamina, c.opponent_max_stamina, 121);
    recover(game, c.player_health, c.player_max_health, 122);
    recover(game, c.opponent_health, c.opponent_max_health, 123);
    clear(game);
    game.check(124);
    locate_at(game, 1, 10);
    game.check(125);
    print_player_name(game, 126);
    locate_at(game, 1, 50);
    game.check(132);
    print_opponent_name(game, 133);

    add_to(c.player_punches_total, c.player_punches_round);
    game.check(138);
    add_to(c.player_blocks_total, c.player_blocks_round);
    game.check(138);
    add_to(c.player_hits_total, c.player_hits_round);
    game.check(138);
    add_to(c.opponent_punches_total, c.opponent_punches_round);
    game.check(139);
    add_to(c.opponent_blocks_total, c.opponent_blocks_round);
    game.check(139);
    add_to(c.opponent_hits_total, c.opponent_hits_round);
    game.check(139);

    constexpr std::string_view kLabels[] = {"PUNCHES-", "BLOCKS -", "HITS   -", "ATT %  -",
                                            "TOTAL  -"};
    for (int index = 0; index < 5; ++index) {
        const uint32_t line = 140 + index;
        locate_row(game, 2 + index);
        game.check(line);
        print(game.screen(), {std::string(kLabels[index])});
        game.check(line);
    }
    const BoxerStatistics player = player_statistics(c);
    const BoxerStatistics opponent = opponent_statistics(c);
    print_figures(game, player, 15, 145);
    print_figures(game, opponent, 55, 149);
    print_total(game, player, 15, 153);
    print_total(game, opponent, 55, 154);

    set_to_zero(game, c.player_punches_round, 155);
    set_to_zero(game, c.player_blocks_round, 155);
    set_to_zero(game, c.player_hits_round, 155);
    set_to_zero(game, c.opponent_punches_round, 155);
    set_to_zero(game, c.opponent_blocks_round, 155);
    set_to_zero(game, c.opponent_hits_round, 155);
    set_to_zero(game, c.player_knockdowns, 155);
    set_to_zero(game, c.opponent_knockdowns, 155);

    // Two key presses; both keys stay in the KeyBuffer for the next passes.
    wait_for_key(game);
    game.check(156);
    wait_for_key(game);
    game.check(157);
    locate_at(game, 13, 37);
    game.check(158);
    print(game.screen(), {"ROUND", c.round_number, PrintItem::comma(), "FIGHT!"});
    game.check(158);
    busy_wait(game, 50000, 159);
    clear(game);
    game.check(160);
    game.pacer.begin(PaceLoop::kFightPass);
}

void opponent_down(Game& game) {
    GameCells& c = game.cells;
    // Printed over the fight picture: the page is not cleared.
    locate_at(game, 6, 28);
    game.check(225);
    print_opponent_name(game, 226, PrintEnd::kStayOnLine);
    locate_at(game, 7, 28);
    game.check(231);
    print(game.screen(), {"GOES DOWN!"});
    game.check(231);
    c.opponent_knockdowns = stored(double(c.opponent_knockdowns) + 1);
    game.check(232);
    c.getup_count = stored(double(whole(double(random_draw(game)) * 10)) + 1);
    game.check(233);
    c.count_value = 0;
    game.check(233);
    c.count_ticks = 100;
    game.check(233);
    c.opponent_health = c.opponent_max_health;
    game.check(233);
    if (c.opponent_knockdowns == 3) {
        c.player_won_by_tko = 1;
        game.check(234);
        show_player_victory(game);
    }
    game.check(234);
    run_count(game, 235, c.player_won_by_ko, show_player_victory);
    boxer_gets_up(game, 241);
}

void player_down(Game& game) {
    GameCells& c = game.cells;
    locate_at(game, 6, 28);
    game.check(245);
    print_player_name(game, 246);
    locate_at(game, 7, 28);
    game.check(252);
    print(game.screen(), {"GOES DOWN!"});
    game.check(252);
    c.player_knockdowns = stored(double(c.player_knockdowns) + 1);
    game.check(253);
    // A second knockdown of the round lets the player rise at 4 at the earliest;
    // a third is a technical knockout and draws nothing.
    if (c.player_knockdowns == 1) {
        c.getup_count = stored(double(whole(double(random_draw(game)) * 10)) + 1);
        game.check(254);
    }
    game.check(254);
    if (c.player_knockdowns == 2) {
        c.getup_count = stored(double(whole(double(random_draw(game)) * 7)) + 4);
        game.check(255);
    }
    game.check(255);
    c.count_value = 0;
    game.check(256);
    c.count_ticks = 100;
    game.check(256);
    c.player_health = c.player_max_health;
    game.check(256);
    if (c.player_knockdowns == 3) {
        c.opponent_won_by_tko = 1;
        game.check(257);
        show_opponent_victory(game);
    }
    game.check(257);
    run_count(game, 258, c.opponent_won_by_ko, show_opponent_victory);
    boxer_gets_up(game, 264);
}
