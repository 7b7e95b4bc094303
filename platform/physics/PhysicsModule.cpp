/*
 * Owns the physics world and chooses on each fixed step between a real and an idle one.
 */
#include "platform/physics/PhysicsModule.h"

#include "platform/physics/Physics.h"
#include "platform/physics/bullet/PhysicsWorld.h"

PhysicsModule::PhysicsModule() : m_world(std::make_unique<PhysicsWorld>()) {}

// Defined here because unique_ptr needs the complete PhysicsWorld to delete it.
PhysicsModule::~PhysicsModule() = default;

void PhysicsModule::OnFixedStep(float fixedDeltaTime) {
    if (Physics::autoSimulation && fixedDeltaTime > 0)
        m_world->FixedStep(fixedDeltaTime);
    else
        m_world->IdleStep();
}

uint64_t PhysicsModule::stepCount() const {
    return m_world->stepCount();
}

uint64_t PhysicsModule::bulletAllocationCount() {
    return PhysicsWorld::allocationCount();
}
