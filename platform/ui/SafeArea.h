#pragma once
// The part of the screen clear of cut-outs and rounded corners, in pixels from the bottom-left
// corner: x is the width of the unsafe band at the left edge, y the height of the one at the
// bottom. A desktop window has none, so it is the whole screen unless a backend or a test sets it.

#include "platform/math/Rect.h"

class SafeArea {
public:
    SafeArea() = delete;

    static Rect rect();
    static void Set(const Rect& area);
    // Back to following the whole screen.
    static void Clear();
};
