#pragma once
// The finish gate: two variants of the arch and the celebration shown when the car arrives.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Reflector;

class MapFinish : public Component {
public:
    Ref<GameObject> finish1;
    Ref<GameObject> finish2;
    Ref<GameObject> effect_caidai;

    void FirstRoad();
    void Complete();

    static void Reflect(Reflector& r);
};
