#pragma once
// Base of the screens that are shown and hidden as a whole, by activating their object.

#include "platform/core/Component.h"

class Reflector;

class CanvasCon : public Component {
public:
    virtual void ShowUI();
    virtual void HideUI();
    static void Reflect(Reflector& /*r*/) {}
};
