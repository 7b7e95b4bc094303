#pragma once
// A star of the level: shown as a spinning star, collected once by the player's car.

#include "platform/core/Component.h"

class Reflector;

class StarCon : public Component {
public:
    bool isDestroy = false;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    static void Reflect(Reflector& r);
};
