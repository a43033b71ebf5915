#pragma once

// The X server going away (the player logged out, the display crashed)
// would end the process inside the X library with exit status 1, with the
// settings unsaved and the recording without its end. Watched, its loss
// calls display_lost instead, on the host thread inside whatever X call found
// the connection gone: display_lost must end the process itself and make no
// further SDL or X call.
class DisplayLossListener {
  public:
    virtual ~DisplayLossListener() = default;
    [[noreturn]] virtual void display_lost() = 0;
};

// Call once the window exists (the X connection is the window's); false
// when there is no X connection to watch (another video driver).
bool watch_display_connection(DisplayLossListener& listener);
