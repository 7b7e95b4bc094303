#pragma once
// Marks an object whose direct children on the "ShadowCaster" layer cast the projected shadow:
// it announces itself to the shadow projector before its first frame.

#include "platform/core/Component.h"

class Reflector;

class ShadowObject : public Component {
public:
    void Start() override;
    static void Reflect(Reflector& r);
};
