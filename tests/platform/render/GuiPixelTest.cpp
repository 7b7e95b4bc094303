// The immediate-mode GUI pass: OnGUI runs inside an ImGui frame after the cameras, drawn on top;
// headless runs never call it.

#include "RenderTestFixture.h"

#include <imgui.h>

namespace {
class Overlay final : public Component {
public:
    int calls = 0;
    void OnGUI() override {
        ++calls;
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(60, 40));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 1, 0, 1));
        ImGui::Begin("overlay", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::Text("FPS: 60.00");
        ImGui::End();
        ImGui::PopStyleColor();
    }
};
} // namespace

TEST_F(GLRenderTest, OnGuiDrawsOverTheCameras) {
    MakeCamera({0, 0, -5}, Color(0, 0, 1));
    auto* overlay = GameObject::Create("Overlay")->AddComponent<Overlay>();
    const ImageRGBA img = Frame();
    EXPECT_EQ(overlay->calls, 1);
    EXPECT_TRUE(PixelIs(img, 50, kHeight - 35, Color(1, 1, 0))); // inside the window (top left)
    EXPECT_TRUE(PixelIs(img, kWidth - 5, 5, Color(0, 0, 1)));
    overlay->SetEnabled(false);
    EXPECT_TRUE(PixelIs(Frame(), 50, kHeight - 35, Color(0, 0, 1)));
    EXPECT_EQ(overlay->calls, 1);
}

TEST_F(HeadlessRenderTest, HeadlessRunsNeverCallOnGui) {
    auto* overlay = GameObject::Create("Overlay")->AddComponent<Overlay>();
    engine->RunFrames(3);
    EXPECT_EQ(overlay->calls, 0);
}
