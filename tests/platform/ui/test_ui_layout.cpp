/*
 * Compares canvas rects, hit areas and the safe area with numbers worked out by hand. The screen
 * table serves two tests: one checks the scale factor alone, the other divides the pixel size by
 * that factor to get the canvas size, then holds the rect getters and the draw list to it. Screen
 * size and safe area are set through static calls, so they come before anything that reads them.
 * The hit-area and local-scale tests set no size and count on a 1920x1080 canvas at scale 1,
 * centred on (960, 540). Rects are given by their lower-left corner, with y growing upward.
 */
#include "UITestFixture.h"

#include "platform/ui/SafeArea.h"

#include <cmath>

namespace {

// The tolerance grows with the expected width plus height: 0.5 for a 300x200 rect, 3 for a full
// 1920x1080 one, and never below 0.001, so an empty rect can still be compared. The same tolerance
// applies to position and size.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    const float tol = 1e-3f * std::max(1.0f, std::abs(expected.width) + std::abs(expected.height));
    EXPECT_NEAR(actual.x, expected.x, tol) << what;
    EXPECT_NEAR(actual.y, expected.y, tol) << what;
    EXPECT_NEAR(actual.width, expected.width, tol) << what;
    EXPECT_NEAR(actual.height, expected.height, tol) << what;
}

struct ScreenCase {
    int width, height;
    float match;
    float scale; // expected canvas scale factor
};

// Scale factors worked out by hand: 2340 / 1920 = 1.21875 on width, 1080 / 1080 on height, the
// 0.5 match is their geometric mean; 1024 / 1920 = 0.5333 and 768 / 1080 = 0.7111.
const ScreenCase kScreens[] = {
    {1920, 1080, 0.0f, 1.0f},      {1920, 1080, 1.0f, 1.0f},      {1920, 1080, 0.5f, 1.0f},
    {2340, 1080, 0.0f, 1.21875f},  {2340, 1080, 1.0f, 1.0f},      {2340, 1080, 0.5f, 1.1039701f},
    {1024, 768, 0.0f, 0.5333333f}, {1024, 768, 1.0f, 0.7111111f}, {1024, 768, 0.5f, 0.6158403f},
};

} // namespace

TEST_F(UITest, ScalerMatchesWidthHeightOrTheLogBlendOfBoth) {
    for (const ScreenCase& s : kScreens) {
        Screen::SetSize(s.width, s.height);
        CanvasScaler scaler;
        scaler.matchWidthOrHeight = s.match;
        // The margin is tight enough to tell the log blend from a plain average: 2340x1080 at
        // match 0.5 would average to 1.109375 instead of 1.1039701.
        EXPECT_NEAR(scaler.ComputeScaleFactor(float(s.width), float(s.height)), s.scale, 1e-5f)
            << s.width << "x" << s.height << " match " << s.match;
    }
}

// Anchors, pivot, anchored position and size at several screens: each case is an object under the
// canvas and its expected rect in canvas units, a function of the canvas size (cw, ch).
TEST_F(UITest, AnchorsAndPivotPlaceRectsOnEveryScreen) {
    GameObject* canvas = MakeCanvas();
    GameObject* stretch = MakeRect("Stretch", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* margins = MakeRect("Margins", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})
                        ->GetComponent<RectTransform>();
    // The offsets move the stretched rect's corners in from its anchors: 10 + 30 comes off the
    // width and 20 + 40 off the height, hence cw - 40 by ch - 60.
    margins->SetOffsetMin({10, 20});
    margins->SetOffsetMax({-30, -40});
    GameObject* lowerLeft = MakeRect("LowerLeft", canvas, {0, 0}, {0, 0}, {0, 0}, {50, 60}, {200, 100});
    // The pivot is the rect's own upper right corner, so the position places that corner at (cw -
    // 50, ch - 60) and the size extends left and down, to (cw - 250, ch - 160).
    GameObject* upperRight = MakeRect("UpperRight", canvas, {1, 1}, {1, 1}, {1, 1}, {-50, -60}, {200, 100});
    GameObject* centre = MakeBox("Centre", canvas, {0, 0}, {300, 200});
    // Pivot (0, 1) is the upper left corner: the rect hangs below its anchor point, so its bottom
    // is ch / 2 - 10 - 200 = ch / 2 - 210.
    GameObject* offPivot =
        MakeRect("OffPivot", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {10, -10}, {300, 200});
    // Stretched across its parent's width, 10 in from each side, 30 high, centred vertically.
    GameObject* bar = MakeRect("Bar", lowerLeft, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-20, 30});
    // A top strip of a fifth of the height.
    GameObject* topStrip = MakeRect("TopStrip", canvas, {0, 0.8f}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});

    struct Case {
        GameObject* object;
        Rect (*expected)(float cw, float ch);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    // The bar ignores the canvas size because its parent is fixed: x = 50 + 10, y = 60 + 50 - 15 =
    // 95, width = 200 - 20.
    const Case cases[] = {
        {stretch, [](float cw, float ch) { return Rect(0, 0, cw, ch); }},
        {margins->gameObject(), [](float cw, float ch) { return Rect(10, 20, cw - 40, ch - 60); }},
        {lowerLeft, [](float, float) { return Rect(50, 60, 200, 100); }},
        {upperRight, [](float cw, float ch) { return Rect(cw - 250, ch - 160, 200, 100); }},
        {centre, [](float cw, float ch) { return Rect(cw / 2 - 150, ch / 2 - 100, 300, 200); }},
        {offPivot, [](float cw, float ch) { return Rect(cw / 2 + 10, ch / 2 - 210, 300, 200); }},
        {bar, [](float, float) { return Rect(60, 95, 180, 30); }},
        {topStrip, [](float cw, float ch) { return Rect(0, ch * 0.8f, cw, ch * 0.2f); }},
    };
    for (const ScreenCase& s : kScreens) {
        Screen::SetSize(s.width, s.height);
        canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = s.match;
        // Canvas units are pixels divided by the scale. 1024x768 at match 0 gives 1920 x 1440,
        // while match 1 gives 1440 x 1080, so one screen tests several canvas shapes.
        const float cw = float(s.width) / s.scale, ch = float(s.height) / s.scale;
        // Rebuilt after the screen size and match change, since the commands inspected below would
        // otherwise describe the previous case.
        ui->BuildDrawList();
        for (const Case& c : cases) {
            const std::string what = c.object->name() + " at " + std::to_string(s.width) + "x" +
                                     std::to_string(s.height) + " match " + std::to_string(s.match);
            const Rect want = c.expected(cw, ch);
            const auto* rt = c.object->GetComponent<RectTransform>();
            ExpectRect(rt->canvasRect(), want, what + " (canvas)");
            ExpectRect(rt->screenRect(),
                       Rect(want.x * s.scale, want.y * s.scale, want.width * s.scale, want.height * s.scale),
                       what + " (screen)");
            // The local size equals the canvas size only because no object here has a local scale.
            EXPECT_NEAR(rt->rect().width, want.width, 1e-2f) << what;
            // The module's own layout pass agrees with the on-demand getters.
            bool found = false;
            for (const UIDrawCommand& cmd : ui->drawList().commands())
                if (cmd.source.Get() == c.object->GetComponent<Image>()) {
                    found = true;
                    ExpectRect(cmd.rect, want, what + " (draw list)");
                    ExpectRect(cmd.screenRect, rt->screenRect(), what + " (draw list pixels)");
                }
            // Without this check, an object that produced no draw command would skip the
            // comparisons above and still pass.
            EXPECT_TRUE(found) << what;
        }
    }
}

TEST_F(UITest, AnchoredPositionFromCodeMovesTheRectAndItsHitArea) {
    GameObject* canvas = MakeCanvas();
    GameObject* button = MakeBox("Button", canvas, {0, 0}, {100, 100});
    auto* rt = button->GetComponent<RectTransform>();
    // Kept as a copy, so the later move cannot change it. The button spans y 490 to 590 here,
    // which is why 600 misses and 585 hits.
    const Rect before = rt->screenRect();
    EXPECT_EQ(HitName({960, 600}), "(none)");
    EXPECT_EQ(HitName({960, 585}), "Button");

    rt->anchoredPosition = rt->anchoredPosition + Vector2(0, -10); // sinks while held
    const Rect after = rt->screenRect();
    EXPECT_FLOAT_EQ(after.y, before.y - 10);
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_EQ(HitName({960, 585}), "(none)");
    // The button now spans 480 to 580. 485 lay just below it before the move, so this hit proves
    // the lower edge moved as well as the upper one.
    EXPECT_EQ(HitName({960, 485}), "Button");
}

TEST_F(UITest, LocalScaleScalesAboutThePivotWithChildren) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeBox("Panel", canvas, {0, 0}, {200, 100});
    GameObject* child = MakeRect("Child", panel, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50});
    // Doubling about the centre turns 200x100 into 400x200 with its corner at (760, 440). The
    // child sits on that corner and doubles too, from 50 to 100 a side.
    panel->transform()->SetLocalScale({2, 2, 1});
    ExpectRect(panel->GetComponent<RectTransform>()->canvasRect(), Rect(960 - 200, 540 - 100, 400, 200),
               "panel");
    ExpectRect(child->GetComponent<RectTransform>()->canvasRect(), Rect(760, 440, 100, 100), "child");
    ui->BuildDrawList();
    EXPECT_FLOAT_EQ(ui->drawList().commands()[1].pixelScale, 2.0f);
}

TEST_F(UITest, CornersAndNoCanvas) {
    GameObject* canvas = MakeCanvas();
    GameObject* box = MakeRect("Box", canvas, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40});
    std::array<Vector3, 4> c;
    // Corners run clockwise from the lower left: lower left, upper left, upper right, lower right.
    // The far ones are 10 + 30 = 40 and 20 + 40 = 60.
    box->GetComponent<RectTransform>()->GetWorldCorners(c);
    EXPECT_EQ(c[0], Vector3(10, 20, 0));
    EXPECT_EQ(c[1], Vector3(10, 60, 0));
    EXPECT_EQ(c[2], Vector3(40, 60, 0));
    EXPECT_EQ(c[3], Vector3(40, 20, 0));
    EXPECT_EQ(box->GetComponent<RectTransform>()->canvas(), canvas->GetComponent<Canvas>());

    // Outside any canvas a rect still has its own size but no place on screen.
    GameObject* loose = GameObject::Create("Loose");
    auto* rt = loose->AddComponent<RectTransform>();
    rt->sizeDelta = {30, 40};
    EXPECT_FLOAT_EQ(rt->rect().width, 30);
    EXPECT_EQ(rt->screenRect(), Rect());
    EXPECT_EQ(rt->canvas(), nullptr);
}

TEST_F(UITest, SafeAreaIsTheScreenUntilSet) {
    Screen::SetSize(2340, 1080);
    EXPECT_EQ(SafeArea::rect(), Rect(0, 0, 2340, 1080));
    // An inset of 88 pixels at both sides: 88 + 2164 + 88 = 2340. The set rect replaces the
    // screen's until Clear brings the full screen back.
    SafeArea::Set(Rect(88, 0, 2164, 1080));
    EXPECT_EQ(SafeArea::rect(), Rect(88, 0, 2164, 1080));
    SafeArea::Clear();
    EXPECT_EQ(SafeArea::rect(), Rect(0, 0, 2340, 1080));
}
