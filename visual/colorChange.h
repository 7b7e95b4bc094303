#pragma once
// One entry of a particleColorChanger: the particle systems to colour and the gradient they get.
// A component of its own so templates can list entries as references; the gradient's keys come
// from gradientColors and gradientTimes when it wakes.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Gradient.h"

#include <string>
#include <vector>

class ParticleSystem;
class Reflector;

class colorChange : public Component {
public:
    std::string Name; // a label for the designer
    std::vector<Ref<ParticleSystem>> colored_ParticleSystem;
    Gradient customer_Gradient;
    std::vector<Color> gradientColors;
    std::vector<float> gradientTimes;

    void Awake() override;
    static void Reflect(Reflector& r);
};
