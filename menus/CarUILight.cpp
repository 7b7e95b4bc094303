/*
 * Scales the light's intensity once, at start, by 1.7777778 / screenWH: a screenWH of 2 leaves
 * about 0.89 of it.
 */
#include "menus/CarUILight.h"

#include "foundation/OrnGlobal.h"
#include "platform/core/GameObject.h"
#include "platform/render/Light.h"

void CarUILight::Start() {
    Light* light = gameObject()->GetComponent<Light>();
    const OrnGlobal* global = OrnGlobal::Instance();
    if (!light || !global || global->screenWH <= 0)
        return;
    light->intensity *= 1.7777778f / global->screenWH;
}
