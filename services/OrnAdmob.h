#pragma once
// Advertising: banner, interstitials and rewarded video. The desktop backend and the
// recording test double arrive with the services module; until then Initial only marks it set up.

#include "foundation/OrnSingletonMono.h"

class OrnAdmob : public OrnSingletonMono<OrnAdmob> {
public:
    bool isInit = false;
    void Initial() override { isInit = true; }
    static void Reflect(Reflector& /*r*/) {}
};
