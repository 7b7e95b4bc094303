/*
 * Counts frames into a rate and records their durations, then draws both. Update does the
 * measuring and runs on while the overlays are hidden, so the graph has its past ready when F3
 * shows it; OnGUI only reads the results. The rate follows the engine's real time, the durations a
 * steady clock of their own.
 */
#include "visual/FpsShow.h"

#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "visual/DebugOverlays.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

void FpsShow::Reflect(Reflector& r) {
    r.Field("updateInterval", &FpsShow::updateInterval);
}

void FpsShow::Start() {
    frames = 0;
    lastInterval = Time::realtimeAsDouble();
}

void FpsShow::Update() {
    DebugOverlays::PollToggleKey();
    const double wall = WallSeconds();
    // The first Update has no earlier frame to measure from, so it only sets the mark.
    if (m_lastFrameEnd >= 0)
        m_history.Add(wall, static_cast<float>((wall - m_lastFrameEnd) * 1e3));
    m_lastFrameEnd = wall;
    ++frames;
    const double now = Time::realtimeAsDouble();
    if (lastInterval + updateInterval < now) {
        // A window closes on the first frame past the interval, so the count is divided by the
        // time that really passed: 33 frames in 0.55 s give 60, not 66.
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
    // Bottom right, clear of the HUD's buttons in the top corner and of DebugLog at the left.
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // The pivot (1, 1) pins the window's bottom right corner, so it grows up and left with its
    // text.
    ImGui::SetNextWindowPos(screen, ImGuiCond_Always, ImVec2(1, 1));
    ImGui::SetNextWindowBgAlpha(0.0f);
    ImGui::Begin("FpsShow", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    // The scale belongs to this window alone: fontSize 40 over a 20-pixel font gives 2, and the
    // FrameTimes text keeps its own size.
    ImGui::SetWindowFontScale(static_cast<float>(fontSize) / ImGui::GetFont()->FontSize);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(textColor.r, textColor.g, textColor.b, textColor.a));
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    ImGui::End();

    // The pacing of the last 10 s, above the rate, where the screen has room for it.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    if (display.x < 480 || display.y < 360)
        return;
    const FrameTimeHistory::Summary sum = m_history.Summarize();
    // Raised by 1.6 times the label's type size, 64 pixels at 40, to sit above the rate.
    ImGui::SetNextWindowPos(ImVec2(display.x, display.y - static_cast<float>(fontSize) * 1.6f),
                            ImGuiCond_Always, ImVec2(1, 1));
    ImGui::SetNextWindowBgAlpha(0.5f);
    ImGui::Begin("FrameTimes", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    char stats[96];
    std::snprintf(stats, sizeof stats, "median %.1f ms  p99 %.1f ms  worst %.1f ms",
                  static_cast<double>(sum.median), static_cast<double>(sum.p99),
                  static_cast<double>(sum.worst));
    ImGui::TextUnformatted(stats);
    const auto value = [](void* data, int i) {
        return static_cast<const FrameTimeHistory*>(data)->at(static_cast<size_t>(i));
    };
    // PlotLines takes a mutable pointer, hence the cast; the getter only reads. The scale reaches
    // at least 33.4 ms, so small jitter stays small, and a worst of 50 ms stretches it to 50.
    ImGui::PlotLines("##frametimes", value, const_cast<FrameTimeHistory*>(&m_history),
                     static_cast<int>(m_history.size()), 0, nullptr, 0.0f, std::max(33.4f, sum.worst),
                     ImVec2(360, 80));
    ImGui::End();
}
