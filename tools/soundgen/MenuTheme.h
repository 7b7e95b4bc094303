#pragma once

#include "tools/soundgen/Clip.h"

namespace soundgen {

// "MainBg": the calm menu loop. 100 bpm, D major, 16 bars in A A' B A'' form.
class MenuTheme {
public:
    MenuTheme() = delete;
    static Clip Render();
};

} // namespace soundgen
