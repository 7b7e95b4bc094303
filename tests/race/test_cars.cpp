// The shipped cars as content: each one's crash throws its body pieces apart.

#include "RaceFixture.h"

#include "foundation/OrnEvents.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <vector>

namespace {
class CarCrashTest : public RaceTest, public ::testing::WithParamInterface<int> {};
} // namespace

// A crash gives every body piece the push away from the sensor, so the wreck flies apart rather
// than falling in a heap where the car was; the driver is thrown out with the rest.
TEST_P(CarCrashTest, TheBodyPiecesFlyApart) {
    const int carId = GetParam();
    StartLevel(1, 1, carId);
    ASSERT_NE(car(), nullptr) << "car " << carId;
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, 1.0f);
    engine->RunFrames(1);
    // Upside down onto the flat start: the roof meets the road.
    const Vector3 p = car()->CarPosition();
    car()->body()->SetRotation(Quaternion::Euler(180, 0, 0));
    car()->body()->SetPosition(p + Vector3(0, 0.3f, 0));
    Transform* carRoot = car()->transform();
    const int carBoom = LayerMask::NameToLayer("CarBoom");
    std::vector<Rigidbody*> pieces;
    for (int frame = 0; frame < 30 && pieces.empty(); ++frame) {
        engine->RunFrames(1);
        for (int i = 0; i < carRoot->childCount(); ++i)
            if (GameObject* go = carRoot->GetChild(i)->gameObject(); go->layer() == carBoom)
                pieces.push_back(go->GetComponent<Rigidbody>());
    }
    ASSERT_GE(pieces.size(), 7u) << "car " << carId
                                 << ": hood, rear, doors, cabin, bumpers and driver at least";
    const auto driver = std::find_if(pieces.begin(), pieces.end(), [](Rigidbody* rb) {
        return rb && rb->gameObject()->name() == "Driver";
    });
    ASSERT_NE(driver, pieces.end()) << "car " << carId << " has no driver among its pieces";
    const Vector3 driverBefore = (*driver)->transform()->position();
    float zMin = 1e9f, zMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
    for (Rigidbody* rb : pieces) {
        ASSERT_NE(rb, nullptr);
        EXPECT_GT(rb->velocity().magnitude(), 8.0f)
            << "car " << carId << ": " << rb->gameObject()->name() << " was not thrown";
        const Vector3 q = rb->transform()->position();
        zMin = std::min(zMin, q.z), zMax = std::max(zMax, q.z), yMin = std::min(yMin, q.y),
        yMax = std::max(yMax, q.y);
    }
    const float spreadBefore = (zMax - zMin) + (yMax - yMin);
    // Past the crash's moment of slow motion, then a quarter second at full speed.
    engine->RunFrames(static_cast<int>(GameCon::kCrashSlowMotionSeconds * 60) + 15);
    zMin = 1e9f, zMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
    for (Rigidbody* rb : pieces) {
        const Vector3 q = rb->transform()->position();
        zMin = std::min(zMin, q.z), zMax = std::max(zMax, q.z), yMin = std::min(yMin, q.y),
        yMax = std::max(yMax, q.y);
    }
    EXPECT_GT((zMax - zMin) + (yMax - yMin), spreadBefore + 8.0f) << "car " << carId;
    EXPECT_GT(((*driver)->transform()->position() - driverBefore).magnitude(), 3.0f)
        << "car " << carId << ": the driver stayed in the wreck";
}

INSTANTIATE_TEST_SUITE_P(Cars, CarCrashTest, ::testing::Range(1, 9));
