#pragma once
// The finish point of a road: builds its gate, settles it onto the ground, and ends the race
// when the player's car arrives.

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"

class MapFinish;
class Reflector;

class FinishPointCon : public Component {
public:
    bool isEnableTrigger = true;
    bool isFirstRoad = false;
    Ref<MapFinish> mapFinish;
    bool isFinish = false;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    void DisableTrigger() { isEnableTrigger = false; }
    void FirstRoad() { isFirstRoad = true; }
    // One try of the ground snap; true once the finish stands on the ground.
    bool SnapToGround();

    static void Reflect(Reflector& r);

private:
    Coroutine SetUp();
};
