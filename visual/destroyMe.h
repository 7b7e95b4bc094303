#pragma once
// Removes its object deathtimer seconds (of game time) after it started.

#include "platform/core/Component.h"

class Reflector;

class destroyMe : public Component {
public:
    float timer = 0;
    float deathtimer = 10;

    void Update() override;
    static void Reflect(Reflector& r);
};
