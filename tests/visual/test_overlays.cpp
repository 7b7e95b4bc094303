// Developer overlays: the frame-rate windows, the debug figures and text, F3, and the drawn GUI.

#include "VisualFixture.h"

#include "platform/input/Input.h"
#include "platform/render/Font.h"
#include "visual/DebugLog.h"
#include "visual/DebugOverlays.h"
#include "visual/DeviceStats.h"
#include "visual/FpsShow.h"

#include <imgui.h>

#include <string>

namespace {
using OverlayTest = VisualTest;
}

TEST_F(OverlayTest, FpsShowReadsZeroUntilItsFirstWindowClosesThenSettlesAtTheFrameRate) {
    auto* fps = GameObject::Create("Fps")->AddComponent<FpsShow>();
    EXPECT_EQ(fps->label(), " 0.00"); // before its first frame
    engine->RunFrames(1);
    EXPECT_EQ(fps->label(), " 0.00");
    engine->RunFrames(20); // a third of a second: the window is still open
    EXPECT_EQ(fps->label(), " 0.00");
    engine->RunSeconds(2);
    EXPECT_NEAR(fps->fps, 60.0f, 0.5f);
    const std::string label = fps->label(); // a space, then two decimals
    EXPECT_TRUE(label.size() == 6 && (label.starts_with(" 59.") || label.starts_with(" 60."))) << label;
    // At 30 frames a second the next windows say so.
    for (int i = 0; i < 60; ++i)
        engine->Frame(1.0 / 30.0);
    EXPECT_NEAR(fps->fps, 30.0f, 0.5f);
}

TEST_F(OverlayTest, DebugLogSamplesTwiceASecondAndReportsTheMachine) {
    GameObject::Create("Debug")->AddComponent<DebugLog>();
    engine->RunFrames(1);
    EXPECT_EQ(DebugLog::_uiSize, 1.0f); // a desktop
    EXPECT_EQ(DebugLog::_fontSize, 14);
    EXPECT_GT(DebugLog::_sms, 0);
    EXPECT_GT(DebugLog::_pc, 0);
    EXPECT_EQ(DebugLog::_fps, 0); // not yet half a second
    engine->RunSeconds(0.6);
    EXPECT_NEAR(DebugLog::_fps, 60.0f, 0.01f); // 1 / the frame time
#ifndef __SANITIZE_ADDRESS__                   // the sanitizer's allocator does not report to mallinfo2
    EXPECT_GT(DeviceStats::heap().allocated, 0);
#endif
    EXPECT_GE(DebugLog::_trm, DebugLog::_tam);
    const float sampled = DebugLog::_lastCalculateTime;
    EXPECT_GT(sampled, 0.49f);
    engine->RunFrames(10);
    EXPECT_EQ(DebugLog::_lastCalculateTime, sampled);
}

TEST_F(OverlayTest, DebugLogTextAndPhoneScale) {
    DebugLog::_gms = 2048;
    DebugLog::_sms = 15890;
    DebugLog::_pc = 8;
    DebugLog::_tam = 41;
    DebugLog::_trm = 57;
    DebugLog::_fps = 59.994f;
    EXPECT_EQ(DebugLog::Text(),
              "系统显存:2048 系统内存:15890 核心数:8\n总内存:41 总保留内存:57\nFPS: 59.99\ndpi:0");
    // A 440-dpi phone: scale 440 / 295, font 20.
    const float ui = DebugLog::UiSizeFor(true, 440);
    EXPECT_FLOAT_EQ(ui, 440.0f / 295.0f);
    EXPECT_EQ(static_cast<int>(ui * 14), 20);
    EXPECT_EQ(DebugLog::UiSizeFor(false, 440), 1.0f);
}

TEST_F(OverlayTest, F3TogglesTheOverlaysOnceAFrameWhateverTheirNumber) {
    GameObject::Create("Debug")->AddComponent<DebugLog>();
    GameObject::Create("Fps")->AddComponent<FpsShow>();
    engine->RunFrames(1);
    EXPECT_FALSE(DebugOverlays::visible());
    Input::PressKey(KeyCode::F3);
    engine->RunFrames(1);
    EXPECT_TRUE(DebugOverlays::visible());
    engine->RunFrames(3); // held: no repeat
    EXPECT_TRUE(DebugOverlays::visible());
    Input::ReleaseKey(KeyCode::F3);
    engine->RunFrames(1);
    Input::PressKey(KeyCode::F3);
    engine->RunFrames(1);
    EXPECT_FALSE(DebugOverlays::visible());
}

// Drawn: hidden overlays leave the frame alone; shown, FpsShow writes white text in the bottom
// right and DebugLog its field in the bottom left, clear of the HUD's buttons and badges at the
// top; the GUI's font has the Chinese of DebugLog's labels.
TEST_F(OverlayTest, ShownOverlaysDrawOverTheFrame) {
    std::string error;
    if (!AddRenderer(error))
        GTEST_SKIP() << "no OpenGL context: " << error;
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0, 0, 1);
    GameObject::Create("Debug")->AddComponent<DebugLog>();
    GameObject::Create("Fps")->AddComponent<FpsShow>();
    auto count = [](const ImageRGBA& img, int x0, int x1, int y0, int y1, auto&& pred) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += pred(PixelAt(img, x, y)) ? 1 : 0;
        return n;
    };
    auto white = [](const Rgb& p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    auto notBlue = [](const Rgb& p) { return p.r > 20 || p.g > 20 || p.b < 235; };
    const ImageRGBA hidden = Frame();
    EXPECT_EQ(count(hidden, 0, kWidth, 0, kHeight, notBlue), 0);
    DebugOverlays::SetVisible(true);
    engine->RunFrames(1); // ImGui measures a self-sizing window in its first frame
    const ImageRGBA shown = Frame();
    EXPECT_GT(count(shown, kWidth - 60, kWidth, 0, 40, white), 10); // " 0.00"
    EXPECT_GT(count(shown, 0, 60, 0, 40, notBlue), 100);            // the field
    EXPECT_EQ(count(shown, 0, kWidth, kHeight - 20, kHeight, notBlue), 0) << "the top stays clear";
    if (Font::FindSystemFont("DroidSansFallbackFull.ttf").empty())
        GTEST_SKIP() << "no Chinese font here (fonts-droid-fallback)";
    for (const char32_t c : std::u32string(U"系统显存内存核心数总保留"))
        EXPECT_NE(ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
            << "U+" << std::hex << static_cast<int>(c);
}
