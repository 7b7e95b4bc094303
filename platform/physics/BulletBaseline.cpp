/*
 * Simulates a sprung car box on a triangle mesh inside a private Bullet world. The constructor
 * builds the track, the car and the optional sensor; each Step then casts the wheel rays, turns
 * hits into forces, lets Bullet integrate them and brings the sensor along. Bullet places a body
 * by its centre of mass while callers speak of the car's origin, so positions are converted on the
 * way in and out. Whatever moves the car after construction must end in MoveSensor, because Bullet
 * does not tie the two together.
 */
#include "platform/physics/BulletBaseline.h"

#include "platform/core/Mesh.h"
#include "platform/physics/bullet/BulletMath.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <vector>

namespace {

// The closest hit that is not the car itself (the rays start inside its box).
class NotTheCar final : public btCollisionWorld::ClosestRayResultCallback {
public:
    NotTheCar(const btVector3& from, const btVector3& to, const btCollisionObject* car,
              const btCollisionObject* sensor)
        : ClosestRayResultCallback(from, to), m_car(car), m_sensor(sensor) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; // as our world casts
    }
    // Runs before an object's shape is tested, so a skipped object cannot shorten the ray. A null
    // sensor excludes nothing, and the base call keeps Bullet's group and mask filter.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != m_car && o != m_sensor && ClosestRayResultCallback::needsCollision(proxy);
    }

private:
    const btCollisionObject* m_car;
    const btCollisionObject* m_sensor;
};

} // namespace

// Members are destroyed from the last one up: collision objects go before their shapes, the track
// shape before the arrays it reads, and the world after them. Keep that order when adding members.
struct BulletBaseline::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Bullet reads both arrays in place, so they must not grow or move once trackData exists.
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> trackData;
    std::unique_ptr<btBvhTriangleMeshShape> trackShape;
    std::unique_ptr<btCollisionObject> track;

    std::unique_ptr<btBoxShape> carBox;
    std::unique_ptr<btCompoundShape> carShape;
    std::unique_ptr<btRigidBody> car;
    std::unique_ptr<btBoxShape> sensorBox;
    std::unique_ptr<btBoxShape> extraBox;
    std::vector<std::unique_ptr<btCollisionObject>> extras;
    std::unique_ptr<btCollisionObject> sensor;
    btTransform sensorInBody; // from the centre of mass
    CarSetup setup;

    void MoveSensor() {
        if (!sensor)
            return;
        sensor->setWorldTransform(car->getWorldTransform() * sensorInBody);
        // Refits the broadphase bounds at once, so queries made before the next step find the
        // sensor in its new place.
        world.updateSingleAabb(sensor.get());
    }
};

BulletBaseline::BulletBaseline(const Mesh& trackMesh, const CarSetup& setup) : m(std::make_unique<Impl>()) {
    m->setup = setup;
    m->world.setGravity(btVector3(0, btScalar(-9.81), 0));
    for (const Vector3& v : trackMesh.vertices)
        m->vertices.insert(m->vertices.end(), {v.x, v.y, v.z});
    m->indices = trackMesh.triangles;
    m->trackData = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m->indices.size() / 3), m->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(trackMesh.vertices.size()), m->vertices.data(),
        static_cast<int>(3 * sizeof(btScalar)));
    // Builds the tree over the triangles right here, so both arrays must already be filled.
    m->trackShape = std::make_unique<btBvhTriangleMeshShape>(m->trackData.get(), true);
    m->track = std::make_unique<btCollisionObject>();
    m->track->setCollisionShape(m->trackShape.get());
    m->world.addCollisionObject(m->track.get());

    // The body's frame is its centre of mass, the car's origin sits -centerOfMass from it.
    const btVector3 com = ToBt(setup.centerOfMass);
    m->carBox = std::make_unique<btBoxShape>(ToBt(setup.boxSize * 0.5f));
    // Bullet keeps the margin inside the box; small boxes need a small one (as our world sets it).
    const btVector3 half = ToBt(setup.boxSize * 0.5f);
    // The default box has half extents (0.9, 0.3, 1.8), so min(0.04, 0.15) gives 0.04; a box 0.1 m
    // thin gets 0.025.
    m->carBox->setMargin(std::min(btScalar(0.04), btScalar(0.5) * half[half.minAxis()]));
    m->carShape = std::make_unique<btCompoundShape>();
    m->carShape->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(setup.boxCenter) - com),
                               m->carBox.get());
    btVector3 inertia;
    // Needs the child in place, since a compound takes its inertia from its bounding box.
    m->carShape->calculateLocalInertia(setup.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(setup.mass, nullptr, m->carShape.get(), inertia);
    info.m_friction = btScalar(0.6);
    m->car = std::make_unique<btRigidBody>(info);
    m->car->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(setup.start) + com));
    // Bullet would otherwise put a resting car to sleep, and applyForce does not wake it.
    m->car->setActivationState(DISABLE_DEACTIVATION);
    // The two factors hold the car to the world's YZ plane: it can drive, rise and pitch, but
    // forces cannot make it drift sideways, roll or yaw.
    m->car->setLinearFactor(btVector3(0, 1, 1));
    m->car->setAngularFactor(btVector3(1, 0, 0));
    m->car->setDamping(0, setup.angularDamping);
    if (setup.sweepFastMotion) {
        btVector3 lo, hi;
        m->carShape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 extent = hi - lo;
        // For the default box the shortest side of 0.6 gives 0.3, so sweeping starts once a step
        // moves the car more than 0.15 m, with a sphere of radius 0.24.
        const btScalar radius = btScalar(0.5) * extent[extent.minAxis()];
        m->car->setCcdMotionThreshold(radius * btScalar(0.5));
        m->car->setCcdSweptSphereRadius(radius * btScalar(0.8));
    }
    m->world.addRigidBody(m->car.get());

    if (setup.sensorSize.x > 0 && setup.sensorSize.y > 0 && setup.sensorSize.z > 0) {
        m->sensorBox = std::make_unique<btBoxShape>(ToBt(setup.sensorSize * 0.5f));
        m->sensor = std::make_unique<btCollisionObject>();
        m->sensor->setCollisionShape(m->sensorBox.get());
        m->sensor->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
        m->sensor->forceActivationState(DISABLE_DEACTIVATION);
        m->sensorInBody = btTransform(btQuaternion::getIdentity(), ToBt(setup.sensorCenter) - com);
        m->sensor->setWorldTransform(m->car->getWorldTransform() * m->sensorInBody);
        m->world.addCollisionObject(m->sensor.get());
    }
}

// The world keeps raw pointers and outlives these objects, so they are taken out while still
// alive; its own destructor walks whatever is still listed.
BulletBaseline::~BulletBaseline() {
    for (auto& o : m->extras)
        m->world.removeCollisionObject(o.get());
    if (m->sensor)
        m->world.removeCollisionObject(m->sensor.get());
    m->world.removeRigidBody(m->car.get());
    m->world.removeCollisionObject(m->track.get());
}

// The wheels only add up forces; pose and velocity stay fixed until stepSimulation, so the order
// of the mounts does not matter.
void BulletBaseline::Step(float dt, bool pushThisStep) {
    const CarSetup& s = m->setup;
    btRigidBody& car = *m->car;
    const btTransform& pose = car.getWorldTransform();
    const btVector3 up = pose.getBasis().getColumn(1);
    const btVector3 forward = pose.getBasis().getColumn(2);
    const bool push = pushThisStep && (s.topSpeed <= 0 || car.getLinearVelocity().dot(forward) < s.topSpeed);
    for (const Vector3& mountLocal : s.wheelMounts) {
        const btVector3 mount = pose * (ToBt(mountLocal) - ToBt(s.centerOfMass));
        const btVector3 from = mount + up * s.radius;
        const btVector3 to = mount - up * (s.travel + s.radius);
        NotTheCar hit(from, to, m->car.get(), m->sensor.get());
        m->world.rayTest(from, to, hit);
        if (!hit.hasHit())
            continue;
        // Distance along the ray, less the radius above the mount and the wheel's own radius. By
        // default the ray is 1 m long: a hit at fraction 0.85 gives 0.85 - 0.7 = 0.15, and one
        // nearer than 0.7 clamps to 0, fully compressed.
        const btScalar length =
            std::clamp(hit.m_closestHitFraction * (s.travel + 2 * s.radius) - 2 * s.radius, btScalar(0),
                       btScalar(s.travel));
        const btVector3 rel = hit.m_hitPointWorld - car.getCenterOfMassPosition();
        // Positive while the suspension is being compressed, so the damper then adds to the
        // spring.
        const btScalar speed = -car.getVelocityInLocalPoint(rel).dot(up);
        // The spring is neutral at length 0.15 by default and gives 35000 * 0.15 = 5250 N at
        // length 0. The floor at zero keeps a drooping wheel from pulling the car down.
        const btScalar force =
            std::max(btScalar(0), s.spring * (s.travel - length - s.target * s.travel) + s.damper * speed);
        car.applyForce(up * force + (push ? forward * s.driveForce : btVector3(0, 0, 0)), rel);
    }
    // With zero substeps Bullet advances once by exactly dt and carries no time over. It then
    // clears the applied forces, so each Step has to add them anew.
    m->world.stepSimulation(dt, 0);
    m->MoveSensor();
}

Vector3 BulletBaseline::carPosition() const {
    const btTransform& pose = m->car->getWorldTransform();
    return FromBt(pose * -ToBt(m->setup.centerOfMass));
}

void BulletBaseline::SetCarPosition(const Vector3& p) {
    btTransform pose = m->car->getWorldTransform();
    pose.setOrigin(ToBt(p) + pose.getBasis() * ToBt(m->setup.centerOfMass));
    m->car->setWorldTransform(pose);
    m->car->setInterpolationWorldTransform(pose);
    m->MoveSensor();
}

void BulletBaseline::SetCarPose(const Vector3& origin, const Quaternion& rotation, const Vector3& velocity) {
    btTransform pose(ToBt(rotation), btVector3(0, 0, 0));
    // The new rotation must already be in the pose, because the offset to the centre of mass turns
    // with the car.
    pose.setOrigin(ToBt(origin) + pose.getBasis() * ToBt(m->setup.centerOfMass));
    m->car->setWorldTransform(pose);
    m->car->setInterpolationWorldTransform(pose);
    m->car->setLinearVelocity(ToBt(velocity));
    m->car->setAngularVelocity(btVector3(0, 0, 0));
    m->MoveSensor();
}

void BulletBaseline::AddStaticBox(const Vector3& at) {
    // All extra boxes share one shape, made on first use from half extents.
    if (!m->extraBox)
        m->extraBox = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(m->extraBox.get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(at)));
    m->world.addCollisionObject(o.get());
    m->extras.push_back(std::move(o));
}
