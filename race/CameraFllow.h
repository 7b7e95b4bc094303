#pragma once
// The race camera: follows the car from an offset that grows with speed, and on request shows
// the whole level (orthographic, centred, background blurred) and eases back.

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

class Camera;
class RapidBlurEffect;
class Reflector;

class CameraFllow : public Component {
public:
    Ref<RapidBlurEffect> bgCameraBlur;
    Vector3 carRotation;
    Vector3 offsetZ{-20, -3, 0};
    Vector3 offsetDir;
    float offsetDis = 0;
    Ref<Transform> targetTran;
    bool isFollow = true;
    bool isInNarrow = false;
    Vector3 originCameraPos;
    float originCameraSize = 5;
    float targetCameraSize = 5;
    Quaternion targetQua = Quaternion::identity;
    Vector3 targetPosition;

    void Start() override;
    void FixedUpdate() override;

    void UpdateTargetFollow(Transform* tran);
    void EnlargeMap();
    void NarrowMap();
    void EnablePostProcess(bool _isEnable);
    void StopFollow() { isFollow = false; }
    // Shakes the picture for that many real seconds, up to amplitude metres, dying away. Only
    // what is drawn shakes: the offset is taken off again at the end of every frame, so the
    // camera's place as the race knows it never moves.
    void Shake(float seconds, float amplitude);

    // The follow distance at a speed in km/h.
    float FollowDistance(float speed) const;

    static void Reflect(Reflector& r);

private:
    void UpdateFollowPosition();
    void OnStartGame();
    Coroutine Shaking(float seconds, float amplitude);

    Ref<Camera> m_camera;
    Ref<Component> m_postProcess;
};
