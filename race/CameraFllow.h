#pragma once
// The race camera: follows the car from an offset that grows with speed, and on request shows
// the whole level (orthographic, centred, background blurred) and eases back.

#include "platform/core/Component.h"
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

    // The follow distance at a speed in km/h.
    float FollowDistance(float speed) const;

    static void Reflect(Reflector& r);

private:
    void UpdateFollowPosition();
    void OnStartGame();

    Ref<Camera> m_camera;
    Ref<Component> m_postProcess;
};
