#include "game/game_script.h"
#include "game/real_pacer.h"
#include "host/host.h"

int main(int, char**) {
    Host host([](Console& console) {
        RealPacer pacer;
        run_game(console, pacer);
    });
    return host.run();
}
