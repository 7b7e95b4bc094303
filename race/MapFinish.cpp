/*
 * Switches parts of the gate: FirstRoad swaps finish1 for finish2, Complete shows effect_caidai,
 * and a part that is not set is skipped.
 */
#include "race/MapFinish.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"

void MapFinish::Reflect(Reflector& r) {
    r.Field("finish1", &MapFinish::finish1);
    r.Field("finish2", &MapFinish::finish2);
    r.Field("effect_caidai", &MapFinish::effect_caidai);
}

void MapFinish::FirstRoad() {
    if (finish1)
        finish1->SetActive(false);
    if (finish2)
        finish2->SetActive(true);
}

void MapFinish::Complete() {
    if (effect_caidai)
        effect_caidai->SetActive(true);
}
