#pragma once
// Plugs the physics world into the frame loop. Each fixed step: read the poses set from code,
// update the raycast wheels (in creation order), step the world once by exactly the fixed step,
// write the poses back to the transforms, then call OnTriggerEnter/OnTriggerExit.
// Add it once with engine.AddModule(std::make_unique<PhysicsModule>()).

#include "platform/core/EngineModule.h"

#include <cstdint>
#include <memory>

class PhysicsWorld;

class PhysicsModule final : public EngineModule {
public:
    PhysicsModule();
    ~PhysicsModule() override;

    void OnFixedStep(float fixedDeltaTime) override;

    // Steps taken since the module was made (while autoSimulation was on).
    uint64_t stepCount() const;
    // Heap allocations made inside Bullet since start, for the benchmark's steady-state check.
    static uint64_t bulletAllocationCount();

private:
    std::unique_ptr<PhysicsWorld> m_world;
};
