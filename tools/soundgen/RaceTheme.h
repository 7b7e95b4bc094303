#pragma once

#include "tools/soundgen/Clip.h"

namespace soundgen {

// "GameBG": the energetic race loop. 126 bpm, A minor, 20 bars: A A' B C(breakdown) A''.
class RaceTheme {
public:
    RaceTheme() = delete;
    static Clip Render();
};

} // namespace soundgen
