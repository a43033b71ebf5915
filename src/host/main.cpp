#include "host/checkpoint.h"
#include "host/host.h"
#include "host/key_input.h"

namespace {

// The first statements of the game: the 640x480 page, then a wait for a key.
void program_body(Console& console) {
    console.screen.set_screen_mode(12, 0, 0, 0, 1);
    checkpoint(console, 2);
    sleep_seconds(console, 0, false);
    checkpoint(console, 3);
    end_program(console);
}

}  // namespace

int main(int, char**) {
    Host host(program_body);
    return host.run();
}
