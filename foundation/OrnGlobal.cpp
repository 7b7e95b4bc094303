#include "foundation/OrnGlobal.h"

#include "platform/core/Application.h"
#include "platform/core/Screen.h"

void OrnGlobal::Initial() {
    if (isInit)
        return;
    isInit = true;
    m_sStreamingAssetsPath = Application::streamingAssetsPath();
    isMobile = forceTouch;
    m_strABExtra = "_linux";
    m_strPlatform = "Linux";
    originScreenSize[0] = Screen::width();
    originScreenSize[1] = Screen::height();
    designScreenWH = 1.7777778f;
    screenWH = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    languageStr = "_en";
}

void OrnGlobal::Reflect(Reflector& /*r*/) {}
