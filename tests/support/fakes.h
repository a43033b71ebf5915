#pragma once

#include <vector>

#include "console/bell.h"
#include "host/headless.h"

// A bell that keeps every tone it was asked to sound.
class RecordingBell : public Bell {
  public:
    void sound(const Tone& tone) override { tones.push_back(tone); }
    std::vector<Tone> tones;
};
