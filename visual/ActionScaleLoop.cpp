/*
 * Start takes the x scale as the base for all three axes, so a non-uniform scale becomes uniform
 * at the first Update.
 */
#include "visual/ActionScaleLoop.h"

#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "visual/TweenWave.h"

void ActionScaleLoop::Reflect(Reflector& r) {
    r.Field("scaleDelta", &ActionScaleLoop::scaleDelta);
    r.Field("scaleTime", &ActionScaleLoop::scaleTime);
}

void ActionScaleLoop::Start() {
    originScale = transform()->localScale().x;
    curScaleTime = 0;
}

void ActionScaleLoop::Update() {
    curScaleTime += Time::deltaTime();
    // The wave over scaleTime is the share of scaleDelta added: half way, a base of 1 and a delta
    // of 0.3 give 1.15.
    const float s = originScale + TweenWave(curScaleTime, scaleTime) * scaleDelta / scaleTime;
    transform()->SetLocalScale(Vector3(s, s, s));
}
