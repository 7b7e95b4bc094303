// The ghost as the player meets it: the time gap to it along the track (marks every 10 m, the
// stars, the finish), the label's sign and colour, and the ghost car itself in a race: its tag,
// its see-through look and no shadow.

#include "RaceFixture.h"

#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/ui/Text.h"
#include "race/CarReplay.h"
#include "race/GhostGap.h"
#include "race/GhostTag.h"
#include "screens/BattleUICon.h"
#include "screens/GameOverUICon.h"
#include "screens/GapPlot.h"
#include "visual/ShadowObject.h"

#include <cmath>

namespace {
// A ghost driving straight along the track at a steady speed, sampled at 60 steps a second.
std::vector<ReplayData> SteadyGhost(float metresPerSecond, float seconds) {
    std::vector<ReplayData> out;
    for (int i = 0; i <= static_cast<int>(seconds * 60); ++i) {
        ReplayData d;
        d.time = static_cast<float>(i) / 60.0f;
        d.pos = Vector3(0, 1, 5 + metresPerSecond * d.time);
        out.push_back(d);
    }
    return out;
}
} // namespace

TEST(GhostGapTest, AtEveryTenMetresThePlayersTimeMinusTheGhostsAtTheSameDistance) {
    struct Case {
        float playerSpeed;
        float gapAt20m; // seconds: 20 / player - 20 / ghost(10 m/s)
    } cases[] = {{12.5f, -0.4f}, {8.0f, 0.5f}, {10.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerSpeed);
        GhostGap gap;
        gap.SetGhost(SteadyGhost(10, 8), Vector3(0, 1, 5));
        int changes = 0;
        for (int i = 0; i <= 240; ++i) {
            const float t = static_cast<float>(i) / 60.0f;
            changes += gap.Step(t, Vector3(0, 1, 5 + c.playerSpeed * t)) ? 1 : 0;
            if (c.playerSpeed * t > 25)
                break;
        }
        ASSERT_EQ(changes, 2) << "marks at 10 m and 20 m";
        ASSERT_EQ(gap.series().size(), 2u);
        EXPECT_FLOAT_EQ(gap.series()[0].distance, 10.0f);
        EXPECT_FLOAT_EQ(gap.series()[1].distance, 20.0f);
        EXPECT_NEAR(gap.gap(), c.gapAt20m, 1e-3f);
        EXPECT_NEAR(gap.series()[0].gap, c.gapAt20m / 2, 1e-3f);
    }
}

TEST(GhostGapTest, RollingBackPassesNoMarkTwiceStarsAndTheFinishAddPointsAndPastTheGhostThereIsNoGap) {
    GhostGap gap;
    EXPECT_FALSE(gap.Step(0, Vector3(0, 0, 0))) << "no ghost, no gap";
    gap.SetGhost(SteadyGhost(10, 3), Vector3(0, 1, 5), 3.01f); // the ghost reaches 30 m, finishing in 3.01 s
    const float path[] = {0, 6, 11, 8, 4, 9, 12, 19, 21};
    int marks = 0;
    for (size_t i = 0; i < std::size(path); ++i)
        marks += gap.Step(static_cast<float>(i), Vector3(0, 1, 5 + path[i])) ? 1 : 0;
    EXPECT_EQ(marks, 2) << "10 m once, then 20 m";
    EXPECT_TRUE(gap.AtStar(9.5f, Vector3(0, 1, 5 + 25)));
    EXPECT_NEAR(gap.gap(), 9.5f - 2.5f, 1e-3f);
    EXPECT_FALSE(gap.AtStar(11, Vector3(0, 1, 5 + 31))) << "the ghost never got that far";
    EXPECT_NEAR(gap.gap(), 7.0f, 1e-3f) << "the last gap stands";
    // The finish line: the ghost's run ended there too, though its last sample lies a little
    // short of where the player's car crossed it. The two finishing times make the gap.
    EXPECT_TRUE(gap.AtFinish(12, Vector3(0, 1, 5 + 30.4f)));
    EXPECT_NEAR(gap.gap(), 12 - 3.01f, 1e-3f);
    ASSERT_EQ(gap.series().size(), 4u);
    EXPECT_NEAR(gap.series().back().distance, 30.4f, 1e-3f);
    float t = 0;
    EXPECT_TRUE(gap.GhostTimeAt(15, t));
    EXPECT_NEAR(t, 1.5f, 1e-3f);
    EXPECT_FALSE(gap.GhostTimeAt(31, t));
}

TEST(GhostGapTest, TheLabelShowsTheSignToTheHundredthGreenAheadRedBehind) {
    const Color green = GhostGap::LabelColor(-1), red = GhostGap::LabelColor(1);
    EXPECT_GT(green.g, green.r + 0.3f);
    EXPECT_GT(red.r, red.g + 0.3f);
    struct Case {
        float gap;
        const char* text;
        bool ahead, behind;
    } cases[] = {{-0.42f,
                  "\xE2\x88\x92"
                  "0.42",
                  true, false},
                 {1.1f, "+1.10", false, true},
                 {-0.004f,
                  "\xC2\xB1"
                  "0.00",
                  false, false},
                 {0.004f,
                  "\xC2\xB1"
                  "0.00",
                  false, false},
                 {12.345f, "+12.35", false, true},
                 {-0.995f,
                  "\xE2\x88\x92"
                  "1.00",
                  true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(GhostGap::LabelText(c.gap), c.text);
        const Color col = GhostGap::LabelColor(c.gap);
        EXPECT_EQ(col == green, c.ahead);
        EXPECT_EQ(col == red, c.behind);
    }
}

class GhostRaceTest : public RaceTest {};

// A new player races the shipped ghost: tagged as such, see-through, without a shadow; the gap
// comes at every 10 m; after a finish the player's own run comes back tagged with its time.
TEST_F(GhostRaceTest, TheGhostIsTaggedSeeThroughShadowlessAndTheGapFollowsTheRun) {
    StartLevel(1, 1);
    CarManager* cm = gc()->carManager.Get();
    ASSERT_NE(cm->carReplay.Get(), nullptr);
    ASSERT_NE(cm->ghostTag.Get(), nullptr);
    EXPECT_EQ(cm->ghostTag->text, "Default ghost");
    int renderers = 0;
    for (MeshRenderer* r : cm->carReplay->gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
        ++renderers;
        ASSERT_FALSE(r->materials.empty());
        for (const auto& m : r->materials)
            EXPECT_EQ(m->shader()->id(), BuiltinShader::Ghost) << r->gameObject()->name();
    }
    EXPECT_GT(renderers, 5);
    EXPECT_TRUE(cm->carReplay->gameObject()->GetComponentsInChildren<ShadowObject>(true).empty());
    EXPECT_FALSE(cm->roleCar->gameObject()->GetComponentsInChildren<ShadowObject>(true).empty());

    Input::SetAnalogAxis("Vertical", 1.0f);
    engine->RunFrames(3);
    const float startZ = cm->roleCar->CarPosition().z;
    engine->RunSeconds(4);
    const float travelled = cm->roleCar->CarPosition().z - startZ;
    ASSERT_GT(travelled, 25.0f);
    EXPECT_EQ(cm->ghostGap.series().size(), static_cast<size_t>(travelled / 10) + gc()->starNumber);
    EXPECT_TRUE(cm->ghostGap.hasGap());
    // The HUD shows the latest gap, signed and coloured.
    BattleUICon* hud = gc()->battleUI.Get();
    ASSERT_TRUE(hud->gapObj && hud->gapObj->activeInHierarchy());
    EXPECT_EQ(hud->gapText->text, GhostGap::LabelText(cm->ghostGap.gap()));
    EXPECT_EQ(hud->gapText->color, GhostGap::LabelColor(cm->ghostGap.gap()));
    // The tag rides over the ghost.
    const Vector3 ghost = cm->carReplay->transform()->position(), tag = cm->ghostTag->transform()->position();
    EXPECT_NEAR(tag.z, ghost.z + cm->ghostTag->offset.z, 1e-3f);
    EXPECT_GT(tag.y, ghost.y + 1.5f);

    engine->RunSeconds(60);
    Input::SetAnalogAxis("Vertical", 0.0f);
    ASSERT_FALSE(gc()->isStartGame);
    ASSERT_FALSE(gc()->isFailed);
    const float finish = gc()->gameTime;
    // At the line the gap is the two finishing times apart, and the results show it and its plot.
    const float ghostFinish = cm->oldReplayData["GameTime"].AsFloat();
    EXPECT_NEAR(cm->ghostGap.gap(), finish - ghostFinish, 1e-4f);
    GameOverUICon* results = gc()->gameOverUI.Get();
    ASSERT_TRUE(results->ghostRow && results->ghostRow->activeInHierarchy());
    EXPECT_EQ(results->ghostGapText->text, GhostGap::LabelText(finish - ghostFinish));
    ASSERT_TRUE(results->gapPlot && results->gapPlot->texture());
    EXPECT_NEAR(results->gapPlot->ColumnOf(cm->ghostGap.series().back().distance),
                static_cast<float>(results->gapPlot->pixelsWide - 1) - 6, 1.0f)
        << "the plot runs to the finish";
    StartLevel(1, 1);
    ASSERT_TRUE(gc()->carManager->isUserReplayExists);
    char expected[32];
    std::snprintf(expected, sizeof expected, "Best %.1f s", static_cast<double>(finish));
    EXPECT_EQ(gc()->carManager->ghostTag->text, expected);
}

// The tag's size on screen at every window shape the game supports: letters large enough to read
// (the plate 20 pixels high or more) and small beside the window (the plate at most 6 % of its
// shorter side high and 30 % of its width wide). A tag of a fixed size in metres covered half the
// width of a tall window.
TEST_F(GhostRaceTest, TheTagStaysSmallAndReadableAtEveryWindowShape) {
    const std::pair<int, int> shapes[] = {{1280, 720}, {1024, 768},  {1280, 1024},
                                          {800, 600},  {2340, 1080}, {1080, 2340}};
    for (const auto& [w, h] : shapes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::SetSize(w, h);
        StartLevel(1, 1);
        engine->RunFrames(2);
        GhostTag* tag = gc()->carManager->ghostTag.Get();
        const Camera* cam = Camera::main();
        ASSERT_NE(tag, nullptr);
        ASSERT_NE(cam, nullptr);
        ASSERT_GT(tag->plateWidth(), 0);
        // The plate's corners (its origin is the middle of its bottom edge; it faces the camera).
        const Vector3 at = tag->transform()->position();
        const float s = tag->transform()->lossyScale().y;
        const Vector3 a = cam->WorldToScreenPoint(at + Vector3(0, 0, -tag->plateWidth() * s / 2));
        const Vector3 b =
            cam->WorldToScreenPoint(at + Vector3(0, tag->plateHeight() * s, tag->plateWidth() * s / 2));
        ASSERT_GT(a.z, 0);
        const float wide = std::fabs(b.x - a.x), high = std::fabs(b.y - a.y);
        std::printf("ghost tag at %dx%d: %.0f x %.0f px\n", w, h, static_cast<double>(wide),
                    static_cast<double>(high));
        EXPECT_GE(high, 20.0f) << "letters too small to read";
        EXPECT_LE(high, 0.06f * static_cast<float>(std::min(w, h)));
        EXPECT_LE(wide, 0.30f * static_cast<float>(w));
        // Above the ghost, in view.
        EXPECT_GT(at.y, gc()->carManager->carReplay->transform()->position().y + 1.0f);
        EXPECT_TRUE(a.x >= 0 && b.x <= static_cast<float>(w) && a.y >= 0 && b.y <= static_cast<float>(h));
    }
    Screen::SetSize(1280, 720);
}
