#pragma once
// Music and sound effects by name. The clips and the switches arrive with the audio module;
// for now the manager exists so the boot step can set it up in its place.

#include "foundation/OrnSingletonMono.h"

class OrnAudioManager : public OrnSingletonMono<OrnAudioManager> {
public:
    bool isInit = false;
    void Initial() override { isInit = true; }
    static void Reflect(Reflector& /*r*/) {}
};
