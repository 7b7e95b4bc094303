// Touch catchers, the overlay with a hole, the water's shader variant and baked light on
// template instances, headless.

#include "VisualFixture.h"

#include "platform/core/Screen.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UIModule.h"
#include "visual/NoDrawingRayCast.h"
#include "visual/OrnHoleImage.h"
#include "visual/OrnHoleMask.h"
#include "visual/PrefabLightmapData.h"
#include "visual/WaterConfig.h"

namespace {
// Checks which object a touch reaches, what enters the UI draw list, which water keywords are on
// and how lightmap indices are shifted, all without a renderer. The fixture attaches a UI module
// to the engine and builds a canvas on a 1920 by 1080 screen, so its centre is at (960, 540).
// Touch tests place boxes on that canvas, run a frame, then click or raycast in screen
// coordinates. The water and lightmap tests act on settings shared by the whole process, so their
// results depend on what was set before.
class UIHelpersTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        RegisterUIComponents();
        auto module = std::make_unique<UIModule>();
        // The engine takes ownership on the next line, so the plain pointer is taken first and is
        // usable only while the engine keeps the module.
        ui = module.get();
        engine->AddModule(std::move(module));
        Screen::SetSize(1920, 1080);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
    }
    void TearDown() override {
        // The water test switches this global flag, which would otherwise carry over into later
        // tests.
        RenderTexture::SetSupportsDepthTextures(false);
        VisualTest::TearDown();
    }
    // A null parent means the canvas. Positions count from the parent's centre, so (300, -200) on
    // the canvas lies at screen (1260, 340). Boxes made later lie over earlier siblings.
    GameObject* Box(const char* name, Transform* parent, Vector2 position, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent ? parent : canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return go;
    }
    // The button fills the screen, so a click nothing else catches lands on it. The listener keeps
    // a reference to the counter, which must outlive the button.
    Button* AButton(int& clicks) {
        GameObject* go = Box("Button", nullptr, Vector2(0, 0), Vector2(1920, 1080));
        go->AddComponent<Image>();
        auto* button = go->AddComponent<Button>();
        button->AddListener([&clicks] { ++clicks; });
        return button;
    }
    // Null means the component drew nothing. The pointer leads into the module's draw list, so use
    // it before running another frame.
    const UIDrawCommand* CommandOf(const Component* c) const {
        for (const UIDrawCommand& cmd : ui->drawList().commands())
            if (cmd.source.Get() == c)
                return &cmd;
        return nullptr;
    }
    UIModule* ui = nullptr;
    GameObject* canvas = nullptr;
};
} // namespace

TEST_F(UIHelpersTest, AnInvisibleCatcherOverAButtonTakesItsClicksAndDrawsNothing) {
    int clicks = 0;
    AButton(clicks);
    // Centred and 400 wide and high, it covers x 760 to 1160 and y 340 to 740: the first click
    // falls inside, the second outside.
    GameObject* blocker = Box("Blocker", nullptr, Vector2(0, 0), Vector2(400, 400));
    auto* catcher = blocker->AddComponent<NoDrawingRayCast>();
    engine->RunFrames(1);
    ui->Click(Vector2(960, 540));
    ui->Click(Vector2(100, 100)); // outside the catcher
    engine->RunFrames(1);
    EXPECT_EQ(ui->Raycast(Vector2(960, 540)), blocker);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(CommandOf(catcher), nullptr);
}

TEST_F(UIHelpersTest, TheHoleOverlayPassesTouchesOnlyInsideTheHoleAndIsDrawnOnlyOutsideIt) {
    int clicks = 0;
    AButton(clicks);
    // The hole spans x 1130 to 1390 and y 210 to 470 on the screen.
    GameObject* hole = Box("Hole", nullptr, Vector2(300, -200), Vector2(260, 260));
    auto* mask = hole->AddComponent<OrnHoleMask>();
    mask->showMaskGraphic = false;
    // As a child of the hole it is centred there too, and reaching 4000 units each way it still
    // covers the whole screen.
    GameObject* shade = Box("Shade", hole->transform(), Vector2(0, 0), Vector2(8000, 8000));
    auto* image = shade->AddComponent<OrnHoleImage>();
    image->color = Color(0, 0, 0, 0.6f);
    engine->RunFrames(1);
    const Vector2 inHole(960 + 300, 540 - 200), outside(200, 900);
    EXPECT_EQ(ui->Raycast(outside), shade);
    // The touch has to pass both the overlay and the mask itself to reach the button underneath.
    EXPECT_EQ(ui->Raycast(inHole)->name(), "Button");
    ui->Click(outside);
    engine->RunFrames(1);
    EXPECT_EQ(clicks, 0);
    ui->Click(inHole);
    engine->RunFrames(1);
    EXPECT_EQ(clicks, 1);
    // Drawn through the reversed stencil test, inside the mask the hole opens.
    const UIDrawCommand* cmd = CommandOf(image);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->stencilCompare, UIStencilCompare::NotEqual);
    EXPECT_EQ(cmd->stencilRef, 1);
    // Switched off, the mask no longer passes touches: the overlay catches them everywhere.
    mask->SetEnabled(false);
    engine->RunFrames(1);
    EXPECT_EQ(ui->Raycast(inHole), shade);
}

TEST_F(UIHelpersTest, WaterPicksTheDepthVariantAndAsksTheCameraForDepthOnlyWhereSupported) {
    // Keywords are global, so the second pass also shows that DEPTH_ON is switched off again. The
    // camera's existing flag must survive in both passes, with the depth flag merely added to it.
    for (bool supported : {true, false}) {
        RenderTexture::SetSupportsDepthTextures(supported);
        GameObject* go = GameObject::Create("Water");
        auto* camera = go->AddComponent<Camera>();
        camera->depthTextureMode = DepthTextureDepthNormals; // kept
        go->AddComponent<WaterConfig>();
        engine->RunFrames(1);
        EXPECT_EQ(Shader::IsKeywordEnabled("DEPTH_ON"), supported);
        EXPECT_EQ(Shader::IsKeywordEnabled("DEPTH_OFF"), !supported);
        EXPECT_EQ(camera->depthTextureMode,
                  supported ? (DepthTextureDepth | DepthTextureDepthNormals) : DepthTextureDepthNormals);
    }
    // No camera anywhere: only the keywords switch.
    RenderTexture::SetSupportsDepthTextures(true);
    // The last pass left DEPTH_ON off, so finding it on afterwards is the work of this object.
    GameObject::Create("Lake")->AddComponent<WaterConfig>();
    engine->RunFrames(1);
    EXPECT_TRUE(Shader::IsKeywordEnabled("DEPTH_ON"));
}

TEST_F(UIHelpersTest, EachTemplateInstanceAppendsItsLightmapsAndShiftsItsRenderersIndices) {
    const auto map = [] { return std::make_shared<Texture2D>(4, 4); };
    LightmapSettings::SetLightmaps({{map(), map()}, {map(), map()}, {map(), map()}});
    const auto instance = [&](const char* name) {
        GameObject* root = GameObject::Create(name);
        // Kept inactive until every list is filled, because the component applies its data on
        // activation.
        root->SetActive(false);
        auto* renderer = MakeBox("Prop", root->transform(), Vector3(), Vector3(1, 1, 1), Flat(Color::white));
        auto* gone = MakeBox("Gone", root->transform(), Vector3(), Vector3(1, 1, 1), Flat(Color::white));
        auto* data = root->AddComponent<PrefabLightmapData>();
        data->m_Renderers = {Ref<Renderer>(renderer), Ref<Renderer>(gone)};
        data->m_LightmapIndices = {0, 1};
        // Four numbers per renderer, in the order of m_Renderers: scale x and y, then offset x and
        // y.
        data->m_LightmapOffsetScales = {0.5f, 0.5f, 0.25f, 0, 1, 1, 0, 0};
        data->m_LightmapsColor = {map(), map()};
        data->_lightmapsDir = {map(), map()};
        // Destroyed at once, so its reference is already empty on activation; the component must
        // pass over it and still handle the other renderer.
        DestroyImmediate(gone->gameObject()); // a renderer the template lost
        root->SetActive(true);
        return renderer;
    };
    Renderer* first = instance("First");
    // Three maps were there before, so local index 0 becomes 3, and the instance's two maps bring
    // the total to 5.
    EXPECT_EQ(first->lightmapIndex, 3);
    EXPECT_EQ(first->lightmapScaleOffset, Vector4(0.5f, 0.5f, 0.25f, 0));
    ASSERT_EQ(LightmapSettings::lightmaps().size(), 5u);
    Renderer* second = instance("Second");
    // The second instance starts from those 5, so its index 0 becomes 5 and the list grows to 7.
    EXPECT_EQ(second->lightmapIndex, 5);
    EXPECT_EQ(LightmapSettings::lightmaps().size(), 7u);
}
