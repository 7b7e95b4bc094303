#pragma once
// What the content allows the layout inspector (LayoutInspector) for this object and everything
// under it, declared where the exception is made rather than in the check:
// - ignore: decoration the check neither inspects nor lets cover anything (a focus mark);
// - mayOverlap: its texts and pictures may overlap others and others may overlap them (a badge
//   laid over a corner on purpose);
// - mayLeaveScreen: it may run past the window, the safe area or the masks around it (the
//   entries of a scrolling strip).

#include "platform/core/Component.h"

class Reflector;

class LayoutCheck final : public Component {
public:
    bool ignore = false;
    bool mayOverlap = false;
    bool mayLeaveScreen = false;

    static void Reflect(Reflector& r);
};
