#include "visual/FpsShow.h"

#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "visual/DebugOverlays.h"

#include <imgui.h>

#include <cstdio>

void FpsShow::Reflect(Reflector& r) {
    r.Field("updateInterval", &FpsShow::updateInterval);
}

void FpsShow::Start() {
    frames = 0;
    lastInterval = Time::realtimeAsDouble();
}

void FpsShow::Update() {
    DebugOverlays::PollToggleKey();
    ++frames;
    const double now = Time::realtimeAsDouble();
    if (lastInterval + updateInterval < now) {
        fps = static_cast<float>(frames / (now - lastInterval));
        lastInterval = now;
        frames = 0;
    }
}

std::string FpsShow::label() const {
    char text[48];
    std::snprintf(text, sizeof text, " %.2f", static_cast<double>(fps));
    return text;
}

void FpsShow::OnGUI() {
    if (!DebugOverlays::visible())
        return;
    const std::string text = label();
    // Top right, so it never covers DebugLog's field in the top left corner.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x, 0), ImGuiCond_Always, ImVec2(1, 0));
    ImGui::SetNextWindowBgAlpha(0.0f);
    ImGui::Begin("FpsShow", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::SetWindowFontScale(static_cast<float>(fontSize) / ImGui::GetFont()->FontSize);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(textColor.r, textColor.g, textColor.b, textColor.a));
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    ImGui::End();
}
