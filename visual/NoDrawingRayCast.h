#pragma once
// An invisible touch catcher: a UI graphic that draws nothing but blocks or receives pointers over
// its rectangle like any other, for tap areas larger than what they show.

#include "platform/ui/Graphic.h"

class Reflector;

class NoDrawingRayCast : public Graphic {
public:
    void PopulateDrawList(UIDrawList&, const UIDrawContext&) const override {}
    static void Reflect(Reflector& r);
};
