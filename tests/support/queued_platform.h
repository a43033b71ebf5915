#pragma once

#include <deque>
#include <optional>

#include "host/host_platform.h"

// A platform for the host's tests: the events its next event pass hands
// over, and the inputs its pads hold.
class QueuedPlatform : public HostPlatform {
  public:
    std::optional<HostEvent> next_event() override {
        if (events.empty()) {
            return std::nullopt;
        }
        HostEvent event = events.front();
        events.pop_front();
        return event;
    }
    PadHeld pads(uint32_t) override { return held; }

    std::deque<HostEvent> events;
    PadHeld held{};
};
