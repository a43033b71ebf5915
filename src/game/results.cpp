// The results: the decision on points, the victory screens and the
// statistics table.
#include "game/game_steps.h"
#include "input/end_program.h"

namespace {

// The three method lines, one statement each; at most one flag is set.
void print_method(Game& game, float by_ko, float by_tko, float on_points, uint32_t first_line) {
    // Each check runs whether or not its line was printed, so the caller passes the first of three
    // numbers in a row: 287 gives 287, 288 and 289.
    if (by_ko == 1) {
        print(game.screen(), {"BY A KNOCKOUT! (KO)"});
    }
    game.check(first_line);
    if (by_tko == 1) {
        print(game.screen(), {"BY A TECHNICAL KNOCKOUT (TKO)"});
    }
    game.check(first_line + 1);
    if (on_points == 1) {
        print(game.screen(), {"BY HIGHEST SCORE!"});
    }
    game.check(first_line + 2);
}

// Score in the final table: punches count twice, hits three times.
float score(float punches, float blocks, float hits) {
    // The sum is made at double precision and then passed through stored. 50 punches, 20 blocks
    // and 10 hits give 100 + 20 + 30 = 150. This figure is for the table; decide_on_points adds
    // the same counts unweighted, so the two can rank the boxers differently.
    return stored(double(punches) * 2 + double(blocks) + double(hits) * 3);
}

// Hit rate: rounded down, with no guard for a boxer that threw no punch.
float hit_rate(float hits, float punches) {
    // 7 hits from 30 punches are 23.33 per cent and show as 23.
    return whole(double(hits) / double(punches) * 100);
}

void print_at(Game& game, int32_t row, int32_t column, PrintItem item, uint32_t line) {
    locate_at(game, row, column);
    game.check(line);
    print(game.screen(), {std::move(item)});
    game.check(line);
}

// The number is fixed because all six copies belong to statement 307.
void copy_cell(Game& game, float& to, float from) {
    to = from;
    game.check(307);
}

}  // namespace

// The victory screens called here finish in show_final_statistics, which ends the program. That is
// why neither branch needs a return, and why the code after a branch is for the case it did not
// take.
void decide_on_points(Game& game) {
    GameCells& c = game.cells;
    game.check(268);
    clear(game);
    game.check(269);
    print(game.screen(), {"CALCULATING SCORES........"});
    game.check(270);
    wait_seconds(game, 1);
    game.check(271);
    wait_seconds(game, 1);
    game.check(272);
    // Unweighted totals of rounds 1-8; a tie goes to the player, silently.
    const double player_points = double(c.player_punches_total) + double(c.player_hits_total) +
                                 double(c.player_blocks_total);
    const double opponent_points = double(c.opponent_hits_total) + double(c.opponent_blocks_total) +
                                   double(c.opponent_punches_total);
    // Here 50 punches, 0 blocks and 10 hits make 60 and lose to 40, 25 and 0, which make 65,
    // although the weighted table shows 130 against 105.
    if (player_points > opponent_points) {
        print(game.screen(), {"YOU HAVE A HIGHER SCORE. YOU WIN!"});
        game.check(273);
        wait_for_key(game);
        game.check(273);
        // The flag must be set before the victory screen is called, since print_method reads it
        // there to choose its line.
        c.player_won_on_points = 1;
        game.check(273);
        show_player_victory(game);
    }
    game.check(273);
    if (opponent_points > player_points) {
        print(game.screen(), {"YOUR OPPONENT HAS A HIGHER SCORE. YOU LOSE!"});
        game.check(274);
        wait_for_key(game);
        game.check(274);
        c.opponent_won_on_points = 1;
        game.check(274);
        show_opponent_victory(game);
    }
    game.check(274);
    // Reached when neither total is greater. No flag is set on this path, so it adds no method
    // line under the player's name.
    show_player_victory(game);
}

// Also the target of a technical knockout and, through run_count, of a full count. The caller sets
// its winner flag first and must not expect control back.
void show_player_victory(Game& game) {
    GameCells& c = game.cells;
    game.check(275);
    clear(game);
    game.check(276);
    print(game.screen(), {"AND THE WINNER IS........"});
    game.check(277);
    // From 0 after the decision, from the last draw (0-99) after a knockdown.
    busy_wait(game, 100000, 278, 279, 280);
    print_player_name(game, 281);
    print_method(game, c.player_won_by_ko, c.player_won_by_tko, c.player_won_on_points, 287);
    show_final_statistics(game);
}

void show_opponent_victory(Game& game) {
    GameCells& c = game.cells;
    game.check(291);
    clear(game);
    game.check(292);
    print(game.screen(), {"AND THE WINNER IS........"});
    game.check(293);
    busy_wait(game, 100000, 294, 295, 296);
    print_opponent_name(game, 297);
    print_method(game, c.opponent_won_by_ko, c.opponent_won_by_tko, c.opponent_won_on_points, 302);
    show_final_statistics(game);
}

void show_final_statistics(Game& game) {
    GameCells& c = game.cells;
    game.check(305);
    // The counter returns to 0 before the 50000 wait below; the victory screen has already run a
    // wait of its own.
    c.work_counter = 0;
    game.check(306);
    // A fight ended in round 1 had no break to add its counts: copy them.
    if (c.round_number == 1) {
        // After a later round nothing is copied: a fight that ends in round 3 shows the totals
        // added at the breaks after rounds 1 and 2.
        copy_cell(game, c.player_punches_total, c.player_punches_round);
        copy_cell(game, c.player_hits_total, c.player_hits_round);
        copy_cell(game, c.player_blocks_total, c.player_blocks_round);
        copy_cell(game, c.opponent_punches_total, c.opponent_punches_round);
        copy_cell(game, c.opponent_hits_total, c.opponent_hits_round);
        copy_cell(game, c.opponent_blocks_total, c.opponent_blocks_round);
    }
    game.check(307);
    wait_for_key(game);
    game.check(308);
    busy_wait(game, 50000, 309, 310, 311);
    clear(game);
    game.check(312);

    locate_at(game, 1, 20);
    game.check(313);
    print_player_name(game, 314);
    locate_at(game, 1, 50);
    game.check(320);
    print_opponent_name(game, 321);
    constexpr std::string_view kLabels[] = {"PUNCHES-", "BLOCKS -", "HITS   -", "ATT %  -",
                                            "TOT SCR-"};
    for (int index = 0; index < 5; ++index) {
        // Label index gives both the row, 2 to 6, and the statement, 326 to 330. The figures below
        // are placed by the same rows, so a label that moves must take its two figures with it.
        const uint32_t line = 326 + index;
        locate_row(game, 2 + index);
        game.check(line);
        print(game.screen(), {std::string(kLabels[index])});
        game.check(line);
    }
    print_at(game, 2, 25, c.player_punches_total, 331);
    print_at(game, 3, 25, c.player_blocks_total, 332);
    print_at(game, 4, 25, c.player_hits_total, 333);
    print_at(game, 5, 25, hit_rate(c.player_hits_total, c.player_punches_total), 334);
    print_at(game, 2, 55, c.opponent_punches_total, 335);
    print_at(game, 3, 55, c.opponent_blocks_total, 336);
    print_at(game, 4, 55, c.opponent_hits_total, 337);
    print_at(game, 5, 55, hit_rate(c.opponent_hits_total, c.opponent_punches_total), 338);
    print_at(game, 6, 25, score(c.player_punches_total, c.player_blocks_total, c.player_hits_total),
             339);
    print_at(game, 6, 55,
             score(c.opponent_punches_total, c.opponent_blocks_total, c.opponent_hits_total), 340);
    // This has to stay last, after both columns are complete, because nothing after it would run.
    end_program(game.console);
}
