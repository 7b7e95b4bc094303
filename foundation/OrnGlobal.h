#pragma once
// What the game asks about the device: touch or keyboard, the start-up aspect ratio, folders,
// the language suffix, and whole-file reads of packaged and written files. On the desktop the
// keyboard and gamepad drive the race (--touch makes the game behave as on a phone, for trying
// the touch controls with a mouse), and the folders are the real data and streaming folders.

#include "foundation/OrnSingletonMono.h"
#include "platform/core/Coroutine.h"

#include <functional>
#include <string>

class Reflector;

class OrnGlobal : public OrnSingletonMono<OrnGlobal> {
public:
    using TextAction = std::function<void(const std::string&)>;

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

    std::string WritePath() const;
    void SetScreenResolution(int _width, int _heigh);
    void SetScreenResolutionScale(float scale);
    void UpdateLanguage();
    std::string GetMulLanguageJson(const std::string& fileName) const;
    bool IsChinese() const;
    std::string GetABPath(const std::string& _file) const;

    // Reads a packaged file in a routine on this object; the callback gets the text (empty
    // when the file cannot be read), a frame later as a request would.
    void StringFromStreaming(const std::string& _fileName, TextAction _action);
    Coroutine GetFileStringForAndroid(std::string _path, TextAction _action);
    // File-system reads: no callback when the file is missing or cannot be read.
    void GetFileStringForIos(const std::string& _path, const TextAction& _action);
    void GetFileString(const std::string& _path, const TextAction& _action);

    static void Reflect(Reflector& r);
};
