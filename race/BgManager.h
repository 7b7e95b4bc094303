#pragma once
// Holds the background: wires the parallax up once the car exists and, when the race scene
// ends, lets the engine drop the assets nothing uses any more.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class BgCon;
class Reflector;

class BgManager : public Component {
public:
    Ref<Transform> bgCameraTran;
    Ref<BgCon> bgCon;

    void InitData();
    void OnDestroy() override;

    static void Reflect(Reflector& r);
};
