// The physics world: trigger pairs found after a step, and their enter and exit callbacks.
#include "platform/physics/bullet/PhysicsWorld.h"

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/PhysicsWorldDetail.h"

#include <algorithm>

using namespace physics_detail;

namespace {

// Contact points closer than this count as touching for triggers.
constexpr btScalar kTouchDistance = btScalar(1e-4);

} // namespace

// ------------------------------------------------------------------------- triggers

void PhysicsWorld::CollectTriggers() {
    m_touching.clear();
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const ObjectInfo* i0 = InfoOf(m->getBody0());
        const ObjectInfo* i1 = InfoOf(m->getBody1());
        if (!i0 || !i1 || (i0->kind != ObjectKind::Trigger && i1->kind != ObjectKind::Trigger))
            continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > kTouchDistance)
                continue;
            ColliderState* a = ResolveCollider(*i0, p.m_index0);
            ColliderState* b = ResolveCollider(*i1, p.m_index1);
            if (!a || !b || a == b || !ProjectSettings::LayersCollide(a->layer, b->layer))
                continue;
            if (a->order > b->order)
                std::swap(a, b);
            TouchPair pair;
            pair.a = a->order;
            pair.b = b->order;
            pair.colliderA = a->ref;
            pair.colliderB = b->ref;
            if (a->owner && a->owner->rigidbody->gameObject() != a->collider->gameObject())
                pair.bodyA = Ref<GameObject>(a->owner->rigidbody->gameObject());
            if (b->owner && b->owner->rigidbody->gameObject() != b->collider->gameObject())
                pair.bodyB = Ref<GameObject>(b->owner->rigidbody->gameObject());
            m_touching.push_back(pair);
        }
    }
    // Several contacts, manifolds or compound parts of one pair make one touch.
    std::sort(m_touching.begin(), m_touching.end());
    m_touching.erase(std::unique(m_touching.begin(), m_touching.end()), m_touching.end());

    // Exits before enters, each in pair order: the same every run. Enters wait in a kept list
    // (std::stable_partition would take a fresh buffer at every event).
    m_events.clear();
    m_enters.clear();
    size_t i = 0, j = 0;
    while (i < m_prevTouching.size() || j < m_touching.size()) {
        if (j == m_touching.size() || (i < m_prevTouching.size() && m_prevTouching[i] < m_touching[j]))
            m_events.push_back({m_prevTouching[i++], false});
        else if (i == m_prevTouching.size() || m_touching[j] < m_prevTouching[i])
            m_enters.push_back({m_touching[j++], true});
        else {
            ++i;
            ++j;
        }
    }
    m_events.insert(m_events.end(), m_enters.begin(), m_enters.end());
    m_enters.clear();
    std::swap(m_prevTouching, m_touching);
}

void PhysicsWorld::DeliverTriggers() {
    // m_events is a snapshot: callbacks may destroy or deactivate anything, every target and
    // argument is looked up again through its handle before each call.
    for (const TriggerEvent& e : m_events) {
        const TouchPair& p = e.pair;
        if (Collider* a = p.colliderA.Get())
            Deliver(a->gameObject(), p.colliderB, e.enter);
        Deliver(p.bodyA.Get(), p.colliderB, e.enter);
        if (Collider* b = p.colliderB.Get())
            Deliver(b->gameObject(), p.colliderA, e.enter);
        Deliver(p.bodyB.Get(), p.colliderA, e.enter);
    }
    m_events.clear();
}

void PhysicsWorld::Deliver(GameObject* target, const Ref<Collider>& other, bool enter) {
    if (!target || !other)
        return;
    m_callTargets.clear();
    for (const auto& c : target->components())
        m_callTargets.emplace_back(c.get());
    for (const Ref<Component>& ref : m_callTargets) {
        Component* c = ref.Get();
        Collider* o = other.Get();
        if (!c || !o || !c->isActiveAndEnabled())
            continue;
        if (enter)
            c->OnTriggerEnter(*o);
        else
            c->OnTriggerExit(*o);
    }
}
