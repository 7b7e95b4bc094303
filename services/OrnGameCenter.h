#pragma once
// Game services: sign-in and the three leaderboards. The desktop backend and the
// recording test double arrive with the services module; until then Initial only marks it set up.

#include "foundation/OrnSingletonMono.h"

class OrnGameCenter : public OrnSingletonMono<OrnGameCenter> {
public:
    bool isInit = false;
    void Initial() override { isInit = true; }
    static void Reflect(Reflector& /*r*/) {}
};
