// The UI's draw list drawn offscreen: images fill their rects, masks clip, canvases stack by
// sorting order, and text puts legible glyph coverage inside its rect.

#include "RenderTestFixture.h"

#include "platform/render/Font.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UIModule.h"
#include "platform/ui/UIRenderer.h"
#include "platform/ui/UISprite.h"

namespace {
class UIPixelTest : public GLRenderTest {
protected:
    void SetUp() override {
        GLRenderTest::SetUp();
        if (IsSkipped())
            return;
        RegisterUIComponents();
        auto module = std::make_unique<UIModule>();
        module->readInput = false;
        ui = module.get();
        engine->AddModule(std::move(module));
        uiRenderer = std::make_shared<UIRenderer>(*render);
        // The UI module sits after the renderer here, so build this frame's list before drawing it.
        render->AddOverlay([this] {
            ui->BuildDrawList();
            uiRenderer->Draw(ui->drawList());
        });
    }

    // A canvas in pixels: no scaler, scale factor 1.
    static GameObject* MakeCanvas(const char* name, int sortingOrder = 0) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return go;
    }
    // A box with its bottom-left corner at (x, y) of its parent.
    static GameObject* MakeBox(const char* name, GameObject* parent, float x, float y, float w, float h) {
        GameObject* go = GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        return go;
    }
    static Image* MakeImage(const char* name, GameObject* parent, float x, float y, float w, float h,
                            Color c) {
        auto* image = MakeBox(name, parent, x, y, w, h)->AddComponent<Image>();
        image->color = c;
        return image;
    }
    // Pixels of the rect whose red channel is above / below the thresholds, and the summed
    // coverage (red / 255) of the rect.
    static float Count(const ImageRGBA& img, int x0, int y0, int x1, int y1, int& bright, int& dark) {
        bright = dark = 0;
        float coverage = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const int r = static_cast<int>(img.At(x, y) >> 24);
                bright += r > 160;
                dark += r < 60;
                coverage += static_cast<float>(r) / 255.0f;
            }
        return coverage;
    }

    UIModule* ui = nullptr;
    std::shared_ptr<UIRenderer> uiRenderer;
};
} // namespace

TEST_F(UIPixelTest, AnImageFillsItsRectWithItsColour) {
    GameObject* canvas = MakeCanvas("Canvas");
    MakeImage("Red", canvas, 20, 30, 50, 40, Color(1, 0, 0, 1));
    MakeImage("Half", canvas, 100, 30, 40, 40, Color(0, 0, 1, 0.5f));
    const ImageRGBA img = Frame();
    EXPECT_TRUE(PixelIs(img, 20, 30, Color(1, 0, 0)));
    EXPECT_TRUE(PixelIs(img, 69, 69, Color(1, 0, 0)));
    EXPECT_TRUE(PixelIs(img, 45, 50, Color(1, 0, 0)));
    EXPECT_TRUE(PixelIs(img, 19, 50, Color(0, 0, 0)));
    EXPECT_TRUE(PixelIs(img, 70, 50, Color(0, 0, 0)));
    EXPECT_TRUE(PixelIs(img, 45, 71, Color(0, 0, 0)));
    EXPECT_TRUE(PixelIs(img, 120, 50, Color(0, 0, 0.5f), 4)); // alpha blended over the black clear
}

// A picture's edges are not continued from the opposite edge: a medal with its ribbon at the top
// shows no line of ribbon under it (UI textures clamp instead of repeating).
TEST_F(UIPixelTest, PicturesClampAtTheirEdges) {
    GameObject* canvas = MakeCanvas("Canvas");
    Image* medal = MakeImage("Medal", canvas, 40, 20, 64, 64, Color::white);
    medal->sprite = std::make_shared<UISprite>();
    medal->sprite->texture = "Textures/RibbonTop"; // 8 x 8: its top row red, the rest clear
    medal->sprite->rect = Rect(0, 0, 8, 8);
    const ImageRGBA img = Frame();
    int bright = 0, dark = 0;
    Count(img, 44, 80, 100, 84, bright, dark);
    EXPECT_GT(bright, 100) << "the ribbon at the top";
    Count(img, 40, 20, 104, 24, bright, dark);
    EXPECT_EQ(bright, 0) << "ribbon wrapped round to the bottom edge";
    int faint = 0;
    for (int x = 40; x < 104; ++x)
        faint += (img.At(x, 20) >> 24) > 10 ? 1 : 0;
    EXPECT_EQ(faint, 0) << "a faint line of ribbon along the bottom edge";
}

TEST_F(UIPixelTest, AMaskClipsItsChildrenAndNestedMasksIntersect) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* view = MakeBox("View", canvas, 40, 40, 60, 40);
    view->AddComponent<Image>()->color = Color(0.2f, 0.2f, 0.2f, 1);
    view->AddComponent<Mask>();
    Image* child = MakeImage("Child", view, -30, -30, 200, 200, Color(0, 1, 0, 1));
    GameObject* inner = MakeBox("Inner", child->gameObject(), 30, 30, 20, 200);
    inner->AddComponent<Image>();
    inner->AddComponent<Mask>()->showMaskGraphic = false;
    MakeImage("Deep", inner, 0, 0, 200, 200, Color(1, 0, 1, 1));
    MakeImage("After", canvas, 120, 10, 20, 20, Color(1, 1, 0, 1)); // after the mask is popped

    const ImageRGBA img = Frame();
    EXPECT_TRUE(PixelIs(img, 90, 45, Color(0, 1, 0)));  // child inside the mask
    EXPECT_TRUE(PixelIs(img, 30, 45, Color(0, 0, 0)));  // child outside it: clipped
    EXPECT_TRUE(PixelIs(img, 90, 100, Color(0, 0, 0))); // above it: clipped
    EXPECT_TRUE(PixelIs(img, 45, 60, Color(1, 0, 1)));  // inside both masks
    EXPECT_TRUE(PixelIs(img, 45, 90, Color(0, 0, 0)));  // inner mask reaches past the outer one
    EXPECT_TRUE(PixelIs(img, 130, 20, Color(1, 1, 0))); // unmasked again
}

TEST_F(UIPixelTest, HigherSortingOrderDrawsOnTop) {
    struct Case {
        int redOrder, blueOrder;
        Color top;
    };
    const Case cases[] = {{1, 0, Color(1, 0, 0)}, {0, 1, Color(0, 0, 1)}, {-5, 3, Color(0, 0, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redOrder);
        GameObject* red = MakeCanvas("Red", c.redOrder);
        MakeImage("R", red, 0, 0, 100, 100, Color(1, 0, 0, 1));
        GameObject* blue = MakeCanvas("Blue", c.blueOrder);
        MakeImage("B", blue, 50, 50, 100, 60, Color(0, 0, 1, 1));
        const ImageRGBA img = Frame();
        EXPECT_TRUE(PixelIs(img, 75, 75, c.top));
        EXPECT_TRUE(PixelIs(img, 25, 25, Color(1, 0, 0)));
        EXPECT_TRUE(PixelIs(img, 120, 100, Color(0, 0, 1)));
        DestroyImmediate(red);
        DestroyImmediate(blue);
    }
}

TEST_F(UIPixelTest, TextDrawsLegibleGlyphsInsideItsRectAtAnySize) {
    if (!Font::Default())
        GTEST_SKIP() << "DejaVuSans.ttf is not installed (fonts-dejavu-core)";
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* box = MakeBox("Label", canvas, 10, 30, 140, 60);
    Text* text = box->AddComponent<Text>();
    text->text = "HELLO";
    text->fontSize = 20;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color::white;

    ImageRGBA img = Frame();
    int bright = 0, dark = 0;
    const float small = Count(img, 10, 30, 150, 90, bright, dark);
    EXPECT_GT(small, 140 * 60 / 60); // ink ...
    EXPECT_GT(dark, 140 * 60 / 2);   // ... on mostly background
    int outside = 0, unused = 0;
    Count(img, 0, 0, 160, 29, outside, unused);
    EXPECT_EQ(outside, 0);

    // Letters, not a blob: a row through the lower half of "HELLO" crosses H's two stems, E, L,
    // L and both sides of O.
    int bestRuns = 0;
    for (int y = 30; y < 90; ++y) {
        int runs = 0;
        bool in = false;
        for (int x = 10; x < 150; ++x) {
            const bool b = (img.At(x, y) >> 24) > 128;
            runs += b && !in;
            in = b;
        }
        bestRuns = std::max(bestRuns, runs);
    }
    EXPECT_GE(bestRuns, 7);

    // Twice the size: about four times the ink, with crisp edges (few grey pixels).
    text->fontSize = 40;
    img = Frame();
    const float large = Count(img, 10, 30, 150, 90, bright, dark);
    EXPECT_GT(large, small * 3.2f);
    EXPECT_LT(large, small * 4.8f);
    const int grey = 140 * 60 - bright - dark;
    EXPECT_LT(grey, bright / 2);
}
