#include "platform/sdl12/sdl_events.h"

#include <gtest/gtest.h>

namespace {

// The X server's key codes of a standard keyboard are the same on every
// layout; the key at each is the US one, whatever the layout types.
TEST(SdlEvents, AKeysPlaceIsTheUsKeyAtItsScanCode) {
    struct Case {
        int scancode;
        int key;
        int place;
    };
    const Case cases[] = {
        {10, '&', '1'}, {19, 224, '0'}, {24, 'a', 'q'}, {38, 'q', 'a'},
        {52, 'w', 'z'}, {25, ',', 'w'}, {47, 'm', ';'}, {51, '*', '\\'},
        {61, '!', '/'}, {36, 13, 13},   {0, 276, 276},  {67, 282, 282},
        {37, 306, 306}, {50, 304, 304}, {83, 260, 260}, {62, 303, 303},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(us_key_at(c.scancode, c.key), c.place) << c.scancode;
    }
}

}  // namespace
