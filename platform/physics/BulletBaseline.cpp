#include "platform/physics/BulletBaseline.h"

#include "platform/core/Mesh.h"
#include "platform/physics/bullet/BulletMath.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <vector>

struct BulletBaseline::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> trackData;
    std::unique_ptr<btBvhTriangleMeshShape> trackShape;
    std::unique_ptr<btCollisionObject> track;

    std::unique_ptr<btBoxShape> carBox;
    std::unique_ptr<btCompoundShape> carShape;
    std::unique_ptr<btRigidBody> car;
    CarSetup setup;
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
    m->trackShape = std::make_unique<btBvhTriangleMeshShape>(m->trackData.get(), true);
    m->track = std::make_unique<btCollisionObject>();
    m->track->setCollisionShape(m->trackShape.get());
    m->world.addCollisionObject(m->track.get());

    m->carBox = std::make_unique<btBoxShape>(ToBt(setup.boxSize * 0.5f));
    m->carShape = std::make_unique<btCompoundShape>();
    m->carShape->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(setup.boxCenter)),
                               m->carBox.get());
    btVector3 inertia;
    m->carShape->calculateLocalInertia(setup.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(setup.mass, nullptr, m->carShape.get(), inertia);
    m->car = std::make_unique<btRigidBody>(info);
    m->car->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(setup.start)));
    m->car->setActivationState(DISABLE_DEACTIVATION);
    m->car->setLinearFactor(btVector3(0, 1, 1));
    m->car->setAngularFactor(btVector3(1, 0, 0));
    m->world.addRigidBody(m->car.get());
}

BulletBaseline::~BulletBaseline() {
    m->world.removeRigidBody(m->car.get());
    m->world.removeCollisionObject(m->track.get());
}

void BulletBaseline::Step(float dt) {
    const CarSetup& s = m->setup;
    btRigidBody& car = *m->car;
    const btTransform& pose = car.getWorldTransform();
    const btVector3 up = pose.getBasis().getColumn(1);
    const btVector3 forward = pose.getBasis().getColumn(2);
    for (const Vector3& mountLocal : s.wheelMounts) {
        const btVector3 mount = pose * ToBt(mountLocal);
        const btVector3 from = mount + up * s.radius;
        const btVector3 to = mount - up * (s.travel + s.radius);
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        m->world.rayTest(from, to, hit);
        if (!hit.hasHit())
            continue;
        const btScalar length =
            std::clamp(hit.m_closestHitFraction * (s.travel + 2 * s.radius) - 2 * s.radius, btScalar(0),
                       btScalar(s.travel));
        const btVector3 rel = hit.m_hitPointWorld - car.getCenterOfMassPosition();
        const btScalar speed = -car.getVelocityInLocalPoint(rel).dot(up);
        const btScalar force =
            std::max(btScalar(0), s.spring * (s.travel - length - s.target * s.travel) + s.damper * speed);
        car.applyForce(up * force + forward * s.driveForce, rel);
    }
    m->world.stepSimulation(dt, 0);
}

Vector3 BulletBaseline::carPosition() const {
    return FromBt(m->car->getWorldTransform().getOrigin());
}

void BulletBaseline::SetCarPosition(const Vector3& p) {
    btTransform pose = m->car->getWorldTransform();
    pose.setOrigin(ToBt(p));
    m->car->setWorldTransform(pose);
    m->car->setInterpolationWorldTransform(pose);
}
