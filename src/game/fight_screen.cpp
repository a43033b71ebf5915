// The fight screen: the clock and fight panels, the gloves, the face and
// the ring.
#include "game/game_steps.h"

// Draws one pass of the fight from the cells, in the order fight_pass calls it: clock panel, fight
// panel, then ring. No cell is assigned here and no old pixels are wiped; fight.cpp calls clear()
// when an action starts or ends, and the next pass draws everything again in place. The text
// colour is set once, in the clock panel, and the fight panel sets none of its own. The check
// numbers follow the script's statements, so moving a drawing call also means moving its check.
void draw_clock_panel(Game& game) {
    GameCells& c = game.cells;
    set_foreground(game, 15);
    game.check(104);
    locate_at(game, 1, 36);
    game.check(105);
    print(game.screen(), {"HEALTH"});
    game.check(105);
    locate_at(game, 2, 36);
    game.check(106);
    print(game.screen(), {"STANIMA"});
    game.check(106);
    locate_at(game, 3, 35);
    game.check(107);
    // fight_pass calls advance_round_clock after this, so the time shown is the one before this
    // pass moves the clock.
    print(game.screen(), {c.clock_minutes, ":", c.clock_tens, c.clock_units});
    game.check(107);
}

void draw_fight_panel(Game& game) {
    GameCells& c = game.cells;
    locate_at(game, 5, 36);
    game.check(162);
    print(game.screen(), {"ROUND-", c.round_number});
    game.check(162);
    locate_at(game, 4, 5);
    game.check(163);
    // Takes one statement per boxer number, 164 to 169, so the next check is 170. The opponent's
    // name below takes 172 to 176 in the same way.
    print_player_name(game, 164);
    locate_at(game, 4, 37);
    game.check(170);
    print(game.screen(), {"VS."});
    game.check(170);
    locate_at(game, 4, 55);
    game.check(171);
    print_opponent_name(game, 172);
    // One pixel per point, neither scaled nor clipped. The health frames end
    // one pixel beyond a full bar, the stamina frames one pixel short of it.
    box_outline(game, 10, 10, c.player_max_health + 12.0f, 20, 2);
    game.check(177);
    box_outline(game, 10, 25, c.player_max_stamina + 10.0f, 35, 2);
    game.check(178);
    // With 100 health the bar runs from x = 11 to 111. A shorter bar does not wipe the end of a
    // longer one drawn earlier; that stays until the next clear().
    filled_box(game, 11, 11, c.player_health + 11.0f, 19, 1);
    game.check(179);
    // At 200, the stamina run_fight starts with, the bar reaches x = 211 whatever the width of its
    // frame.
    filled_box(game, 11, 26, c.player_stamina + 11.0f, 34, 1);
    game.check(180);
    box_outline(game, 410, 10, c.opponent_max_health + 412.0f, 20, 3);
    game.check(181);
    box_outline(game, 410, 25, c.opponent_max_stamina + 410.0f, 35, 3);
    game.check(182);
    filled_box(game, 411, 11, c.opponent_health + 411.0f, 19, 4);
    game.check(183);
    filled_box(game, 411, 26, c.opponent_stamina + 411.0f, 34, 4);
    game.check(184);
}

namespace {

constexpr int32_t kPlayerGlove = 4;
constexpr int32_t kPlayerArm = 14;
constexpr int32_t kOpponentGlove = 12;
constexpr int32_t kFace = 14;
constexpr int32_t kPupil = 8;

// The player's gloves for one action: both at rest or blocking, or the
// punching glove alone with its arm rising from the bottom edge.
void draw_player_gloves(Game& game) {
    // The codes exclude one another, so at most one block below draws, but the check after each
    // block runs on every pass.
    const float action = game.cells.player_action;
    if (action == kGuard) {
        circle(game, 400, 400, 50, kPlayerGlove);
        game.check(185);
        circle(game, 240, 400, 50, kPlayerGlove);
        game.check(185);
    }
    game.check(185);
    if (action == kRightPunch) {
        circle(game, 400, 350, 50, kPlayerGlove);
        game.check(186);
        // Starts where the glove ends, 350 + 50 = 400, and is centred on it: 385 to 415 around x =
        // 400.
        filled_box(game, 385, 400, 415, 480, kPlayerArm);
        game.check(186);
    }
    game.check(186);
    if (action == kLeftPunch) {
        circle(game, 240, 350, 50, kPlayerGlove);
        game.check(187);
        filled_box(game, 225, 400, 255, 480, kPlayerArm);
        game.check(187);
    }
    game.check(187);
    if (action == kLongPunch) {
        circle(game, 400, 300, 50, kPlayerGlove);
        game.check(188);
        // Starts at the glove's centre, y = 300, so it overlaps the lower half of the glove,
        // unlike the arms of the short punches.
        filled_box(game, 385, 300, 415, 480, kPlayerArm);
        game.check(188);
    }
    game.check(188);
    if (action == kBlock) {
        circle(game, 350, 400, 50, kPlayerGlove);
        game.check(189);
        circle(game, 290, 400, 50, kPlayerGlove);
        game.check(189);
    }
    game.check(189);
}

// The opponent's gloves: a punching glove is drawn larger, not moved.
struct OpponentGloves {
    double first_x, first_radius, second_x, second_radius;
};

// Indexed by action code, so the rows must stay in the order of kGuard to kBlock, 0 to 4.
constexpr OpponentGloves kOpponentGloves[] = {
    {400, 40, 240, 40},   // guard
    {400, 70, 240, 40},   // right punch
    {400, 40, 240, 70},   // left punch
    {400, 100, 240, 40},  // long punch
    {350, 40, 290, 40},   // block
};

void draw_opponent_gloves(Game& game) {
    for (int action = 0; action <= 4; ++action) {
        // A long punch, code 3, draws radii 100 and 40 under statement 193; the other four turns
        // only reach the check that closes the loop body.
        const uint32_t line = 190 + action;
        if (game.cells.opponent_action == action) {
            const OpponentGloves& gloves = kOpponentGloves[action];
            circle(game, gloves.first_x, 280, gloves.first_radius, kOpponentGlove);
            game.check(line);
            circle(game, gloves.second_x, 280, gloves.second_radius, kOpponentGlove);
            game.check(line);
        }
        game.check(line);
    }
}

void draw_face(Game& game) {
    circle(game, 320, 200, 100, kFace);
    game.check(195);
    line_between(game, 300, 230, 340, 230, kFace);
    game.check(195);
    point(game, 310, 158, kPupil);
    game.check(195);
    point(game, 330, 158, kPupil);
    game.check(195);
    circle(game, 310, 158, 5, kFace);
    game.check(195);
    circle(game, 330, 158, 5, kFace);
    game.check(195);
}

}  // namespace

// Later shapes lie on top where they cross, so the face comes over the gloves of both boxers.
void draw_ring(Game& game) {
    draw_player_gloves(game);
    draw_opponent_gloves(game);
    draw_face(game);
}
