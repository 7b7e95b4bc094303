/*
 * Joins the current physics world when enabled, leaves it when disabled or destroyed, and looks up
 * the body it belongs to.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/PhysicsWorld.h"

Collider::Collider() = default;

Collider::~Collider() {
    // The world can be gone before its colliders are, so both the state and the world are checked.
    if (m_state)
        if (PhysicsWorld* w = PhysicsWorld::Current())
            w->RemoveCollider(*this);
}

// In a world the synced state answers; otherwise the nearest Rigidbody on this object or its
// ancestors does.
Rigidbody* Collider::attachedRigidbody() const {
    if (PhysicsWorld* w = PhysicsWorld::Current(); w && m_state) {
        w->Sync(); // the structure may be waiting for the next step
        return m_state->owner ? m_state->owner->rigidbody : nullptr;
    }
    // Not in a world: the body it would join.
    for (const Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>())
            return rb;
    return nullptr;
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->AddCollider(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->RemoveCollider(*this);
}

void Collider::Reflect(Reflector& r) {
    r.Field("isTrigger", &Collider::isTrigger);
    r.Field("center", &Collider::center);
}
