/*
 * Builds the gradient that particleColorChanger later copies into particle systems.
 */
#include "visual/colorChange.h"

#include "platform/core/Reflector.h"
#include "platform/render/ParticleSystem.h"

void colorChange::Reflect(Reflector& r) {
    r.Field("Name", &colorChange::Name);
    r.Field("colored_ParticleSystem", &colorChange::colored_ParticleSystem);
    r.Field("gradientColors", &colorChange::gradientColors);
    r.Field("gradientTimes", &colorChange::gradientTimes);
}

void colorChange::Awake() {
    // With no colours listed, the gradient keeps its current keys, and gradientTimes is ignored
    // too.
    if (!gradientColors.empty()) {
        customer_Gradient.colors = gradientColors;
        customer_Gradient.times = gradientTimes;
    }
}
