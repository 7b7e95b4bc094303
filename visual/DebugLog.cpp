#include "visual/DebugLog.h"

#include "platform/core/Debug.h"
#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/render/Font.h"
#include "visual/DebugOverlays.h"
#include "visual/DeviceStats.h"

#include <imgui.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int64_t kMiB = 1048576;
constexpr float kBaseDpi = 295.0f;
constexpr float kBaseFontSize = 14.0f;
} // namespace

void DebugLog::Reflect(Reflector&) {}

// Mobile sizes follow the dpi, so text keeps about the same physical size: 590 dpi gives 2 and so
// a font of 28.
float DebugLog::UiSizeFor(bool mobile, float dpi) {
    return mobile ? dpi / kBaseDpi : 1.0f;
}

void DebugLog::Awake() {
    // Its labels are partly Chinese: the developer GUI's default font gets the fallback font's
    // common Chinese merged into it, as the level editor does for its own words, before the
    // first frame builds the font atlas. Whoever comes first adds the fonts; a GUI already built
    // (a race after the editor) keeps the ones it has, which hold these characters too.
    if (!ImGui::GetCurrentContext())
        return;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (atlas->Fonts.Size > 0 || atlas->IsBuilt())
        return;
    const std::string path = Font::FindSystemFont("DroidSansFallbackFull.ttf");
    if (path.empty()) {
        Debug::Log("DebugLog: no Chinese font (install fonts-droid-fallback); its labels show as ?");
        return;
    }
    atlas->AddFontDefault();
    ImFontConfig merge;
    merge.MergeMode = true;
    merge.PixelSnapH = true;
    atlas->AddFontFromFileTTF(path.c_str(), 13.0f, &merge, atlas->GetGlyphRangesChineseSimplifiedCommon());
}

void DebugLog::Start() {
    _gms = DeviceStats::graphicsMemoryMB();
    _sms = DeviceStats::systemMemoryMB();
    _pc = DeviceStats::processorCount();
    _uiSize = UiSizeFor(DeviceStats::isMobilePlatform(), DeviceStats::screenDpi());
    _fontSize = static_cast<int>(_uiSize * kBaseFontSize);
}

void DebugLog::Update() {
    DebugOverlays::PollToggleKey();
    const float now = Time::realtimeSinceStartup();
    if (now - _lastCalculateTime < 0.5f)
        return;
    const DeviceStats::Heap heap = DeviceStats::heap();
    _tam = heap.allocated / kMiB;
    _trm = heap.reserved / kMiB;
    // The first frame of a run has no length yet; keep the last figure instead of dividing by 0.
    const float dt = Time::unscaledDeltaTime();
    if (dt > 0)
        _fps = 1.0f / dt;
    _lastCalculateTime = now;
}

std::string DebugLog::Text() {
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.2f", static_cast<double>(_fps));
    char dpi[32];
    // Gives the shortest text that reads back as the same float. It writes no terminator, so one
    // byte is held back for it, and a failure yields an empty string.
    const auto [end, ec] = std::to_chars(dpi, dpi + sizeof dpi - 1, DeviceStats::screenDpi());
    *(ec == std::errc() ? end : dpi) = '\0';
    return "系统显存:" + std::to_string(_gms) + " 系统内存:" + std::to_string(_sms) +
           " 核心数:" + std::to_string(_pc) + "\n总内存:" + std::to_string(_tam) +
           " 总保留内存:" + std::to_string(_trm) + "\nFPS: " + fps + "\ndpi:" + dpi;
}

void DebugLog::OnGUI() {
    if (!DebugOverlays::visible())
        return;
    // The field is editable, but what is typed is thrown away with the next frame's text.
    std::string text = Text();
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + 64, '\0');
    // Bottom left, clear of the HUD's level badge and stars at the top.
    ImGui::SetNextWindowPos(ImVec2(0, ImGui::GetIO().DisplaySize.y), ImGuiCond_Always, ImVec2(0, 1));
    ImGui::SetNextWindowBgAlpha(0.0f);
    ImGui::Begin("DebugLog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav);
    ImGui::SetWindowFontScale(static_cast<float>(_fontSize) / ImGui::GetFont()->FontSize);
    ImGui::InputTextMultiline("##debuglog", buffer.data(), buffer.size(),
                              ImVec2(_uiSize * 250, _uiSize * 70));
    ImGui::End();
}
