#pragma once

#include <cstdint>
#include <optional>

#include "host/host_event.h"
#include "host/pad_input.h"

// What a platform hands the host on each event pass, the rest of the pass
// being the host's own (Host::pass): its events since the last event pass,
// and the inputs its pads hold now. A platform also gives the host a clock,
// a window and a bell, once, at the start.
class HostPlatform {
  public:
    virtual ~HostPlatform() = default;
    // The next waiting event, in the order they came; none when there is no
    // more for this pass. The window's focus and the lock keys' states are
    // events too, where the platform has them as state.
    virtual std::optional<HostEvent> next_event() = 0;
    // The inputs held on any of the platform's pads (now: the clock's ticks).
    virtual PadHeld pads(uint32_t now) = 0;
};
