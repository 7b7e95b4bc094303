#pragma once
// The exhaust tail of a car: the particle effects under its tail object, started and stopped
// together. Shared by the driven car and its ghost.

#include "platform/core/Ref.h"
#include "platform/render/ParticleSystem.h"

#include <vector>

namespace TailParticles {
std::vector<Ref<ParticleSystem>> Collect(GameObject* tailEffect);
// Plays or stops them all when `enable` differs from `showing`, which it then takes.
void Enable(const std::vector<Ref<ParticleSystem>>& pars, bool& showing, bool enable);
} // namespace TailParticles
