/*
 * Gathers a car's tail effects, inactive ones included, and switches them together.
 */
#include "race/TailParticles.h"

#include "platform/core/GameObject.h"

std::vector<Ref<ParticleSystem>> TailParticles::Collect(GameObject* tailEffect) {
    std::vector<Ref<ParticleSystem>> out;
    if (tailEffect)
        for (ParticleSystem* p : tailEffect->GetComponentsInChildren<ParticleSystem>(true))
            out.emplace_back(p);
    return out;
}

void TailParticles::Enable(const std::vector<Ref<ParticleSystem>>& pars, bool& showing, bool enable) {
    // Callers can ask every step: only a change reaches the particles, so a running effect is not
    // started again.
    if (enable == showing)
        return;
    showing = enable;
    for (const auto& p : pars) {
        if (!p)
            continue;
        if (enable)
            p->Play();
        else
            p->Stop();
    }
}
