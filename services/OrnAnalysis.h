#pragma once
// Analytics: named events with whole-number parameters. The desktop backend and the
// recording test double arrive with the services module; until then Initial only marks it set up.

#include "foundation/OrnSingletonMono.h"

class OrnAnalysis : public OrnSingletonMono<OrnAnalysis> {
public:
    bool isInit = false;
    void Initial() override { isInit = true; }
    static void Reflect(Reflector& /*r*/) {}
};
