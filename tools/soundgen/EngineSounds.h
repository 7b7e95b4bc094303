#pragma once

#include "tools/soundgen/Clip.h"

namespace soundgen {

// Seamless engine loops ("Sounds/Car"), mono. Each holds a whole number of engine cycles
// and every partial completes whole periods over the clip, so the audio source can loop and
// pitch it (0.6x to 1.5x) without a click at the seam.
class EngineSounds {
public:
    EngineSounds() = delete;

    static Clip Engine1(); // small buzzy four-cylinder
    static Clip Engine2(); // throaty, uneven V8 burble
    static Clip Engine3(); // electric motor whine
    static Clip Engine4(); // revvy sports four
    static Clip Engine5(); // rumbling truck V8
    static Clip Engine6(); // off-beat flat four
    static Clip Engine7(); // screaming V12
    static Clip Engine8(); // clattering diesel
};

} // namespace soundgen
