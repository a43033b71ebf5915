// Watching the X connection under the window for its loss. This file alone
// includes the X headers: their Window would clash with the program's own.
#include "platform/sdl12/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {

// The X library's own handler prints two lines about the lost connection
// before the exit handler runs; the program says it in one line itself.
int quiet_io_error(Display*) {
    return 0;
}

void connection_lost(Display*, void* listener) {
    static_cast<DisplayLossListener*>(listener)->display_lost();
}

}  // namespace

bool watch_display_connection(DisplayLossListener& listener) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr) {
        return false;
    }
    XSetIOErrorHandler(quiet_io_error);
    XSetIOErrorExitHandler(info.info.x11.display, connection_lost, &listener);
    return true;
}
