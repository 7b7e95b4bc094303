#pragma once
// The light the carousel's cars are shown in: its brightness follows the screen's shape, so the
// cars look the same on a wide screen as on a 16:9 one.

#include "platform/core/Component.h"

class Reflector;

class CarUILight : public Component {
public:
    void Start() override;
    static void Reflect(Reflector& /*r*/) {}
};
