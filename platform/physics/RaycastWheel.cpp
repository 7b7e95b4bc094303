/*
 * Handles a wheel's membership in the physics world and reports its state: ground contact, spin
 * rate, owning body and drawing pose. The contact, spring length and spin values reported here are
 * members that these methods mostly just read. The owning body is looked up lazily and cached.
 */
#include "platform/physics/RaycastWheel.h"

#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/PhysicsWorld.h"

namespace {
uint64_t g_nextWheelOrder = 1;
}

// Each wheel takes the next number, so the order follows construction.
RaycastWheel::RaycastWheel() : m_order(g_nextWheelOrder++) {}

RaycastWheel::~RaycastWheel() {
    if (m_state)
        if (PhysicsWorld* w = PhysicsWorld::Current())
            w->RemoveWheel(*this);
}

void RaycastWheel::OnEnable() {
    // Starts fully extended, so GetWorldPose shows the wheel hanging at the end of its travel.
    m_springLength = suspensionDistance;
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->AddWheel(*this);
}

void RaycastWheel::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->RemoveWheel(*this);
}

float RaycastWheel::rpm() const {
    // Radians per second to turns per minute: 10 rad/s is about 95.5 rpm.
    return m_angularVelocity * 60.0f / (2 * Mathf::PI);
}

bool RaycastWheel::GetGroundHit(WheelHit& hit) const {
    // Leaves hit untouched while the wheel is in the air.
    if (!m_grounded)
        return false;
    hit = m_hit;
    return true;
}

Rigidbody* RaycastWheel::attachedRigidbody() const {
    const uint64_t version = GameObject::structureVersion();
    // The parent chain is searched again only when the structure version has moved on, which keeps
    // repeated calls cheap.
    if (m_bodyVersion != version) {
        m_bodyVersion = version;
        m_body = Ref<Rigidbody>(transform()->gameObject()->GetComponentInParent<Rigidbody>());
    }
    return m_body.Get();
}

void RaycastWheel::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    // The car is the body above the wheel; without one the wheel's own frame stands in.
    const Rigidbody* body = attachedRigidbody();
    const Transform* car = body ? body->transform() : transform();
    const Quaternion carRotation = car->rotation();
    // Moves down the car's up axis by the spring length: an upright car with the mount at y = 1
    // and a length of 0.2 puts the wheel at y = 0.8.
    position = transform()->TransformPoint(center) - carRotation * Vector3::up * m_springLength;
    // The spin is applied first, about the wheel's local x axis, and the car's rotation then
    // carries it into the world; swapping the factors would spin it about the world's x axis.
    rotation = carRotation * Quaternion::AngleAxis(m_spinAngle, Vector3::right);
}

void RaycastWheel::Reflect(Reflector& r) {
    r.Field("radius", &RaycastWheel::radius);
    r.Field("mass", &RaycastWheel::mass);
    r.Field("suspensionDistance", &RaycastWheel::suspensionDistance);
    r.Field("spring", &RaycastWheel::spring);
    r.Field("damper", &RaycastWheel::damper);
    r.Field("targetPosition", &RaycastWheel::targetPosition);
    r.Field("forwardFriction", &RaycastWheel::forwardFriction);
    r.Field("sidewaysFriction", &RaycastWheel::sidewaysFriction);
    r.Field("rollingResistance", &RaycastWheel::rollingResistance);
    r.Field("standstillFriction", &RaycastWheel::standstillFriction);
    r.Field("forceAppPointDistance", &RaycastWheel::forceAppPointDistance);
    r.Field("center", &RaycastWheel::center);
    r.Field("layerMask", &RaycastWheel::layerMask);
    r.Field("ignoreCarLayer", &RaycastWheel::ignoreCarLayer);
    r.Field("motorTorque", &RaycastWheel::motorTorque);
    r.Field("brakeTorque", &RaycastWheel::brakeTorque);
}
