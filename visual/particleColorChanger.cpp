/*
 * Each frame, pushes the gradient of every listed colorChange into the particle systems that entry
 * names. The gradients are read anew each time, so a change to one shows on the next update.
 */
#include "visual/particleColorChanger.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflector.h"
#include "platform/render/ParticleSystem.h"
#include "visual/colorChange.h"

void particleColorChanger::Reflect(Reflector& r) {
    r.Field("colorChangeList", &particleColorChanger::colorChangeList);
}

void particleColorChanger::Update() {
    if (Engine::DrawsNothing())
        return; // colours nobody sees
    for (const Ref<colorChange>& entry : colorChangeList) {
        const colorChange* change = entry.Get();
        // An entry whose reference yields nothing is skipped, and the later ones still apply.
        if (!change)
            continue;
        for (const Ref<ParticleSystem>& ref : change->colored_ParticleSystem) {
            if (ParticleSystem* system = ref.Get()) {
                // The gradient is paired with this switch, set again each frame in case it was
                // turned off.
                system->colorOverLifetime = true;
                // Copy into the system's own key storage: no allocation once the sizes match.
                system->colorOverLifetimeGradient.colors.assign(change->customer_Gradient.colors.begin(),
                                                                change->customer_Gradient.colors.end());
                system->colorOverLifetimeGradient.times.assign(change->customer_Gradient.times.begin(),
                                                               change->customer_Gradient.times.end());
            }
        }
    }
}
