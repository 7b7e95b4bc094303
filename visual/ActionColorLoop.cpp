/*
 * Start caches the one component that isImage selects, and Update advances a running clock, folds
 * it into a back-and-forth wave and writes the blended colour. If that component is missing, the
 * clock runs on without effect.
 */
#include "visual/ActionColorLoop.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "visual/TweenWave.h"

void ActionColorLoop::Reflect(Reflector& r) {
    r.Field("isImage", &ActionColorLoop::isImage);
    r.Field("colorFrom", &ActionColorLoop::colorFrom);
    r.Field("colorTo", &ActionColorLoop::colorTo);
    r.Field("time", &ActionColorLoop::time);
}

void ActionColorLoop::Start() {
    if (isImage)
        imgSp = GetComponent<Image>();
    else
        _render = GetComponent<SpriteRenderer>();
}

void ActionColorLoop::Update() {
    cur_Time += Time::deltaTime();
    // Dividing the wave by time makes it the blend fraction, so time must not be 0.
    const Color c = Color::LerpUnclamped(colorFrom, colorTo, TweenWave(cur_Time, time) / time);
    if (isImage) {
        if (Image* image = imgSp.Get())
            image->color = c;
    } else if (SpriteRenderer* sprite = _render.Get()) {
        sprite->color = c;
    }
}
