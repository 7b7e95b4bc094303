/*
 * Builds the UI draw list without drawing it and checks command order, stencil values, rects,
 * texture coordinates and colours. Tests create objects through the UITest helpers, call
 * BuildDrawList or run frames, then read the result from ui->drawList(). Describe turns the list
 * into short strings, so a whole sequence can be compared at once.
 */
#include "UITestFixture.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Text.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One line per command: type, source object, stencil test.
std::vector<std::string> Describe(const UIDrawList& list) {
    std::vector<std::string> out;
    for (const UICanvasBatch& b : list.canvases()) {
        out.push_back("canvas " + b.canvas->gameObject()->name());
        for (const UIDrawCommand& c : list.commandsOf(b)) {
            // Both tables are indexed by enum value, so their order must match UIDrawCommandType
            // and UIStencilCompare; an enumerator added without extending them shifts the names or
            // reads past the end.
            static const char* kTypes[] = {"quad", "text", "push", "pop"};
            static const char* kTests[] = {"", " =", " !="};
            std::string line = std::string(kTypes[static_cast<int>(c.type)]) + " " +
                               (c.source ? c.source->gameObject()->name() : "?");
            // For a push or pop the number is the mask's nesting level, as in "push Inner 2"; for
            // a quad or text it is the value tested against, as in "quad Deep =2".
            if (c.type == UIDrawCommandType::PushMask || c.type == UIDrawCommandType::PopMask)
                line += " " + std::to_string(c.stencilRef);
            else
                line += std::string(kTests[static_cast<int>(c.stencilCompare)]) +
                        (c.stencilCompare == UIStencilCompare::Always ? "" : std::to_string(c.stencilRef));
            out.push_back(line);
        }
    }
    return out;
}

// Drawn only outside the masks around it, as a dimmed overlay with a hole.
class OutsideMaskImage : public Image {
public:
    // At depth 0 there is no mask to be outside of, and an image under its own mask keeps the base
    // rule, so only the remaining case is inverted.
    UIStencilCompare StencilCompare(int depth, bool ownMask) const override {
        return depth == 0 || ownMask ? Image::StencilCompare(depth, ownMask) : UIStencilCompare::NotEqual;
    }
    static void Reflect(Reflector&) {}
};

} // namespace

TEST_F(UITest, DrawListKeepsCanvasAndHierarchyOrderWithMaskPushAndPop) {
    // Hud is created first but has the higher order, so the list must put Menu ahead of it.
    GameObject* hud = MakeCanvas("Hud", 3);
    GameObject* menu = MakeCanvas("Menu", 0);
    MakeBox("Bg", menu, {0, 0}, {1920, 1080});
    GameObject* view = MakeBox("View", menu, {0, 0}, {800, 400});
    view->AddComponent<Mask>();
    GameObject* item = MakeBox("Item", view, {0, 0}, {300, 300});
    GameObject* inner = MakeBox("Inner", item, {0, 0}, {100, 100});
    // With its graphic hidden, Inner yields a push and a pop but no quad, unlike View, which also
    // draws itself.
    inner->AddComponent<Mask>()->showMaskGraphic = false;
    MakeBox("Deep", inner, {0, 0}, {50, 50});
    GameObject* label = MakeBox("Label", item, {0, -100}, {300, 50}, false);
    label->AddComponent<Text>()->text = "Car 6";
    GameObject* hole = MakeBox("Hole", view, {0, 0}, {1920, 1080}, false);
    hole->AddComponent<OutsideMaskImage>();
    MakeBox("After", menu, {0, 0}, {10, 10});
    MakeBox("Score", hud, {0, 0}, {10, 10});
    // Neither an inactive object nor a fully transparent image leaves a command, so Score is the
    // only quad expected in Hud.
    MakeBox("Hidden", hud, {0, 0}, {10, 10})->SetActive(false);
    MakeBox("Clear", hud, {0, 0}, {10, 10})->GetComponent<Image>()->color = Color::clear;

    ui->BuildDrawList();
    const std::vector<std::string> want = {
        "canvas Menu",  "quad Bg",      "push View 1", "quad View =1",  "quad Item =1",
        "push Inner 2", "quad Deep =2", "pop Inner 2", "text Label =1", "quad Hole !=1",
        "pop View 1",   "quad After",   "canvas Hud",  "quad Score",
    };
    EXPECT_EQ(Describe(ui->drawList()), want);

    // Index 7 counts commands alone, without the "canvas" lines. The label is 300x50 about (960,
    // 440), so its corner is (810, 415).
    const UIDrawCommand& text = ui->drawList().commands()[7];
    EXPECT_EQ(text.text, "Car 6");
    EXPECT_EQ(text.rect, Rect(810, 415, 300, 50));
    EXPECT_EQ(ui->drawList().canvases()[1].sortingOrder, 3);
}

TEST_F(UITest, DrawListCarriesSpritesColoursAndGroupAlpha) {
    UISprite::RegisterLoader();
    GameObject* canvas = MakeCanvas();
    canvas->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* image = MakeBox("Panel", canvas, {0, 0}, {200, 100})->GetComponent<Image>();
    image->sprite = Resources::Load<UISprite>("UITest/Panel");
    ASSERT_NE(image->sprite, nullptr);
    image->type = ImageType::Sliced;
    image->color = Color(1, 0, 0, 0.8f);
    auto* bar = MakeBox("Bar", canvas, {0, 200}, {400, 20})->GetComponent<Image>();
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0.25f;

    ui->BuildDrawList();
    ASSERT_EQ(ui->drawList().commands().size(), 2u);
    const UIDrawCommand& panel = ui->drawList().commands()[0];
    EXPECT_EQ(panel.texture, "UITest/Atlas");
    EXPECT_EQ(panel.quadType, UIQuadType::Sliced);
    EXPECT_EQ(panel.uv, Rect(0.25f, 0.5f, 0.5f, 0.5f)); // a 32x32 cell of a 64x64 atlas
    EXPECT_EQ(panel.border, Vector4(8, 8, 8, 8));
    // The group's alpha multiplies the image's own: 0.8 * 0.5 = 0.4.
    EXPECT_EQ(panel.color, Color(1, 0, 0, 0.4f));
    // A horizontal fill is cut here: a quarter of the rect and of the uv.
    const UIDrawCommand& fill = ui->drawList().commands()[1];
    EXPECT_EQ(fill.quadType, UIQuadType::Simple);
    // The whole bar starts at x = 960 - 200 = 760 and y = 740 - 10 = 730; a quarter of its 400
    // width leaves 100.
    EXPECT_EQ(fill.rect, Rect(760, 730, 100, 20));
    EXPECT_EQ(fill.uv, Rect(0, 0, 0.25f, 1));

    // A plain PNG is a whole-texture sprite, its size read from the header.
    auto png = Resources::Load<UISprite>("UITest/Dot");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->textureSize, Vector2(4, 2));
    EXPECT_EQ(png->texture, "UITest/Dot");
}

TEST_F(UITest, DrawListReusesItsStorageFrameToFrame) {
    GameObject* canvas = MakeCanvas();
    for (int i = 0; i < 20; ++i)
        MakeBox("Label", canvas, {0, 0}, {10, 10}, false)->AddComponent<Text>()->text =
            "a label long enough to live on the heap";
    // The first frame has to allocate, so the pointers are taken after it; later frames with the
    // same content must leave them unchanged.
    engine->RunFrames(1);
    const UIDrawCommand* first = ui->drawList().commands().data();
    // Text short enough for a small-string buffer would sit inside the command itself and prove
    // nothing about heap reuse.
    const char* firstText = ui->drawList().commands()[0].text.data();
    engine->RunFrames(3);
    EXPECT_EQ(ui->drawList().commands().size(), 20u);
    EXPECT_EQ(ui->drawList().commands().data(), first);
    EXPECT_EQ(ui->drawList().commands()[0].text.data(), firstText);
}
