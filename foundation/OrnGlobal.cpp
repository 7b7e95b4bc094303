/*
 * Takes the device facts at boot and answers path, language and file questions. Initial must run
 * first: until then the streaming folder is empty and the original screen size is 0 by 0, and
 * GetABPath and SetScreenResolutionScale build on those. The file reads share ReadWhole but
 * deliver differently: StringFromStreaming answers on a later frame, even after a failure, while
 * the two plain reads call back before they return, and only on success.
 */
#include "foundation/OrnGlobal.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Screen.h"

#include <filesystem>

namespace {
bool ReadWhole(const std::string& path, std::string& text) {
    return OutsideFile::Read(path, OutsideFile::kContentBytes, &text, nullptr) == OutsideFile::Status::Ok;
}
} // namespace

void OrnGlobal::Reflect(Reflector& /*r*/) {}

void OrnGlobal::Initial() {
    if (isInit)
        return;
    isInit = true;
    // A desktop keeps its packaged files in a plain folder, read like any other file.
    m_sStreamingAssetsPath = Application::streamingAssetsPath();
    // Copied once here, so a change to forceTouch after boot has no effect on isMobile.
    isMobile = forceTouch;
    m_strABExtra = "_linux";
    m_strPlatform = "Linux";
    originScreenSize[0] = Screen::width();
    originScreenSize[1] = Screen::height();
    designScreenWH = 1.7777778f;
    // Integer division would turn 1280 / 1024 into 1; as floats it gives 1.25, which is below the
    // design ratio, so isHeighScreen holds.
    screenWH = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    UpdateLanguage();
}

std::string OrnGlobal::WritePath() const {
    return Application::persistentDataPath();
}

void OrnGlobal::SetScreenResolution(int _width, int _heigh) {
    Screen::SetResolution(_width, _heigh, true);
}

void OrnGlobal::SetScreenResolutionScale(float scale) {
    // Scales the size seen at boot, not the current one, so repeated calls do not compound: from
    // 1920 by 1080, 0.5 gives 960 by 540 each time. The outer casts drop any fraction.
    Screen::SetResolution(static_cast<int>(static_cast<float>(originScreenSize[0]) * scale),
                          static_cast<int>(static_cast<float>(originScreenSize[1]) * scale), true);
}

void OrnGlobal::UpdateLanguage() {
    (void)Application::systemLanguage();
    languageStr = "_en"; // every language reads the English files
}

std::string OrnGlobal::GetMulLanguageJson(const std::string& fileName) const {
    return fileName + languageStr + ".json";
}

bool OrnGlobal::IsChinese() const {
    const std::string lang = Application::systemLanguage();
    // Searching from position 0 tests only the start, so "ChineseSimplified" matches as well as
    // "Chinese".
    return lang.rfind("Chinese", 0) == 0;
}

std::string OrnGlobal::GetABPath(const std::string& _file) const {
    return m_sStreamingAssetsPath + "/AssetBundle/" + _file + m_strABExtra;
}

void OrnGlobal::StringFromStreaming(const std::string& _fileName, TextAction _action) {
    StartCoroutine(GetFileStringForAndroid(_fileName, std::move(_action)));
}

// Both parameters are taken by value because the routine resumes after the caller's arguments may
// be gone; references could dangle past the co_await.
Coroutine OrnGlobal::GetFileStringForAndroid(std::string _path, TextAction _action) {
    co_await NextFrame{};
    std::string path = _path;
    if (path.rfind("file://", 0) == 0)
        path = path.substr(7);
    std::string text;
    if (!ReadWhole(path, text))
        text.clear();
    if (_action)
        _action(text);
}

void OrnGlobal::GetFileStringForIos(const std::string& _path, const TextAction& _action) {
    // With an error code, exists does not throw on a failed check but gives false, so such a path
    // counts as missing.
    std::error_code ec;
    if (!std::filesystem::exists(_path, ec))
        return;
    std::string text;
    if (!ReadWhole(_path, text)) {
        Debug::LogDeveloper("_path_car出错咯～");
        return;
    }
    if (_action)
        _action(text);
}

void OrnGlobal::GetFileString(const std::string& _path, const TextAction& _action) {
    std::error_code ec;
    if (!std::filesystem::exists(_path, ec))
        return;
    std::string text;
    // A file that exists but cannot be read leaves a developer log line; a missing one has already
    // returned silently.
    if (!ReadWhole(_path, text)) {
        Debug::LogDeveloper("文件出错咯:" + _path);
        return;
    }
    if (_action)
        _action(text);
}
