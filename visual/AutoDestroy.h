#pragma once
// Removes a one-off effect (a burst, debris smoke) once it has played out.

#include "platform/core/Component.h"

class Reflector;

class AutoDestroy : public Component {
public:
    float lifetime = 2.0f; // seconds of game time

    void Start() override;
    static void Reflect(Reflector& r);

private:
    void Expire();
};
