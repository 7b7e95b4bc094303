#pragma once
// Keeps the colour over lifetime of particle systems set to configured gradients, every frame, so
// a theme can recolour shared effects. Entries apply in order; a later entry naming the same
// system wins.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <vector>

class colorChange;
class Reflector;

class particleColorChanger : public Component {
public:
    std::vector<Ref<colorChange>> colorChangeList;

    void Update() override;
    static void Reflect(Reflector& r);
};
