#pragma once
// Moves the background camera slowly across a bounded range in proportion to the car's
// progress through the level: the background's parallax.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

class MapInfo;
class Reflector;

class BgCon : public Component {
public:
    Ref<Transform> bgCameraTran;
    float cameraMinX = 0;
    float cameraMaxX = 0;
    float cameraMinY = 0;
    float cameraMaxY = 0;
    float moveScale = 0.2f;
    Vector2 cameraPosSize;
    Ref<MapInfo> mapInfo;
    Vector2 mapSize;
    Vector3 targetPos;
    bool isStart = false;

    void InitData(Transform* cameraTran);
    void FixedUpdate() override;
    // Where the background camera goes for a car at p.
    Vector3 TargetFor(const Vector3& p) const;

    static void Reflect(Reflector& r);

private:
    void OnStartGame() { isStart = true; }
    void OnGameFailure() { isStart = false; }
};
