/*
 * Builds the gate under the finish point, drops the point onto the ground and reports the car's
 * arrival. Start runs SetUp as a coroutine, which retries SnapToGround once a frame until it
 * succeeds.
 */
#include "race/FinishPointCon.h"

#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Reflector.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "race/MapFinish.h"

void FinishPointCon::Reflect(Reflector& r) {
    r.Field("isEnableTrigger", &FinishPointCon::isEnableTrigger);
    r.Field("isFirstRoad", &FinishPointCon::isFirstRoad);
}

void FinishPointCon::Start() {
    StartCoroutine(SetUp());
}

Coroutine FinishPointCon::SetUp() {
    if (GameObject* gate = InstantiatePath("MapObject/MapFinish", transform()))
        mapFinish = Ref<MapFinish>(gate->GetComponent<MapFinish>());
    // GroundManager's flags reach the gate here: isFirstRoad is read once, so FirstRoad() must be
    // called before this point to change the arch.
    gameObject()->SetTag(std::string(OrnGameConfig::T_LevelFinish));
    if (isFirstRoad && mapFinish)
        mapFinish->FirstRoad();
    while (!SnapToGround())
        co_await NextFrame{};
}

bool FinishPointCon::SnapToGround() {
    const Vector3 p = transform()->position();
    // Starting 2 above and casting 10 down reaches 8 below the point: from y 5 the ray covers 7 to
    // -3.
    const Vector3 raised = p + Vector3::up * 2.0f;
    // Cast from x = 0 whichever road this is: the roads differ only in x.
    const int ground = LayerMask::NameToLayer("Ground");
    RaycastHit hit;
    if (ground < 0 ||
        !Physics::Raycast(Vector3(0, raised.y, raised.z), Vector3::down, 10.0f, 1 << ground, hit))
        return false;
    // Only y and z come from the hit; x is kept, so a finish on the ghost's road stays there.
    transform()->SetPosition(Vector3(p.x, hit.point.y, hit.point.z));
    return true;
}

void FinishPointCon::OnTriggerEnter(Collider& other) {
    // isFinish lets one arrival through, however many role colliders enter afterwards.
    if (!isEnableTrigger || !other.gameObject()->CompareTag(OrnGameConfig::T_Role) || isFinish)
        return;
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_GameComplete);
    if (mapFinish)
        mapFinish->Complete();
    isFinish = true;
}
