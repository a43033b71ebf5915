// A game controller for the window tests, where no real pad or /dev/uinput
// can be had: preloaded into the game (LD_PRELOAD), it attaches one of
// SDL 2's virtual joysticks before SDL 1.2 starts, and SDL 1.2 over SDL 2
// finds it as it finds a real pad. The test writes lines to the file named
// by BOXING_VIRTUAL_PAD (opened afresh and read on from where it was, so
// that lines appended later arrive):
//
//   attach            plug a pad in (one is plugged in at start unless the
//                     first line is "unplugged")
//   detach            pull it out
//   button N 0|1      the standard controller's button N up or down
//   axis N VALUE      axis N at VALUE (-32768 to 32767)
//   hat VALUE         the hat at VALUE (SDL's hat bits)
//   unplugged         start with no pad
//   joystick          (first line) the pad is a joystick SDL has no mapping
//                     for: 4 axes, 11 buttons and a hat, numbered as they are
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// SDL 2's own functions, looked up in SDL 2 itself: SDL 1.2 over SDL 2
// exports functions of the same names with SDL 1.2's meaning, and those
// would win over SDL 2's in the game's process.
struct {
    int (*InitSubSystem)(Uint32);
    const char* (*GetError)(void);
    int (*JoystickAttachVirtual)(SDL_JoystickType, int, int, int);
    int (*JoystickDetachVirtual)(int);
    SDL_bool (*JoystickIsVirtual)(int);
    int (*NumJoysticks)(void);
    SDL_Joystick* (*JoystickOpen)(int);
    void (*JoystickClose)(SDL_Joystick*);
    int (*JoystickSetVirtualButton)(SDL_Joystick*, int, Uint8);
    int (*JoystickSetVirtualAxis)(SDL_Joystick*, int, Sint16);
    int (*JoystickSetVirtualHat)(SDL_Joystick*, int, Uint8);
} sdl2;

template <typename Function>
bool find(void* library, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    if (slot == nullptr) {
        fprintf(stderr, "virtual pad: no %s\n", name);
    }
    return slot != nullptr;
}

bool find_sdl2() {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        fprintf(stderr, "virtual pad: %s\n", dlerror());
        return false;
    }
    return find(library, "SDL_InitSubSystem", sdl2.InitSubSystem) &&
           find(library, "SDL_GetError", sdl2.GetError) &&
           find(library, "SDL_JoystickAttachVirtual", sdl2.JoystickAttachVirtual) &&
           find(library, "SDL_JoystickDetachVirtual", sdl2.JoystickDetachVirtual) &&
           find(library, "SDL_JoystickIsVirtual", sdl2.JoystickIsVirtual) &&
           find(library, "SDL_NumJoysticks", sdl2.NumJoysticks) &&
           find(library, "SDL_JoystickOpen", sdl2.JoystickOpen) &&
           find(library, "SDL_JoystickClose", sdl2.JoystickClose) &&
           find(library, "SDL_JoystickSetVirtualButton", sdl2.JoystickSetVirtualButton) &&
           find(library, "SDL_JoystickSetVirtualAxis", sdl2.JoystickSetVirtualAxis) &&
           find(library, "SDL_JoystickSetVirtualHat", sdl2.JoystickSetVirtualHat);
}

SDL_Joystick* pad = nullptr;
int pad_index = -1;
bool unmapped = false;

void attach() {
    if (pad != nullptr) {
        return;
    }
    pad_index = unmapped ? sdl2.JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 11, 1)
                         : sdl2.JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                      SDL_CONTROLLER_AXIS_MAX,
                                                      SDL_CONTROLLER_BUTTON_MAX, 0);
    if (pad_index < 0) {
        fprintf(stderr, "virtual pad: %s\n", sdl2.GetError());
        return;
    }
    pad = sdl2.JoystickOpen(pad_index);
    if (pad == nullptr) {
        fprintf(stderr, "virtual pad: cannot open: %s\n", sdl2.GetError());
    }
}

void detach() {
    if (pad == nullptr) {
        return;
    }
    sdl2.JoystickClose(pad);
    pad = nullptr;
    // The virtual pad's device index may have moved; find it by its kind.
    for (int index = 0; index < sdl2.NumJoysticks(); ++index) {
        if (sdl2.JoystickIsVirtual(index)) {
            sdl2.JoystickDetachVirtual(index);
            break;
        }
    }
}

void run_line(const char* line) {
    int number = 0;
    int value = 0;
    if (strncmp(line, "attach", 6) == 0) {
        attach();
    } else if (strncmp(line, "detach", 6) == 0) {
        detach();
    } else if (sscanf(line, "button %d %d", &number, &value) == 2 && pad != nullptr) {
        sdl2.JoystickSetVirtualButton(pad, number, static_cast<Uint8>(value));
    } else if (sscanf(line, "axis %d %d", &number, &value) == 2 && pad != nullptr) {
        sdl2.JoystickSetVirtualAxis(pad, number, static_cast<Sint16>(value));
    } else if (sscanf(line, "hat %d", &value) == 1 && pad != nullptr) {
        sdl2.JoystickSetVirtualHat(pad, 0, static_cast<Uint8>(value));
    }
}

void* follow_commands(void* path) {
    long offset = 0;
    char line[256];
    const struct timespec wait = {0, 1000 * 1000};
    for (;;) {
        FILE* file = fopen(static_cast<const char*>(path), "r");
        if (file != nullptr) {
            if (fseek(file, offset, SEEK_SET) == 0) {
                while (fgets(line, sizeof line, file) != nullptr) {
                    size_t length = strlen(line);
                    if (length == 0 || line[length - 1] != '\n') {
                        break;  // half written: read it again next time
                    }
                    offset += static_cast<long>(length);
                    run_line(line);
                }
            }
            fclose(file);
        }
        nanosleep(&wait, nullptr);
    }
    return nullptr;
}

}  // namespace

__attribute__((constructor)) static void start_virtual_pad() {
    const char* path = getenv("BOXING_VIRTUAL_PAD");
    if (path == nullptr) {
        return;
    }
    if (!find_sdl2()) {
        return;
    }
    // Pads are read with no window in focus under Xvfb.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    if (sdl2.InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        fprintf(stderr, "virtual pad: %s\n", sdl2.GetError());
        return;
    }
    FILE* file = fopen(path, "r");
    char first[64] = "";
    if (file != nullptr) {
        if (fgets(first, sizeof first, file) == nullptr) {
            first[0] = '\0';
        }
        fclose(file);
    }
    unmapped = strncmp(first, "joystick", 8) == 0;
    if (strncmp(first, "unplugged", 9) != 0) {
        attach();
    }
    pthread_t thread;
    pthread_create(&thread, nullptr, follow_commands, strdup(path));
    pthread_detach(thread);
}
