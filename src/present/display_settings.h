#pragma once

#include "present/look.h"

// How the window starts, and, read back after the run, how the player left
// it (the settings file keeps that for the next start).
struct DisplaySettings {
    // The window's whole factor of the page; 0: the largest that fits the
    // desktop.
    int scale = 0;
    bool full_screen = false;
    Look look = Look::kSharp;
};
