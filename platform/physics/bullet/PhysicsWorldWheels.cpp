// The physics world: the raycast wheels, springs and the tyre solver.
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
#include <cmath>

using namespace physics_detail;

// ------------------------------------------------------------------------- wheels

namespace {
// Sequential passes over the tyre contacts of one step.
constexpr int kTyreIterations = 6;
// A spring within this of full compression counts as bottomed out.
constexpr btScalar kBottomedOut = btScalar(1e-3);

// Velocity of a body's point after the coming step's gravity and accumulated forces, before
// contacts: what the tyres must cancel so that a car at rest stays at rest.
btVector3 PredictedPointVelocity(const btRigidBody& rb, const btVector3& rel, btScalar dt) {
    const btVector3 v = rb.getLinearVelocity() +
                        (rb.getTotalForce() * rb.getInvMass() + rb.getGravity() * rb.getLinearFactor()) * dt;
    const btVector3 w = rb.getAngularVelocity() + (rb.getInvInertiaTensorWorld() * rb.getTotalTorque()) * dt;
    return v + w.cross(rel);
}

// Velocity change along dir at a point per unit impulse along dir there; mirrors applyImpulse.
btScalar InverseMassAt(const btRigidBody& rb, const btVector3& rel, const btVector3& dir) {
    if (rb.getInvMass() == 0)
        return 0;
    const btVector3 lf = rb.getLinearFactor();
    const btScalar linear = rb.getInvMass() * (dir * lf).dot(dir);
    const btVector3 dw = (rb.getInvInertiaTensorWorld() * rel.cross(dir * lf)) * rb.getAngularFactor();
    return linear + dw.cross(rel).dot(dir);
}

btScalar WheelRadius(const RaycastWheel& w) {
    return std::max(w.radius, 0.01f);
}
btScalar WheelInertia(const RaycastWheel& w) {
    const btScalar r = WheelRadius(w);
    return btScalar(0.5) * std::max(w.mass, 0.01f) * r * r;
}
btVector3 RelativeVelocity(const btRigidBody& car, const btVector3& rel, const btRigidBody* ground,
                           const btVector3& groundRel, bool predicted, btScalar dt) {
    btVector3 v = predicted ? PredictedPointVelocity(car, rel, dt) : car.getVelocityInLocalPoint(rel);
    if (ground)
        v -= predicted ? PredictedPointVelocity(*ground, groundRel, dt)
                       : ground->getVelocityInLocalPoint(groundRel);
    return v;
}
void Push(btRigidBody& car, const btVector3& impulse, const btVector3& rel, btRigidBody* ground,
          const btVector3& groundRel) {
    car.applyImpulse(impulse, rel);
    if (ground)
        ground->applyImpulse(-impulse, groundRel);
}
} // namespace

void PhysicsWorld::UpdateWheels(float dt, bool applyForces) {
    // Rays and spring forces first, all from the same velocities, so that no wheel's push
    // colours another's damper; then the stops and tyres, which are constraints, in turn.
    for (auto& w : m_wheels)
        ProbeWheel(*w, dt, applyForces);
    if (!applyForces)
        return;
    for (auto& w : m_wheels)
        if (w->hit)
            Push(*w->owner->body, w->up * w->normalImpulse, w->relContact, w->ground, w->groundContact);
    for (auto& w : m_wheels)
        SetUpTyre(*w, dt);
    SolveTyres(dt);
    for (auto& wp : m_wheels) {
        WheelState& w = *wp;
        RaycastWheel& wh = *w.wheel;
        if (w.contact) {
            // Slips as they are after the solve, for the caller to read.
            const btVector3 v = RelativeVelocity(*w.owner->body, w.relApp, w.ground, w.groundRel, false, dt);
            const btScalar along = v.dot(w.forward);
            const btScalar scale = std::max(btScalar(1), std::abs(along));
            wh.m_hit.forwardSlip =
                static_cast<float>((along - wh.m_angularVelocity * WheelRadius(wh)) / scale);
            wh.m_hit.sidewaySlip = static_cast<float>(v.dot(w.side) / scale);
        }
        wh.m_spinAngle = std::fmod(wh.m_spinAngle + wh.m_angularVelocity * dt * Mathf::Rad2Deg, 360.0f);
    }
}

void PhysicsWorld::ProbeWheel(WheelState& w, float dt, bool applyForces) {
    RaycastWheel& wh = *w.wheel;
    const btScalar r = WheelRadius(wh);
    const btScalar travel = std::max(wh.suspensionDistance, 0.0f);
    w.hit = w.contact = false;
    w.ground = nullptr;
    w.normalImpulse = 0;
    w.tyreImpulse = w.brakeImpulse = w.sideImpulse = 0;

    BodyState* b = w.owner;
    RayResult hit;
    bool found = false;
    if (b && b->inWorld) {
        const btTransform& pose = b->body->getWorldTransform();
        w.up = pose.getBasis().getColumn(1);
        const btVector3 mount = pose * (w.mountInBody - ToBt(b->centerOfMass));
        // The ray starts one radius above the mount, so a wheel pushed up into the ground by a
        // hard landing still finds it; its far end is the tyre's bottom at full droop.
        uint32_t mask = static_cast<uint32_t>(wh.layerMask);
        if (wh.ignoreCarLayer)
            mask &= ~LayerBit(b->rigidbody->gameObject()->layer());
        found = Raycast(mount + w.up * r, mount - w.up * (travel + r), mask, false, b, hit);
    }
    if (!found) {
        wh.m_grounded = false;
        wh.m_bottomedOut = false;
        wh.m_overExtended = true;
        wh.m_springLength = travel;
        wh.m_hit = WheelHit{};
        if (applyForces) {
            // Free spin: the motor speeds it up, the brake slows it down to a stop.
            const btScalar inertia = WheelInertia(wh);
            btScalar spin = wh.m_angularVelocity + wh.motorTorque * dt / inertia;
            const btScalar brake = std::abs(wh.brakeTorque) * dt / inertia;
            spin = spin > 0 ? std::max(btScalar(0), spin - brake) : std::min(btScalar(0), spin + brake);
            wh.m_angularVelocity = static_cast<float>(spin);
        }
        return;
    }
    w.hit = true;
    w.point = hit.point;
    w.normal = hit.normal;
    w.reach = hit.fraction * (travel + 2 * r) - 2 * r;
    const btScalar springLength = std::clamp(w.reach, btScalar(0), travel);
    wh.m_grounded = true;
    wh.m_springLength = static_cast<float>(springLength);
    wh.m_bottomedOut = w.reach <= kBottomedOut;
    wh.m_overExtended = false;
    wh.m_hit.point = FromBt(hit.point);
    wh.m_hit.normal = FromBt(hit.normal);
    wh.m_hit.collider = hit.collider->ref;
    if (!applyForces)
        return;

    btRigidBody& rb = *b->body;
    // Ground that moves (a body, or a kinematic platform) takes part in the contact.
    btRigidBody* ground = btRigidBody::upcast(const_cast<btCollisionObject*>(hit.object));
    if (ground && ground->getInvMass() == 0 && !ground->isKinematicObject())
        ground = nullptr;
    w.ground = ground;
    w.relContact = hit.point - rb.getCenterOfMassPosition();
    w.groundContact = ground ? hit.point - ground->getCenterOfMassPosition() : btVector3(0, 0, 0);

    // Suspension: a spring about the target position plus a damper, pushing only.
    const btScalar compression = travel - springLength;
    const btScalar target = std::clamp(wh.targetPosition, 0.0f, 1.0f) * travel;
    const btScalar speed = -RelativeVelocity(rb, w.relContact, ground, w.groundContact, false, dt).dot(w.up);
    w.normalImpulse = std::max(btScalar(0), wh.spring * (compression - target) + wh.damper * speed) * dt;
}

void PhysicsWorld::RefreshSpring(WheelState& w) {
    if (!w.owner || !w.owner->inWorld)
        return;
    if (!w.hit) {
        ProbeWheel(w, 0, false); // it was in the air: it may have come down on something
        return;
    }
    RaycastWheel& wh = *w.wheel;
    const btTransform& pose = w.owner->body->getWorldTransform();
    const btVector3 up = pose.getBasis().getColumn(1);
    const btScalar facing = up.dot(w.normal);
    if (facing < btScalar(0.1))
        return;
    const btVector3 mount = pose * (w.mountInBody - ToBt(w.owner->centerOfMass));
    const btScalar reach = (mount - w.point).dot(w.normal) / facing - WheelRadius(wh);
    wh.m_springLength =
        static_cast<float>(std::clamp(reach, btScalar(0), btScalar(std::max(wh.suspensionDistance, 0.0f))));
    wh.m_bottomedOut = reach <= kBottomedOut;
}

void PhysicsWorld::SetUpTyre(WheelState& w, float dt) {
    if (!w.hit)
        return;
    RaycastWheel& wh = *w.wheel;
    btRigidBody& rb = *w.owner->body;
    const btScalar r = WheelRadius(wh);

    // Bump stop: the car may close in on the ground only as far as the spring can still give
    // in this step; once past it, it is eased back out. Looking one step ahead keeps a hard
    // landing from burying the wheel for a frame.
    {
        const btScalar approach =
            RelativeVelocity(rb, w.relContact, w.ground, w.groundContact, true, dt).dot(w.up);
        const btScalar wanted =
            w.reach > 0 ? -w.reach / dt : std::min(btScalar(0.5) * -w.reach / dt, btScalar(1));
        const btScalar k = InverseMassAt(rb, w.relContact, w.up);
        if (approach < wanted && k > 0) {
            const btScalar j = (wanted - approach) / k;
            Push(rb, w.up * j, w.relContact, w.ground, w.groundContact);
            w.normalImpulse += j;
        }
    }
    const btScalar load = w.normalImpulse / dt;
    wh.m_hit.force = static_cast<float>(load);

    // Tyre frame on the ground.
    const btVector3 forward = rb.getWorldTransform().getBasis().getColumn(2);
    btVector3 along = forward - w.normal * forward.dot(w.normal);
    if (along.length2() < btScalar(1e-8))
        return; // the car stands on its nose: no rolling direction
    along.normalize();
    w.forward = along;
    w.side = along.cross(w.normal).normalized();
    const btVector3 app = w.point + w.up * wh.forceAppPointDistance;
    w.relApp = app - rb.getCenterOfMassPosition();
    w.groundRel = w.ground ? app - w.ground->getCenterOfMassPosition() : btVector3(0, 0, 0);
    w.invMassForward =
        InverseMassAt(rb, w.relApp, along) + (w.ground ? InverseMassAt(*w.ground, w.groundRel, along) : 0);
    w.invMassSide =
        InverseMassAt(rb, w.relApp, w.side) + (w.ground ? InverseMassAt(*w.ground, w.groundRel, w.side) : 0);
    w.tyreLimit = std::max(0.0f, wh.forwardFriction) * w.normalImpulse;
    w.sideLimit = std::max(0.0f, wh.sidewaysFriction) * w.normalImpulse;
    btScalar resist = std::abs(wh.brakeTorque) + std::max(0.0f, wh.rollingResistance) * load * r;
    if (std::abs(wh.motorTorque) < btScalar(1e-3)) {
        const btScalar groundSpeed =
            RelativeVelocity(rb, w.relApp, w.ground, w.groundRel, true, dt).dot(along);
        if (std::abs(groundSpeed) < btScalar(0.3) && std::abs(wh.m_angularVelocity * r) < btScalar(0.3))
            resist += std::max(0.0f, wh.standstillFriction) * load * r;
    }
    w.brakeLimit = resist * dt;
    w.contact = true;
    wh.m_angularVelocity += static_cast<float>(wh.motorTorque * dt / WheelInertia(wh));
    wh.m_hit.forwardDir = FromBt(along);
    wh.m_hit.sidewaysDir = FromBt(w.side);
}

namespace {
// What a body's point velocity gains from the coming step's forces: the same for every pass of the
// solve (impulses change a body's velocity, never its forces), so it is worked out once. Adding it
// to the velocity later is the very sum PredictedPointVelocity makes, to the bit.
void GainOf(const btRigidBody& rb, btScalar dt, btVector3& linear, btVector3& angular) {
    linear = (rb.getTotalForce() * rb.getInvMass() + rb.getGravity() * rb.getLinearFactor()) * dt;
    angular = (rb.getInvInertiaTensorWorld() * rb.getTotalTorque()) * dt;
}
btVector3 GainedPointVelocity(const btRigidBody& rb, const btVector3& linear, const btVector3& angular,
                              const btVector3& rel) {
    const btVector3 v = rb.getLinearVelocity() + linear;
    const btVector3 w = rb.getAngularVelocity() + angular;
    return v + w.cross(rel);
}
} // namespace

void PhysicsWorld::SolveTyres(float dt) {
    // Each wheel has two limited constraints: the tyre makes the wheel roll on the ground (up
    // to its grip) and the brake holds the spin at 0 (up to its torque, rolling resistance
    // included). The wheel's inertia is tiny next to the car's, so iterating the two against
    // each other would crawl; each wheel solves its pair exactly instead, trying in turn:
    // both hold (standing still), the brake gives (rolling), the tyre gives (locked skid), both
    // give (spinning or skidding wheel). Passes over all wheels settle how they share the car.
    //
    // What stays the same through the passes is gathered first: the wheels in contact, their
    // radius and inertia, and their bodies' gains from this step's forces.
    m_tyreContacts.clear();
    for (auto& wp : m_wheels) {
        WheelState& w = *wp;
        if (!w.contact || w.invMassForward < btScalar(1e-9))
            continue;
        TyreContact c;
        c.w = &w;
        c.wheel = w.wheel;
        c.car = w.owner->body.get();
        c.r = WheelRadius(*w.wheel);
        c.inertia = WheelInertia(*w.wheel);
        c.rollMass = c.r * c.r / c.inertia + w.invMassForward;
        GainOf(*c.car, dt, c.carLinear, c.carAngular);
        if (w.ground)
            GainOf(*w.ground, dt, c.groundLinear, c.groundAngular);
        m_tyreContacts.push_back(c);
    }
    // Ground velocity of the contact point relative to the car's, as RelativeVelocity predicts it.
    auto velocity = [](const TyreContact& c) {
        const WheelState& w = *c.w;
        btVector3 v = GainedPointVelocity(*c.car, c.carLinear, c.carAngular, w.relApp);
        if (w.ground)
            v -= GainedPointVelocity(*w.ground, c.groundLinear, c.groundAngular, w.groundRel);
        return v;
    };
    for (int iteration = 0; iteration < kTyreIterations; ++iteration) {
        for (const TyreContact& c : m_tyreContacts) {
            WheelState& w = *c.w;
            RaycastWheel& wh = *c.wheel;
            btRigidBody& rb = *c.car;
            const btScalar r = c.r;
            const btScalar inertia = c.inertia;
            const btScalar v = velocity(c).dot(w.forward);
            const btScalar spin = wh.m_angularVelocity;
            const btScalar P = w.tyreImpulse, B = w.brakeImpulse;
            const btScalar Pmax = w.tyreLimit, Bmax = w.brakeLimit;
            auto brakeToStop = [&](btScalar spinNow) { return B - spinNow * inertia; }; // total that stops it
            btScalar newP, newB;

            const btScalar stopP = P - v / w.invMassForward;
            const btScalar stopB = brakeToStop(spin - (stopP - P) * r / inertia);
            if (std::abs(stopP) <= Pmax && std::abs(stopB) <= Bmax) {
                newP = stopP; // both hold
                newB = stopB;
            } else {
                newB = std::clamp(stopB, -Bmax, Bmax);
                const btScalar braked = spin + (newB - B) / inertia;
                const btScalar rollP = P + (braked * r - v) / c.rollMass;
                if (std::abs(stopB) > Bmax && std::abs(rollP) <= Pmax) {
                    newP = rollP; // the brake gives: the wheel rolls
                } else {
                    newP =
                        std::clamp(std::abs(stopB) <= Bmax ? stopP : rollP, -Pmax, Pmax); // the tyre slides
                    newB = std::clamp(brakeToStop(spin - (newP - P) * r / inertia), -Bmax, Bmax);
                }
            }
            wh.m_angularVelocity = static_cast<float>(spin + (-(newP - P) * r + (newB - B)) / inertia);
            w.tyreImpulse = newP;
            w.brakeImpulse = newB;
            Push(rb, w.forward * (newP - P), w.relApp, w.ground, w.groundRel);

            // Sideways grip: no sliding along the axle.
            if (w.invMassSide > btScalar(1e-9)) {
                const btScalar sideSpeed = velocity(c).dot(w.side);
                const btScalar side =
                    std::clamp(w.sideImpulse - sideSpeed / w.invMassSide, -w.sideLimit, w.sideLimit);
                Push(rb, w.side * (side - w.sideImpulse), w.relApp, w.ground, w.groundRel);
                w.sideImpulse = side;
            }
        }
    }
}
