#include "game/game_script.h"
#include "game/real_pacer.h"
#include "host/host.h"

namespace {

// The game on the program thread, paced in real time.
void program_body(Console& console) {
    RealPacer pacer;
    run_game(console, pacer);
}

}  // namespace

int main(int, char**) {
    Host host(program_body);
    return host.run();
}
