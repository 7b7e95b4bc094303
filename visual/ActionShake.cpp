/*
 * StartAction saves the position and sets up a repeating call. Each Shake offsets from that saved
 * position and not from the last offset, so the jolts do not drift.
 */
#include "visual/ActionShake.h"

#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/math/Random.h"

void ActionShake::Reflect(Reflector& r) {
    r.Field("shakeX", &ActionShake::shakeX);
    r.Field("shakeY", &ActionShake::shakeY);
    r.Field("shakeNumber", &ActionShake::shakeNumber);
    r.Method("StartAction", &ActionShake::StartAction);
}

void ActionShake::StartAction() {
    if (shakeNumber_c > 0)
        return;
    shakeNumber_c = shakeNumber;
    originPosition = transform()->position();
    InvokeRepeating(
        "Shake", [this] { Shake(); }, 0, 0.033f);
}

void ActionShake::Shake() {
    // Counted down first, so the last call restores: 4 gives three offsets, then the return.
    // Reaching 0 also lets StartAction run again.
    --shakeNumber_c;
    if (shakeNumber_c <= 0) {
        CancelInvoke("Shake");
        transform()->SetPosition(originPosition);
        return;
    }
    const float x = Random::Range(-shakeX, shakeX);
    const float y = Random::Range(-shakeY, shakeY);
    transform()->SetPosition(originPosition + Vector3(x, y, 0));
}
