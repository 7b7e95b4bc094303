// The editor drawn for real, offscreen: its panels, the selection outline, the arc preview and
// the track builder's corner markers. GR_EDITOR_SHOTS=DIR also writes the pictures there.

#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/input/sdl/SdlInputModule.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageFile.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"
#include "race/DrawCube.h"
#include "tests/OffscreenRenderer.h"
#include "tests/race/RaceFixture.h"
#include "tools/MapLineConfig.h"
#include "tools/editor/EditorGui.h"
#include "tools/editor/EditorSession.h"
#include "tools/editor/LevelEditor.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>

namespace {
// These tests draw the editor into an offscreen buffer and judge it by counting pixels of a given
// colour. SetUp hands the engine a render module, a test changes the editor and calls Shot, and
// Count runs one of the colour predicates over the picture that was read back. An earlier picture
// often serves as the baseline for a later one, so the order of the shots matters. The click test
// also feeds real SDL events, with fixed positions that depend on the 1280 by 720 window.
class EditorPictureTest : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        std::string error;
        auto module = MakeOffscreenRenderer(1280, 720, error);
        // GTEST_SKIP returns from SetUp at once and the test body is not run, so no test sees the
        // null render pointer on a machine without a context.
        if (!module)
            GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
        // The raw pointer is taken before the move because the engine owns the module afterwards;
        // render only borrows it.
        render = module.get();
        engine->AddModule(std::move(module));
    }
    ImageRGBA Shot(const char* name) {
        // A change made by the test shows in the picture only once a frame has drawn it, so frames
        // run before the read.
        engine->RunFrames(2);
        ImageRGBA img;
        EXPECT_TRUE(render->ReadScreen(img));
        if (const char* dir = std::getenv("GR_EDITOR_SHOTS")) {
            std::string error;
            EXPECT_TRUE(render->SaveScreenshot(std::string(dir) + "/" + name, error)) << error;
        }
        return img;
    }
    static int Count(const ImageRGBA& img, bool (*pred)(int, int, int)) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                // Red sits in the top byte, then green, then blue; the lowest byte is not looked
                // at. 0xFF2010FF gives 255, 32, 16, which Red accepts.
                const uint32_t p = img.At(x, y);
                n += pred(static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255),
                          static_cast<int>((p >> 8) & 255));
            }
        return n;
    }
    RenderModule* render = nullptr;
};

bool Red(int r, int g, int b) {
    return r > 200 && g < 50 && b < 50;
}
// The low blue limit keeps white out, and green above 180 keeps this apart from Red, which wants
// green below 50: no pixel counts as both.
bool Yellow(int r, int g, int b) {
    return r > 200 && g > 180 && b < 60;
}
bool Cyan(int r, int g, int b) {
    return r < 90 && g > 180 && b > 180;
}
bool Blue(int r, int g, int b) {
    return r < 40 && g < 40 && b > 200;
}
} // namespace

TEST_F(EditorPictureTest, ArcPreviewOutlineAndCornerMarkers) {
    EditorSession::Open("1-1");
    ASSERT_TRUE(engine->LoadSceneNow(EditorSession::SceneIndex()));
    engine->RunFrames(2);
    LevelEditor* e = LevelEditor::Instance();
    ASSERT_NE(e, nullptr);
    const ImageRGBA whole = Shot("editor-level-1-1.png");
    // Sets the baseline: no pixel passes Red before an arc is previewed, which gives the later
    // counts of more than 5 and then exactly 0 their meaning.
    EXPECT_EQ(Count(whole, Red), 0);
    // Every character of every Chinese text the editor draws has a glyph, not a question mark
    // (弧 of the arc heading is not among the common simplified characters).
    ASSERT_GT(ImGui::GetIO().Fonts->Fonts.Size, 0);
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    int glyphs = 0;
    for (const char* text : EditorGui::ChineseTexts())
        for (const char* c = text; *c;) {
            // ImTextCharFromUtf8 returns the bytes it used, so c moves by whole characters: 弧 is
            // U+5F27, three bytes in UTF-8, and c moves on by 3. The lookup without fallback
            // returns null for a missing glyph instead of the substitute one.
            unsigned int codepoint = 0;
            c += ImTextCharFromUtf8(&codepoint, c, nullptr);
            EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(codepoint)), nullptr)
                << text << ": U+" << std::hex << codepoint;
            ++glyphs;
        }
    // Guards the loop above, which would pass without checking anything if the list of texts were
    // empty.
    EXPECT_GT(glyphs, 30);
    // Zoomed out whole, the stars, the finish and the start still show (yellow, red and white, cyan).
    EXPECT_GT(Count(whole, Yellow), 3 * 150) << "three star markers of at least 9 px";
    EXPECT_GT(Count(whole, Cyan), 100) << "the start";
    // A selected finish is outlined three pixels thick.
    e->Select([&] {
        for (auto [go, depth] : e->MapObjects())
            if (go->name() == "FinishPoint")
                return go;
        // The cast gives both returns the type GameObject*; a bare nullptr would make the lambda's
        // return type ambiguous and not compile.
        return static_cast<GameObject*>(nullptr);
    }());
    const ImageRGBA finish = Shot("editor-finish-selected.png");
    // The stars are yellow already, so the yellow of the unselected picture is taken off first.
    // Four bars, 3 px thick and at least 20 px long, make 240 new pixels.
    EXPECT_GT(Count(finish, Yellow) - Count(whole, Yellow), 4 * 3 * 20) << "four bars of 3 px around it";

    // A lambda and not a stored pointer, because an edit rebuilds the map and its objects. Calling
    // it again after an edit or a command gives the road that is in the map now.
    auto road = [&] {
        for (auto [go, depth] : e->MapObjects())
            if (go->name() == "Road0")
                return go;
        return static_cast<GameObject*>(nullptr);
    };
    // A point of a chapter-1 road selected up close: its handles, the outline, index labels.
    e->AddComponentTo(*road(), "MapLineConfig");
    road()->GetComponent<MapLineConfig>()->isShowlineIndex = true;
    e->Select(road(), 40);
    // Line positions are local to the road, so they go through its transform to the world and then
    // to pixels. Zooming about that pixel keeps point 40 in view.
    const Vector3 at = road()->transform()->TransformPoint(LevelEditor::LineOf(*road())->positions[40]);
    const Vector3 s = e->WorldToScreen(at);
    e->Zoom(14, s.x, s.y);
    const ImageRGBA close = Shot("editor-point-handles.png");
    EXPECT_GT(Count(close, Yellow), 100) << "the selection outline";

    // A new level: its road reset, scaled up and bent into an arc, previewed and applied.
    e->NewLevel();
    auto* config = road()->GetComponent<MapLineConfig>();
    ASSERT_NE(config, nullptr) << "the template's road carries the line editor";
    ASSERT_TRUE(e->RunLineCommand(*config, LineCommand::Reset));
    config = road()->GetComponent<MapLineConfig>();
    config->isEnableScale = true;
    config->positionScale = 8;
    config->scaleObjPos = false;
    ASSERT_TRUE(e->RunLineCommand(*config, LineCommand::Scale));
    config = road()->GetComponent<MapLineConfig>();
    config->editorCircle = true;
    config->circleRaidus = 25;
    config->circlePoint = 12;
    config->isShowlineIndex = true;
    e->Select(road());
    e->FrameAll();
    const Vector3 middle = e->WorldToScreen(Vector3(0, 0, 20));
    e->Zoom(2, middle.x, middle.y);
    const ImageRGBA arc = Shot("editor-arc-preview.png");
    EXPECT_GT(Count(arc, Red), 5) << "the arc points and the shifted centre";
    ASSERT_EQ(config->circlePoints.size(), 12u);

    ASSERT_TRUE(e->RunLineCommand(*config, LineCommand::Circle));
    // Reset left a line of 2 points and the arc adds circlePoint more: 2 + 12 = 14.
    EXPECT_EQ(LevelEditor::LineOf(*road())->positionCount(), 14);
    road()->GetComponent<DrawCube>()->isShowVectors = true;
    const ImageRGBA bent = Shot("editor-arc-applied.png");
    EXPECT_EQ(Count(bent, Red), 0) << "the preview is gone with the command";
    EXPECT_GT(Count(bent, Blue), 3) << "the corner markers (blue and yellow face the camera)";
}

TEST_F(EditorPictureTest, PanelClicksEditTheMapAndStayOutOfTheSceneView) {
    auto sdl = std::make_unique<SdlInputModule>();
    sdl->SetEventListener([this](const SDL_Event& ev) { render->HandleEvent(ev); });
    // The filter tells the input module whether the panels take an event. Without it a click on a
    // panel would also count as a click in the scene behind it and could change the selection.
    sdl->SetEventFilter([this](const SDL_Event& ev) { return render->GuiCaptures(ev); });
    engine->AddModule(std::move(sdl));
    EditorSession::Open("1-1");
    ASSERT_TRUE(engine->LoadSceneNow(EditorSession::SceneIndex()));
    engine->RunFrames(3);
    LevelEditor* e = LevelEditor::Instance();
    ASSERT_NE(e, nullptr);
    // The pointer moves, presses and releases in separate frames, since ImGui works out hovering
    // and clicks frame by frame. Positions count from the window's top left, unlike those given to
    // Input::SetMousePosition.
    auto click = [&](int x, int y) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = SDL_GetWindowID(render->device().window());
        ev.motion.x = x;
        ev.motion.y = y;
        SDL_PushEvent(&ev);
        engine->RunFrames(1);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event b{};
            b.type = type;
            b.button.windowID = ev.motion.windowID;
            b.button.button = SDL_BUTTON_LEFT;
            b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            b.button.clicks = 1;
            b.button.x = x;
            b.button.y = y;
            SDL_PushEvent(&b);
            engine->RunFrames(1);
        }
        engine->RunFrames(1);
    };
    // The hierarchy's second row (window pixels from the top left), then the inspector's
    // "Add point" button under the piece's name, position and point count.
    click(40, 69);
    ASSERT_NE(e->selected(), nullptr) << "the click on the panel did not reach the scene view";
    EXPECT_EQ(e->selected()->name(), "Road0");
    const int before = LevelEditor::LineOf(*e->selected())->positionCount();
    // The position is a fixed pixel of the panel layout: adding a row above the button or resizing
    // the inspector means changing these numbers too.
    click(955, 118);
    ASSERT_NE(e->selected(), nullptr);
    EXPECT_EQ(LevelEditor::LineOf(*e->selected())->positionCount(), before + 1) << e->status();
    // One step in all: picking the road in the hierarchy is no edit, and one click adds one point.
    EXPECT_EQ(e->undoDepth(), 1u);
    Shot("editor-after-panel-clicks.png");
}

TEST_F(EditorPictureTest, TheMeshInspectorMarksEveryVertexAndTheOpenDialogBrowsesMaps) {
    EditorSession::Open("1-3");
    ASSERT_TRUE(engine->LoadSceneNow(EditorSession::SceneIndex()));
    engine->RunFrames(2);
    LevelEditor* e = LevelEditor::Instance();
    ASSERT_NE(e, nullptr);
    auto road = [&] {
        for (auto [go, depth] : e->MapObjects())
            if (go->name() == "Road0")
                return go;
        return static_cast<GameObject*>(nullptr);
    };
    e->AddComponentTo(*road(), "TestMeshViewer");
    // Up close, the markers of the road's vertices in green, a few pixels each.
    const Vector3 at = road()->transform()->TransformPoint(LevelEditor::LineOf(*road())->positions[60]);
    const Vector3 s = e->WorldToScreen(at);
    e->Zoom(16, s.x, s.y);
    const ImageRGBA markers = Shot("editor-mesh-inspector.png");
    EXPECT_GT(Count(markers, [](int r, int g, int b) { return r < 40 && g > 200 && b < 40; }), 200);

    // Ctrl+O opens our own file browser on the map's folder.
    Input::PressKey(KeyCode::LeftControl);
    // Both keys must be down while the frame runs for the editor to see the shortcut; the frame
    // after the release lets the dialog appear before the picture.
    Input::PressKey(KeyCode::O);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::O);
    Input::ReleaseKey(KeyCode::LeftControl);
    engine->RunFrames(1);
    Shot("editor-open-dialog.png");
    // The test asks from outside any ImGui window, so it uses the flags that look for an open
    // popup of any id at any level.
    EXPECT_TRUE(ImGui::IsPopupOpen("Open a map", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
}
