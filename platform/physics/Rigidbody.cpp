/*
 * Drives the Bullet body that a PhysicsWorld keeps for this component in its BodyState. While
 * m_state is set, velocities are read from that body, and writes and forces reach it through
 * Ready; without it, velocities live in the member fields, forces are dropped and the pose is the
 * transform's. Poses are written to the transform alone.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/physics/bullet/BulletMath.h"
#include "platform/physics/bullet/PhysicsWorld.h"

namespace {
// The body ready for use from code: fields set since the last step are in Bullet.
btRigidBody* Ready(BodyState* state) {
    if (!state)
        return nullptr;
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->PrepareBody(*state);
    return state->body.get();
}

// Bullet stores the inverse inertia, with 0 for an axis that cannot be turned. Such an axis stays
// 0 instead of dividing by zero: an inverse of (0.5, 0, 0.25) gives (2, 0, 4).
btVector3 LocalInertia(const btRigidBody& body) {
    const btVector3 inv = body.getInvInertiaDiagLocal();
    return {inv.x() != 0 ? 1 / inv.x() : 0, inv.y() != 0 ? 1 / inv.y() : 0, inv.z() != 0 ? 1 / inv.z() : 0};
}
} // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // The world's record points back at this component, so it must go first. After OnDisable
    // m_state is already null.
    if (m_state)
        if (PhysicsWorld* w = PhysicsWorld::Current())
            w->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->AddBody(*this);
}

void Rigidbody::OnDisable() {
    // RemoveBody copies the velocities back into the member fields, so enabling again resumes the
    // same motion.
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->RemoveBody(*this);
}

Vector3 Rigidbody::velocity() const {
    return m_state ? FromBt(m_state->body->getLinearVelocity()) : m_velocity;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    if (btRigidBody* body = Ready(m_state))
        body->setLinearVelocity(ToBt(v) * body->getLinearFactor());
    else
        m_velocity = v;
}

Vector3 Rigidbody::angularVelocity() const {
    return m_state ? FromBt(m_state->body->getAngularVelocity()) : m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (btRigidBody* body = Ready(m_state))
        body->setAngularVelocity(ToBt(w) * body->getAngularFactor());
    else
        m_angularVelocity = w;
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (m_state)
        return FromBt(m_state->body->getCenterOfMassPosition());
    return transform()->position() + transform()->rotation() * centerOfMass;
}

Vector3 Rigidbody::position() const {
    if (!m_state || transform()->hasChanged)
        return transform()->position(); // a pose set from code wins until the next step
    const btTransform& t = m_state->body->getWorldTransform();
    // Bullet's origin is the centre of mass, so the object's origin lies at minus that offset:
    // with centre (0, -0.5, 0), an unrotated body at height 1 gives 1.5. The state's copy is used
    // because the field may have changed since.
    return FromBt(t * -ToBt(m_state->centerOfMass));
}

void Rigidbody::SetPosition(const Vector3& p) {
    transform()->SetPosition(p);
}

Quaternion Rigidbody::rotation() const {
    if (!m_state || transform()->hasChanged)
        return transform()->rotation();
    return FromBt(m_state->body->getWorldTransform().getRotation());
}

void Rigidbody::SetRotation(const Quaternion& q) {
    transform()->SetRotation(q);
}

void Rigidbody::MovePosition(const Vector3& p) {
    transform()->SetPosition(p);
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    transform()->SetRotation(q);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    btRigidBody* body = Ready(m_state);
    // Zero inverse mass means no force can move the body; returning here also protects the
    // division below.
    if (!body || body->getInvMass() == 0)
        return;
    const btVector3 f = ToBt(force);
    const btScalar mass = 1 / body->getInvMass();
    switch (mode) {
    case ForceMode::Force:
        body->applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        // Bullet divides by mass, so it is multiplied in first: 3 m/s² on 20 kg is 60 N.
        body->applyCentralForce(f * mass);
        break;
    case ForceMode::Impulse:
        body->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        body->applyCentralImpulse(f * mass);
        break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    AddForce(rotation() * force, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    btRigidBody* body = Ready(m_state);
    if (!body || body->getInvMass() == 0)
        return;
    const btVector3 f = ToBt(force);
    // Lever arm from the centre of mass in world axes: a force (0, 0, 10) at (2, 0, 0) gives
    // torque (0, -20, 0).
    const btVector3 rel = ToBt(position) - body->getCenterOfMassPosition();
    const btScalar mass = 1 / body->getInvMass();
    switch (mode) {
    case ForceMode::Force:
        body->applyForce(f, rel);
        break;
    case ForceMode::Acceleration:
        body->applyForce(f * mass, rel);
        break;
    case ForceMode::Impulse:
        body->applyImpulse(f, rel);
        break;
    case ForceMode::VelocityChange:
        body->applyImpulse(f * mass, rel);
        break;
    }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    btRigidBody* body = Ready(m_state);
    if (!body || body->getInvMass() == 0)
        return;
    const btVector3 t = ToBt(torque);
    // Acceleration and VelocityChange ignore the inertia: scale by it in the body's own axes.
    auto withInertia = [body](const btVector3& v) {
        const btMatrix3x3& basis = body->getWorldTransform().getBasis();
        // World to body axes, times inertia per axis, then back. An unrotated body with inertia
        // (2, 4, 6) needs torque (0, 12, 0) for (0, 3, 0).
        return basis * (LocalInertia(*body) * (basis.transpose() * v));
    };
    switch (mode) {
    case ForceMode::Force:
        body->applyTorque(t);
        break;
    case ForceMode::Acceleration:
        body->applyTorque(withInertia(t));
        break;
    case ForceMode::Impulse:
        body->applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        // Adds to the spin directly, so no inertia is involved; the factor scales only the added
        // part.
        body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor());
        break;
    }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    // Spin (0, 2, 0) at a point 3 along z from the centre adds (6, 0, 0).
    if (!m_state)
        return m_velocity + Vector3::Cross(m_angularVelocity, worldPoint - worldCenterOfMass());
    const btRigidBody& body = *m_state->body;
    // Despite its name, the Bullet call takes a world-axes offset from the centre of mass.
    return FromBt(body.getVelocityInLocalPoint(ToBt(worldPoint) - body.getCenterOfMassPosition()));
}

void Rigidbody::Reflect(Reflector& r) {
    r.Field("mass", &Rigidbody::mass);
    r.Field("drag", &Rigidbody::drag);
    r.Field("angularDrag", &Rigidbody::angularDrag);
    r.Field("useGravity", &Rigidbody::useGravity);
    r.Field("isKinematic", &Rigidbody::isKinematic);
    r.Field("constraints", &Rigidbody::constraints);
    r.Field("centerOfMass", &Rigidbody::centerOfMass);
}
