#pragma once

#include "platform/web/web_host.h"

// What the page (page.js) calls in the program, with the host it was handed
// at start, and what the program keeps for it.

// Every session records itself in the program's memory, for the record
// control to hand the player; a recording the player opens is played from
// its own file.
inline constexpr const char* kSessionRecordingPath = "/session.rec";
inline constexpr const char* kReplayPath = "/replay.rec";

// The largest canvas, in device pixels: the picture at factor 6 (3840x2880).
// The canvas's surface and its RGBA copy live in the program's fixed memory;
// a larger display shows the picture at this factor, in the middle.
inline constexpr Size kLargestCanvas{640 * 6, 480 * 6};

// The canvas's size as the page has laid it out, in device pixels, within
// kLargestCanvas.
Size page_canvas_size();

// The page learns that the host has started, and which host to call.
void hand_host_to_page(WebHost* host);
