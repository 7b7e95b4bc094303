// The UI's look: the generated icons and panel shapes, and the pressed feel of buttons.

#include "VisualFixture.h"

#include "platform/core/Mesh.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/render/MeshFilter.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UISprite.h"
#include "visual/PressScale.h"
#include "visual/RoadTheme.h"

#include <filesystem>

namespace {
// Adds to the base fixture what the look tests need: the UI components are registered, and the
// generated assets become an extra root, so a path such as "UI/Icons/star" can be loaded through
// Resources.
class LookTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        RegisterUIComponents();
        Resources::SetExtraRoots({GHOSTRIDGE_GENERATED_ASSETS});
    }
};

// Alpha of one pixel of a PNG, rows from the bottom.
int AlphaAt(const ImageRGBA& image, int x, int y) {
    // At packs a pixel into one integer with alpha in the lowest byte, so the mask leaves 0
    // (clear) to 255 (opaque).
    return static_cast<int>(image.At(x, y) & 255);
}
} // namespace

TEST_F(LookTest, EveryDocumentedIconLoadsAsASpriteWithAShapeInsideClearCorners) {
    const char* names[] = {"star",       "star_empty",  "medal_0", "medal_1", "medal_2",  "medal_3",
                           "lock",       "home",        "pause",   "play",    "retry",    "next",
                           "zoom_in",    "zoom_out",    "gear",    "garage",  "music_on", "music_off",
                           "pp_on",      "pp_off",      "help",    "share",   "rate",     "leaderboard",
                           "arrow_left", "arrow_right", "close",   "loading"};
    for (const char* name : names) {
        const std::string path = std::string("UI/Icons/") + name;
        auto sprite = Resources::Load<UISprite>(path);
        // An assertion, since the next line dereferences the sprite; the first icon that fails to
        // load ends the test, and the names after it go unchecked.
        ASSERT_TRUE(sprite) << path;
        EXPECT_EQ(sprite->textureSize.x, 256) << path;
        ImageRGBA image;
        ASSERT_TRUE(ImageFile::ReadPNG(std::string(GHOSTRIDGE_GENERATED_ASSETS) + "/" + path + ".png", image))
            << path;
        int opaque = 0;
        // Every fourth pixel each way is enough: a 256-pixel square gives 64 x 64 = 4096 samples,
        // and 4096 / 20 rounds down to 204, so an icon needs at least 205 samples above the alpha
        // threshold.
        for (int y = 0; y < image.height; y += 4)
            for (int x = 0; x < image.width; x += 4)
                opaque += AlphaAt(image, x, y) > 64; // slots and the empty medal are translucent
        EXPECT_GT(opaque, 64 * 64 / 20) << path << ": too little drawn"; // some 5% of the square
        // Alpha is never negative, so a zero sum means both of these opposite corners are fully
        // clear.
        EXPECT_EQ(AlphaAt(image, 0, 0) + AlphaAt(image, 255, 255), 0)
            << path << ": the shape reaches a corner";
    }
}

TEST_F(LookTest, PanelAndButtonShapesAreNineSlicedRoundedSquares) {
    for (const char* path : {"UI/Panel", "UI/Button", "UI/PanelShadow"}) {
        auto sprite = Resources::Load<UISprite>(path);
        ASSERT_TRUE(sprite) << path;
        EXPECT_GT(sprite->border.x, 0) << path;
        EXPECT_EQ(sprite->textureSize.x, 128) << path;
    }
    ImageRGBA panel;
    ASSERT_TRUE(
        ImageFile::ReadPNG(std::string(GHOSTRIDGE_GENERATED_ASSETS) + "/UI/Shapes/RoundRect.png", panel));
    EXPECT_EQ(AlphaAt(panel, 0, 0), 0);     // rounded corner
    EXPECT_EQ(AlphaAt(panel, 64, 0), 255);  // straight edge
    EXPECT_EQ(AlphaAt(panel, 64, 64), 255); // body
}

TEST_F(LookTest, PressScaleShrinksWhileHeldAndSpringsBackInUnscaledTime) {
    GameObject* button = GameObject::Create("Button");
    // A resting scale other than 1 shows that the press multiplies the button's own scale: 2 *
    // 0.92 = 1.84, where a fixed 0.92 would fail.
    button->transform()->SetLocalScale(Vector3(2, 2, 2));
    auto* press = button->AddComponent<PressScale>();
    engine->RunFrames(1);
    // With the scale at 0, scaled frame time is zero, so an ease that ran on it would never move.
    Time::SetTimeScale(0); // a paused screen's buttons still answer
    PointerEventData data;
    press->OnPointerDown(data);
    engine->RunFrames(10);
    // Float equality allows only rounding error, so within ten frames the ease must land on its
    // target, not merely approach it.
    EXPECT_FLOAT_EQ(button->transform()->localScale().x, 2 * 0.92f);
    EXPECT_FLOAT_EQ(button->transform()->localScale().y, 2 * 0.92f);
    press->OnPointerUp(data);
    engine->RunFrames(2); // eased, not snapped
    EXPECT_LT(button->transform()->localScale().x, 2.0f);
    engine->RunFrames(10);
    EXPECT_FLOAT_EQ(button->transform()->localScale().x, 2.0f);
    // The time scale is static and would outlast this test; the checks above are all EXPECTs, so a
    // failed one still reaches this reset.
    Time::SetTimeScale(1);
}

TEST_F(LookTest, RoadThemeDrawsAColouredCopyWithAnEdgeAndLeavesTheDrivenMeshAlone) {
    GameObject* ground = GameObject::Create("Ground");
    auto* theme = ground->AddComponent<RoadTheme>();
    theme->surfaceColor = Color(1, 0, 0, 1);
    theme->sideTopColor = Color(0, 1, 0, 1);
    theme->sideBottomColor = Color(0, 0, 1, 1);
    theme->edgeColor = Color(1, 1, 1, 1);
    // One road segment: a top quad and the face toward the camera (+x), as the track builder makes them.
    auto road = std::make_shared<Mesh>();
    // Vertices 0 to 3 are the top at y = 1 and 4 to 7 the face at x = 1. The shared corners are
    // doubled so that each quad has its own normals and colours.
    road->vertices = {{-1, 1, 0}, {-1, 1, 4}, {1, 1, 4}, {1, 1, 0},
                      {1, 1, 0},  {1, 1, 4},  {1, 0, 4}, {1, 0, 0}};
    road->normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    road->triangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    GameObject* piece = GameObject::Create("Road0", ground->transform());
    auto* filter = piece->AddComponent<MeshFilter>();
    filter->mesh = road;
    engine->RunFrames(1);
    // The filter must now hold another mesh, while the one still held here stays without colours.
    ASSERT_NE(filter->mesh, road);
    EXPECT_TRUE(road->colors.empty());
    const Mesh& drawn = *filter->mesh;
    // Eight source vertices plus four for the strip; an assertion, because the lines below index
    // up to 9.
    ASSERT_EQ(drawn.vertices.size(), 12u); // plus the edge strip
    EXPECT_EQ(drawn.colors[0], Color(1, 0, 0, 1));
    EXPECT_EQ(drawn.colors[4], Color(0, 1, 0, 1)); // the face's top
    EXPECT_EQ(drawn.colors[6], Color(0, 0, 1, 1)); // its foot
    EXPECT_EQ(drawn.colors[8], Color(1, 1, 1, 1));
    EXPECT_NEAR(drawn.vertices[9].y, 1 - theme->edgeWidth, 1e-5f);
    // In the same plane as the face, the strip would fight it for depth.
    EXPECT_GT(drawn.vertices[8].x, 1.0f); // just in front of the face
    engine->RunFrames(2);
    // The same address after more frames means the copy was not itself copied and given a second
    // strip.
    EXPECT_EQ(filter->mesh.get(), &drawn); // dressed once
}
