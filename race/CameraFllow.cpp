/*
 * Moves the camera once per physics step toward a target position, rotation and orthographic size.
 * The other methods mostly set those targets, and FixedUpdate applies them, either easing or
 * jumping. UpdateTargetFollow has to run before the camera can follow anything, as it supplies the
 * target and splits the offset into direction and distance. EnlargeMap and NarrowMap switch
 * between the level view and the follow view through isFollow and isInNarrow. Shaking works on top
 * of this, adding its offset to the transform and leaving the targets alone.
 */
#include "race/CameraFllow.h"
#include "platform/core/Time.h"

#include <cmath>

#include "foundation/GameData.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessLayer.h"
#include "race/CarManager.h"
#include "race/GameCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "visual/RapidBlurEffect.h"

#include <algorithm>

void CameraFllow::Reflect(Reflector& r) {
    r.Field("bgCameraBlur", &CameraFllow::bgCameraBlur);
    r.Field("carRotation", &CameraFllow::carRotation);
    r.Field("offsetZ", &CameraFllow::offsetZ);
}

void CameraFllow::Start() {
    auto& bus = OrnEvents::Instance();
    bus.AddAction(OrnGameConfig::N_EnlargeMap, this, &CameraFllow::EnlargeMap);
    bus.AddAction(OrnGameConfig::N_NarrowMap, this, &CameraFllow::NarrowMap);
    bus.AddAction(OrnGameConfig::N_StartGame, this, &CameraFllow::OnStartGame);
    m_camera = Ref<Camera>(GetComponent<Camera>());
    // The targets start at the current pose, so steps taken before there is a car to follow leave
    // the camera where it was placed.
    targetPosition = transform()->position();
    targetQua = transform()->rotation();
    isInNarrow = false;
    originCameraSize = 5;
    m_postProcess = Ref<Component>(GetComponent<PostProcessLayer>());
    EnablePostProcess(GameData::Instance().isAnti);
}

void CameraFllow::EnablePostProcess(bool _isEnable) {
    // Looked up again when missing, so a call that comes before Start still finds the layer.
    if (!m_postProcess)
        m_postProcess = Ref<Component>(GetComponent<PostProcessLayer>());
    if (m_postProcess)
        m_postProcess->SetEnabled(_isEnable);
}

float CameraFllow::FollowDistance(float speed) const {
    // With offsetDis 20, speeds up to 20 keep 20 metres, 60 gives 40, and 100 or more gives the
    // limit of 60.
    if (speed <= 20)
        return offsetDis;
    return std::min((speed - 20) * 0.5f + offsetDis, 60.0f);
}

void CameraFllow::UpdateFollowPosition() {
    Transform* target = targetTran.Get();
    if (!target)
        return;
    GameCon* gc = GameCon::Instance();
    const float speed = gc && gc->carManager ? gc->carManager->RoleSpeed() : 0.0f;
    offsetZ = offsetDir * FollowDistance(speed);
    // The offset is subtracted: (-20, -3, 0) puts the camera 20 along x and 3 above the car.
    targetPosition = target->position() - offsetZ;
}

void CameraFllow::UpdateTargetFollow(Transform* tran) {
    // Direction and distance are taken from offsetZ first, because UpdateFollowPosition overwrites
    // it with the offset scaled for speed.
    offsetDir = offsetZ.normalized();
    offsetDis = offsetZ.magnitude();
    targetTran = Ref<Transform>(tran);
    UpdateFollowPosition();
    targetQua = Quaternion::Euler(carRotation);
    transform()->SetRotation(targetQua);
}

void CameraFllow::FixedUpdate() {
    if (isFollow && targetTran)
        UpdateFollowPosition();
    Transform* t = transform();
    if (isInNarrow) {
        // Each step covers a tenth of what is left, which never quite arrives; the 0.01 threshold
        // ends the easing. A fixed gap of 10 metres takes 66 steps.
        t->SetPosition(Vector3::Lerp(t->position(), targetPosition, 0.1f));
        if ((t->position() - targetPosition).magnitude() < 0.01f)
            isInNarrow = false;
    } else {
        t->SetPosition(targetPosition);
    }
    Camera* cam = m_camera.Get();
    const bool ortho = cam && cam->orthographic;
    if (ortho)
        cam->orthographicSize = Mathf::Lerp(cam->orthographicSize, targetCameraSize, 0.1f);
    // In the plain follow view the rotation is left alone, so whoever ends the easing early must
    // set it directly.
    if (ortho || isInNarrow)
        t->SetRotation(Quaternion::Slerp(t->rotation(), targetQua, 0.1f));
}

void CameraFllow::EnlargeMap() {
    if (bgCameraBlur)
        bgCameraBlur->SetEnabled(true);
    // Without this the next FixedUpdate would put targetPosition back behind the car.
    isFollow = false;
    originCameraPos = targetPosition;
    Camera* cam = m_camera.Get();
    if (cam) {
        cam->orthographic = true;
        cam->orthographicSize = originCameraSize;
    }
    GameCon* gc = GameCon::Instance();
    const MapInfo* info = gc && gc->groundManager ? gc->groundManager->GetMapInfo() : nullptr;
    if (info) {
        const float h = info->maxY - info->minY;
        const float w = info->maxZ - info->minZ;
        const float screen =
            static_cast<float>(Screen::height()) / static_cast<float>(std::max(1, Screen::width()));
        const float aspect = cam ? cam->aspect() : 16.0f / 9.0f;
        // The level is fitted by whichever side is tighter, as half a view height plus a margin.
        // On a 16:9 screen a level 60 high and 80 wide (0.75 against 0.5625) gets 4 + 30 = 34; one
        // 20 high and 160 wide gets 10 + 45 = 55.
        if (w > 0 && h / w >= screen)
            targetCameraSize = 4 + h * 0.5f;
        else
            targetCameraSize = 10 + (w / aspect) * 0.5f;
        // The level lies in the y-z plane, so the camera centres on those axes and keeps its x,
        // looking along x after the turn below.
        targetPosition = Vector3(transform()->position().x, (info->maxY + info->minY) * 0.5f,
                                 (info->maxZ + info->minZ) * 0.5f);
    }
    targetQua = Quaternion::Euler(0, -90, 0);
}

void CameraFllow::NarrowMap() {
    if (bgCameraBlur)
        bgCameraBlur->SetEnabled(false);
    isFollow = true;
    if (m_camera)
        m_camera->orthographic = false;
    // Only a starting value while there is a target: with isFollow set, the next step computes the
    // place behind the car afresh.
    targetPosition = originCameraPos;
    isInNarrow = true;
    targetQua = Quaternion::Euler(carRotation);
    targetCameraSize = originCameraSize;
}

void CameraFllow::OnStartGame() {
    NarrowMap();
    // Cancels the easing NarrowMap began, so the next step jumps to the car. The rotation is then
    // set here, since FixedUpdate would no longer turn the camera.
    isInNarrow = false;
    transform()->SetRotation(targetQua);
}

void CameraFllow::Shake(float seconds, float amplitude) {
    // A positive duration is required because Shaking divides by it.
    if (seconds > 0 && amplitude > 0)
        StartCoroutine(Shaking(seconds, amplitude));
}

Coroutine CameraFllow::Shaking(float seconds, float amplitude) {
    const double start = Time::realtimeAsDouble();
    for (int k = 0;; ++k) {
        const float t = static_cast<float>(Time::realtimeAsDouble() - start) / seconds;
        if (t >= 1)
            break;
        // Two incommensurate swings per axis: a jolt, not a wobble; fading as (1 - t)^2.
        const float fade = amplitude * (1 - t) * (1 - t);
        const float a = static_cast<float>(k);
        const Vector3 offset(0, fade * std::sin(a * 2.7f + 0.4f), fade * std::sin(a * 3.9f + 1.3f));
        transform()->SetPosition(transform()->position() + offset);
        co_await EndOfFrame{};
        // Subtracts the offset instead of restoring a saved position, so a move made in between is
        // kept.
        transform()->SetPosition(transform()->position() - offset);
        co_await NextFrame{};
    }
}
