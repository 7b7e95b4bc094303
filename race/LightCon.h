#pragma once
// A marker some level maps carry on their lights; it has no behaviour of its own.

#include "platform/core/Component.h"

class Reflector;

class LightCon : public Component {
public:
    static void Reflect(Reflector& /*r*/) {}
};
