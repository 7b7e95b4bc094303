#pragma once

#include "tools/soundgen/Clip.h"

namespace soundgen {

// The short mono effects of the menus and the race ("Sounds/Effect").
class EffectSounds {
public:
    EffectSounds() = delete;

    static Clip Button();        // soft blip of a pressed button
    static Clip CarUIMoveEnd();  // quiet tick when the car carousel settles
    static Clip CarBroken();     // crash: impact, debris noise, metal clatter
    static Clip GameOverStar();  // bright chime for each star on the results screen
    static Clip Star();          // sparkling rising arpeggio when a star is picked up
    static Clip LevelComplete(); // short brass fanfare
    static Clip CarLuoDi();      // landing thud of the car
};

} // namespace soundgen
