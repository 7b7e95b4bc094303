#pragma once
// What the game asks about the device: touch or keyboard, the start-up aspect ratio, folders,
// the language suffix. On the desktop the keyboard and gamepad drive the race (--touch makes
// the game behave as on a phone, for trying the touch controls with a mouse).

#include "foundation/OrnSingletonMono.h"

#include <string>

class OrnGlobal : public OrnSingletonMono<OrnGlobal> {
public:
    std::string m_sStreamingAssetsPath;
    std::string m_strABExtra;
    std::string m_strPlatform;
    std::string m_strVersion;
    std::string languageStr = "_en";
    float screenWH = 0;
    float designScreenWH = 1.7777778f;
    int originScreenSize[2] = {0, 0};
    bool isMobile = false;
    bool isInit = false;

    // Set from the command line before the boot step.
    static inline bool forceTouch = false;

    void Initial() override;
    bool IsMoblie() const { return isMobile; }
    bool isHeighScreen() const { return screenWH < designScreenWH; }
    bool isWidthScreen() const { return screenWH > designScreenWH; }
    float screenScale() const { return screenWH / designScreenWH; }

    static void Reflect(Reflector& r);
};
