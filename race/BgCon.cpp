/*
 * Slides the background camera inside a fixed rectangle according to where the car stands within
 * the map's bounds. InitData must run first: it stores the camera, reads the bounds, works out
 * both sizes and places the camera at once. FixedUpdate then eases towards a fresh TargetFor
 * result, but only between the start and failure events, which toggle isStart.
 */
#include "race/BgCon.h"

#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "race/CarManager.h"
#include "race/GameCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"

void BgCon::Reflect(Reflector& r) {
    r.Field("bgCameraTran", &BgCon::bgCameraTran);
    r.Field("cameraMinX", &BgCon::cameraMinX);
    r.Field("cameraMaxX", &BgCon::cameraMaxX);
    r.Field("cameraMinY", &BgCon::cameraMinY);
    r.Field("cameraMaxY", &BgCon::cameraMaxY);
    r.Field("moveScale", &BgCon::moveScale);
}

void BgCon::InitData(Transform* cameraTran) {
    isStart = false;
    bgCameraTran = Ref<Transform>(cameraTran);
    auto& bus = OrnEvents::Instance();
    bus.AddAction(OrnGameConfig::N_StartGame, this, &BgCon::OnStartGame);
    bus.AddAction(OrnGameConfig::N_GameFailure, this, &BgCon::OnGameFailure);
    GameCon* gc = GameCon::Instance();
    mapInfo = Ref<MapInfo>(gc && gc->groundManager ? gc->groundManager->GetMapInfo() : nullptr);
    if (mapInfo)
        mapSize = Vector2(mapInfo->maxZ - mapInfo->minZ, mapInfo->maxY - mapInfo->minY);
    cameraPosSize = Vector2(cameraMaxX - cameraMinX, cameraMaxY - cameraMinY);
    const Vector3 p = gc && gc->carManager ? gc->carManager->RolePosition() : Vector3::zero;
    targetPos = TargetFor(p);
    if (bgCameraTran)
        bgCameraTran->SetPosition(targetPos);
}

Vector3 BgCon::TargetFor(const Vector3& p) const {
    const float minZ = mapInfo ? mapInfo->minZ : 0.0f;
    const float minY = mapInfo ? mapInfo->minY : 0.0f;
    float z = cameraPosSize.x < mapSize.x
                  ? cameraMinX + (p.z - minZ) / mapSize.x * moveScale * cameraPosSize.x
                  : cameraMinX + moveScale * (p.z - minZ);
    float y = cameraPosSize.y < mapSize.y
                  ? cameraMinY + (p.y - minY) / mapSize.y * moveScale * cameraPosSize.y
                  : cameraMinY + moveScale * (p.y - minY);
    z = Mathf::Clamp(z, cameraMinX, cameraMaxX);
    y = Mathf::Clamp(y, cameraMinY, cameraMaxY);
    return Vector3(0, y, z);
}

void BgCon::FixedUpdate() {
    if (!isStart || !bgCameraTran || Engine::DrawsNothing())
        return; // only the background's picture moves
    GameCon* gc = GameCon::Instance();
    targetPos = TargetFor(gc && gc->carManager ? gc->carManager->RolePosition() : Vector3::zero);
    // Closes a tenth of the gap each step: from 0 towards 10 it reaches 1, then 1.9.
    bgCameraTran->SetPosition(Vector3::Lerp(bgCameraTran->position(), targetPos, 0.1f));
}
