// Tweens, timed removal, particle recolouring and screen adaptation, headless.

#include "VisualFixture.h"

#include "foundation/OrnGlobal.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/math/Random.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/UIComponents.h"
#include "visual/ActionBezier.h"
#include "visual/ActionColorLoop.h"
#include "visual/ActionJump.h"
#include "visual/ActionMove.h"
#include "visual/ActionRotation.h"
#include "visual/ActionScaleLoop.h"
#include "visual/ActionShake.h"
#include "visual/AdaptBgImage.h"
#include "visual/AdaptCanvas.h"
#include "visual/AdaptSafeArea.h"
#include "visual/TweenWave.h"
#include "visual/colorChange.h"
#include "visual/destroyMe.h"
#include "visual/particleColorChanger.h"

#include <cmath>

namespace {
// Steps small animation and layout components through simulated frames and checks the transform,
// colour or layout value they leave behind. A typical test builds a bare object, sets the
// component's fields, advances the engine with RunFrames or RunSeconds, and compares the result
// with numbers worked out by hand. Fields are set before the frames that use them, so a value
// changed later takes effect from the next step. The time scale, the safe area and OrnGlobal's
// screenWH live outside the test's objects: TearDown restores the first two, and the tests that
// depend on screenWH write it before adding the component that reads it.
class TweenTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        RegisterUIComponents();
    }
    // The rotation test ends with time scale 0 and the safe area test ends with its own rectangle
    // set. Without these resets a later test in the same process would start with scaled tweens
    // frozen or its layout shifted.
    void TearDown() override {
        Time::SetTimeScale(1);
        SafeArea::Clear();
        VisualTest::TearDown();
    }
    // The time one RunFrames(1) advances, so a one-second tween stands at t = 1/60 after its first
    // frame.
    static constexpr float kFrame = 1.0f / 60.0f;
};

// The tolerance is for interpolated positions. Where a tween must land exactly on its end, the
// tests compare with EXPECT_EQ instead.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST_F(TweenTest, TriangleWaveRisesToLengthAndFallsBackEveryTwoLengths) {
    // The period is two lengths. With length 2, t = 3 is one past the peak and gives 1, and t = 5
    // is one into the second period and also gives 1.
    struct Case {
        float t, length, wave;
    } cases[] = {{0, 2, 0}, {1, 2, 1}, {2, 2, 2}, {3, 2, 1},
                 {4, 2, 0}, {5, 2, 1}, {6, 2, 2}, {0.25f, 0.5f, 0.25f}};
    for (const Case& c : cases)
        EXPECT_NEAR(TweenWave(c.t, c.length), c.wave, 1e-5f) << "t " << c.t << " L " << c.length;
}

TEST_F(TweenTest, MoveShorterThanAFrameLandsExactlyOnItsEndAndCallsBackOnce) {
    GameObject* go = GameObject::Create("Mover");
    go->transform()->SetPosition(Vector3(1, 2, 3));
    auto* move = go->AddComponent<ActionMove>();
    int calls = 0;
    // At 0.001 s the move is over well inside the first 1/60 s step, so the progress has to be
    // clamped or the object would overshoot (7, 8, 9). The two further frames show that the
    // callback does not repeat.
    move->StartMove(0.001f, Vector3(7, 8, 9), false, [&] { ++calls; });
    // Read before any frame has run: StartMove itself captures the starting point.
    ExpectNear(move->pointSart, Vector3(1, 2, 3));
    engine->RunFrames(3);
    EXPECT_EQ(go->transform()->position(), Vector3(7, 8, 9));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(move->enableMove);

    // A restart takes the current position as its start; half way there after half the time.
    move->StartMove(1, Vector3(9, 8, 9), false, nullptr);
    // From x = 7 to 9 in one second, so half a second gives 7 + 2 * 0.5 = 8.
    engine->RunSeconds(0.5);
    EXPECT_NEAR(go->transform()->position().x, 8, 0.02f);
    // Stopping a move leaves the object where it is, unlike ActionJump, whose StopAction goes to
    // the end point.
    move->StopMove();
    const Vector3 stopped = go->transform()->position();
    engine->RunFrames(5);
    EXPECT_EQ(go->transform()->position(), stopped);
}

TEST_F(TweenTest, BezierFollowsItsCurveAndEndsOnTheLastControlPoint) {
    const Vector3 p0(0, 0, 0), p1(0, 4, 0), p2(4, 4, 0), p3(4, 0, 0);
    // The quadratic weights at 0.5 are 1/4, 1/2, 1/4, so y is 4/2 + 4/4 = 3. The cubic ones below
    // are 1/8, 3/8, 3/8, 1/8, so x is 12/8 + 4/8 = 2 and y is 12/8 + 12/8 = 3.
    ExpectNear(ActionBezier::CalculateCubicBezier2Point(0.5f, p0, p1, p2), Vector3(1, 3, 0));
    ExpectNear(ActionBezier::CalculateCubicBezier3Point(0.5f, p0, p1, p2, p3), Vector3(2, 3, 0));

    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition(Vector3(100, 0, 0));
    GameObject* go = GameObject::Create("Curve", parent->transform());
    auto* bezier = go->AddComponent<ActionBezier>();
    int calls = 0;
    // The true argument makes the curve run in local space. The parent at x = 100 tells the two
    // spaces apart: the end is local x 4 but world x 104.
    bezier->StartBezier3Move(1.0f, p0, p1, p2, p3, true, [&] { ++calls; });
    EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 0, 0)); // not moved at start
    engine->RunFrames(1);
    ExpectNear(go->transform()->localPosition(),
               ActionBezier::CalculateCubicBezier3Point(kFrame, p0, p1, p2, p3));
    engine->RunSeconds(1.1);
    EXPECT_EQ(go->transform()->localPosition(), p3); // t clamps to 1
    EXPECT_EQ(calls, 1);
    ExpectNear(go->transform()->position(), Vector3(104, 0, 0));
}

TEST_F(TweenTest, JumpPeaksItsHeightAboveTheLineAtHalfTimeAndOnlyEndActionCallsBack) {
    GameObject* go = GameObject::Create("Jumper");
    auto* jump = go->AddComponent<ActionJump>();
    int calls = 0;
    jump->StartJump(
        Vector3(0, 0, 0), Vector3(0, 2, 10), 2.0f, [&] { ++calls; }, 1.5f);
    EXPECT_TRUE(jump->IsAction());
    engine->RunSeconds(1.0);
    // Straight line at half time: (0, 1, 5); the arc adds 1.5.
    ExpectNear(go->transform()->position(), Vector3(0, 2.5f, 5), 1e-3f);
    // Brings the total to 2.05 s, just past the 2 s jump, so the end point must be exact and the
    // arc's height gone.
    engine->RunSeconds(1.05);
    EXPECT_EQ(go->transform()->position(), Vector3(0, 2, 10));
    EXPECT_EQ(calls, 1);

    jump->StartJump(Vector3(0, 0, 0), Vector3(3, 0, 0), 2.0f, [&] { ++calls; });
    engine->RunFrames(5);
    // Both ways of cutting a jump short put the object on its end point at once, with no frame in
    // between. They differ in the callback: the count stays at 1 here and goes to 2 after
    // EndAction below.
    jump->StopAction();
    EXPECT_EQ(go->transform()->position(), Vector3(3, 0, 0));
    EXPECT_FALSE(jump->IsAction());
    EXPECT_EQ(calls, 1); // stopped: no call back
    jump->StartJump(Vector3(0, 0, 0), Vector3(5, 0, 0), 2.0f, [&] { ++calls; });
    jump->EndAction();
    EXPECT_EQ(go->transform()->position(), Vector3(5, 0, 0));
    EXPECT_EQ(calls, 2);
}

TEST_F(TweenTest, ShakeStaysWithinItsRangeAndEndsWhereItBeganEvenWhenStartedTwice) {
    // A fixed seed makes the offsets, and so the count of displaced frames below, the same on
    // every run.
    Random::InitState(7);
    GameObject* go = GameObject::Create("Shaker");
    go->transform()->SetPosition(Vector3(1, 1, 1));
    auto* shake = go->AddComponent<ActionShake>();
    engine->RunFrames(1);
    shake->StartAction();
    engine->RunFrames(1);
    const Vector3 moved = go->transform()->position();
    EXPECT_NE(moved, Vector3(1, 1, 1));
    shake->StartAction(); // ignored: the origin is not retaken from the shaken position
    // Counts the frames spent away from the origin. The range checks alone would also pass for an
    // object that never moved.
    int offsets = 0;
    for (int frame = 0; frame < 12; ++frame) {
        const Vector3 p = go->transform()->position();
        // The shake is 0.02 either way in x and y; the extra 1e-6 absorbs float rounding around 1.
        // Depth must not change at all.
        EXPECT_LE(std::fabs(p.x - 1), 0.02f + 1e-6f);
        EXPECT_LE(std::fabs(p.y - 1), 0.02f + 1e-6f);
        EXPECT_EQ(p.z, 1);
        offsets += p != Vector3(1, 1, 1);
        engine->RunFrames(1);
    }
    EXPECT_GE(offsets, 3);
    EXPECT_EQ(go->transform()->position(), Vector3(1, 1, 1));
    EXPECT_EQ(shake->shakeNumber_c, 0);
}

TEST_F(TweenTest, RotationLoopsOncesAndPingPongs) {
    GameObject* loopGo = GameObject::Create("Loop");
    auto* loop = loopGo->AddComponent<ActionRotation>();
    loop->rotationType = RotationType::LOOP;
    loop->rotationAngle = Vector3(0, 0, 90);
    loop->actionTime = 1;
    GameObject* onceGo = GameObject::Create("Once");
    auto* once = onceGo->AddComponent<ActionRotation>();
    // No rotationType is set here, so this one also checks that the default is a single turn that
    // stays at its end.
    once->rotationAngle = Vector3(0, 0, 40);
    once->actionTime = 0.5f;
    GameObject* pingGo = GameObject::Create("Ping");
    auto* ping = pingGo->AddComponent<ActionRotation>();
    ping->rotationType = RotationType::PINGPONG;
    ping->rotationAngle = Vector3(0, 0, 30);
    ping->actionTime = 0.5f;
    engine->RunSeconds(0.5);
    EXPECT_NEAR(loopGo->transform()->localEulerAngles().z, 45, 0.1f);
    EXPECT_NEAR(onceGo->transform()->localEulerAngles().z, 40, 0.1f);
    // Ping covers 30 degrees in 0.5 s, which is one degree a frame. The 1.5 degree tolerance lets
    // it be a frame to either side of the turn.
    EXPECT_NEAR(pingGo->transform()->localEulerAngles().z, 30, 1.5f); // at the turn
    engine->RunSeconds(0.5);
    EXPECT_NEAR(loopGo->transform()->localEulerAngles().z, 90, 0.1f);
    EXPECT_TRUE(once->finishAction);
    EXPECT_NEAR(onceGo->transform()->localEulerAngles().z, 40, 0.1f); // stays
    EXPECT_NEAR(pingGo->transform()->localEulerAngles().z, 0, 1.5f);  // back

    // Scaled time stops it on a paused screen, unscaled time does not.
    loop->timeScale = false;
    ping->timeScale = true;
    Time::SetTimeScale(0);
    const float pingBefore = pingGo->transform()->localEulerAngles().z;
    // Frames still run at time scale 0. The loop, on unscaled time, goes on from 90 by 90 * 0.25
    // to 112.5, while ping must not change by a single bit.
    engine->RunSeconds(0.25);
    EXPECT_NEAR(loopGo->transform()->localEulerAngles().z, 112.5f, 0.1f);
    EXPECT_EQ(pingGo->transform()->localEulerAngles().z, pingBefore);
}

TEST_F(TweenTest, ScaleLoopUsesOnlyTheStartingXAndColorLoopSweepsBothWays) {
    GameObject* go = GameObject::Create("Pulse");
    // Unequal axes on purpose: after the first frame all three must be equal and derived from x =
    // 2, so the 1s in y and z are overwritten.
    go->transform()->SetLocalScale(Vector3(2, 1, 1));
    go->AddComponent<ActionScaleLoop>();
    engine->RunFrames(1);
    const Vector3 s = go->transform()->localScale();
    // The scale grows by 0.3 in a second, so one frame adds 0.3 / 60 = 0.005.
    EXPECT_NEAR(s.x, 2 + 0.3f * kFrame, 1e-4f);
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.y, s.z);
    // Completes the first second, frame above included, to land on the peak of 2.3. The next
    // second brings it back to 2.
    engine->RunSeconds(1.0 - kFrame);
    EXPECT_NEAR(go->transform()->localScale().x, 2.3f, 1e-3f);
    engine->RunSeconds(1.0);
    EXPECT_NEAR(go->transform()->localScale().x, 2.0f, 1e-3f);

    GameObject* tinted = GameObject::Create("Tinted");
    auto* sprite = tinted->AddComponent<SpriteRenderer>();
    auto* loop = tinted->AddComponent<ActionColorLoop>();
    // The object has a SpriteRenderer and no UI image, so the loop must tint the sprite.
    loop->isImage = false;
    loop->colorFrom = Color(0, 0, 0, 1);
    loop->colorTo = Color(1, 0.5f, 0, 1);
    loop->time = 0.5f;
    engine->RunSeconds(0.5);
    EXPECT_NEAR(sprite->color.r, 1, 1e-3f);
    EXPECT_NEAR(sprite->color.g, 0.5f, 1e-3f);
    engine->RunSeconds(0.5);
    EXPECT_NEAR(sprite->color.r, 0, 1e-3f);
}

TEST_F(TweenTest, DestroyMeRemovesItsObjectOnceItsTimeIsUp) {
    GameObject* go = GameObject::Create("Temp");
    go->AddComponent<destroyMe>()->deathtimer = 0.5f;
    // A Ref reads as null once its object is destroyed, so it can be tested afterwards where the
    // raw pointer could not.
    Ref<GameObject> ref(go);
    engine->RunSeconds(0.4);
    EXPECT_TRUE(ref.Get());
    engine->RunSeconds(0.2);
    EXPECT_FALSE(ref.Get());
}

// The shipped star turns 120 degrees a second and floats 0.15 about where it was put; its burst
// and the crash debris remove themselves once played out.
TEST_F(TweenTest, TheStarTurnsAndFloatsAndTheEffectsRemoveThemselves) {
    GameObject* star = InstantiatePath("MapObject/Star/MapStar");
    ASSERT_NE(star, nullptr);
    // Placed before the first frame runs, so the star floats around this height: 2 + 0.15 at the
    // top and 2 - 0.15 at the bottom.
    star->transform()->SetLocalPosition({0, 2, 5});
    engine->RunSeconds(0.4); // a quarter of the 1.6 s swing: at the top
    EXPECT_NEAR(star->transform()->localPosition().y, 2.15f, 0.01f);
    EXPECT_NEAR(star->transform()->localEulerAngles().y, 120 * 0.4f, 2.0f);
    // 1.2 s in total is three quarters of the swing, its lowest point.
    engine->RunSeconds(0.8);
    EXPECT_NEAR(star->transform()->localPosition().y, 1.85f, 0.01f);
    EXPECT_NEAR(star->transform()->localPosition().z, 5, 1e-4f);

    struct Effect {
        const char* path;
        float life;
    } effects[] = {{"MapObject/Star/StarBoom", 1.5f}, {"Effect/CarBoom", 3.0f}};
    for (const Effect& e : effects) {
        Ref<GameObject> fx(InstantiatePath(e.path));
        ASSERT_TRUE(fx.Get()) << e.path;
        // Brackets the removal: StarBoom must still exist at 1.4 s and be gone by 1.6 s.
        engine->RunSeconds(e.life - 0.1f);
        EXPECT_TRUE(fx.Get()) << e.path;
        engine->RunSeconds(0.2);
        EXPECT_FALSE(fx.Get()) << e.path;
    }
}

TEST_F(TweenTest, ParticleColorChangerAppliesGradientsInOrderLaterEntriesWinning) {
    GameObject* fx = GameObject::Create("Fx");
    auto* system = fx->AddComponent<ParticleSystem>();
    // White leaves the gradient's colour as it is, since the start colour multiplies it.
    system->startColor = Color(1, 1, 1, 1);
    system->startLifetime = 1;
    // With no automatic play, the one particle emitted by hand below is the only one in the
    // system.
    system->playOnAwake = false;
    GameObject* entries = GameObject::Create("Entries");
    auto* first = GameObject::Create("Red", entries->transform())->AddComponent<colorChange>();
    first->colored_ParticleSystem = {Ref<ParticleSystem>(system)};
    first->customer_Gradient.colors = {Color(1, 0, 0, 1), Color(1, 0, 0, 0)};
    auto* second = GameObject::Create("Blue", entries->transform())->AddComponent<colorChange>();
    second->colored_ParticleSystem = {Ref<ParticleSystem>(system)};
    second->customer_Gradient.colors = {Color(0, 0, 1, 1), Color(0, 1, 0, 1), Color(0, 0, 0, 0)};
    second->customer_Gradient.times = {0, 0.25f, 1};
    auto* changer = entries->AddComponent<particleColorChanger>();
    // Both entries target the same system, so the list order decides: red is applied first and
    // then replaced.
    changer->colorChangeList = {Ref<colorChange>(first), Ref<colorChange>(second)};
    engine->RunFrames(1);
    ASSERT_TRUE(system->colorOverLifetime);
    system->Emit(1);
    // A quarter of the one-second life falls exactly on the second gradient's green key. Had the
    // red entry won, r would be 1 and g 0.
    system->Simulate(0.25f);
    ASSERT_EQ(system->particleCount(), 1);
    const Color c = system->ParticleColor(system->particles()[0]);
    EXPECT_NEAR(c.g, 1, 0.01f); // the second entry's key at a quarter of the life
    EXPECT_NEAR(c.r, 0, 0.01f);
}

TEST_F(TweenTest, AdaptCanvasMatchesTheWidthOnlyOnScreensNarrowerThanTheDesign) {
    struct Case {
        float ratio, match;
    } cases[] = {{4.0f / 3.0f, 0}, {2.0f, 1}, {16.0f / 9.0f, 1}};
    for (const Case& c : cases) {
        OrnGlobal::Instance()->screenWH = c.ratio;
        GameObject* go = GameObject::Create("Canvas");
        // Kept inactive while it is assembled, so the scaler and its value are in place before
        // AdaptCanvas wakes. No frame is run afterwards: activation alone has to set the match.
        go->SetActive(false);
        go->AddComponent<CanvasScaler>()->matchWidthOrHeight = 1;
        go->AddComponent<AdaptCanvas>();
        go->SetActive(true);
        EXPECT_EQ(go->GetComponent<CanvasScaler>()->matchWidthOrHeight, c.match) << c.ratio;
    }
}

TEST_F(TweenTest, AdaptBgImageGrowsOnlyOnScreensWiderThanThePicture) {
    struct Case {
        float ratio, scale;
    } cases[] = {{2.0f, 1.125f}, {4.0f / 3.0f, 1}, {16.0f / 9.0f, 1}};
    for (const Case& c : cases) {
        OrnGlobal::Instance()->screenWH = c.ratio;
        GameObject* go = GameObject::Create("Bg");
        auto* rt = go->AddComponent<RectTransform>();
        rt->sizeDelta = Vector2(1920, 1080);
        go->AddComponent<AdaptBgImage>();
        engine->RunFrames(1);
        ExpectNear(go->transform()->localScale(), Vector3(c.scale, c.scale, c.scale));
    }
}

TEST_F(TweenTest, AdaptSafeAreaAddsTheLeftAndBottomInsetsInItsDirections) {
    struct Case {
        std::vector<int> directions;
        Rect safe;
        // On a 2340 x 1080 screen this rectangle leaves 80 at the left and 30 at the bottom, but
        // nothing at the top. The second case still moves y by -30, because the opposite
        // directions subtract the left and bottom insets.
        Vector2 moved;
    } cases[] = {
        {{0, 3}, Rect(80, 30, 2180, 1050), Vector2(80, 30)},   // left and bottom
        {{1, 2}, Rect(80, 30, 2180, 1050), Vector2(-80, -30)}, // right and top use the same insets
        {{0, 0}, Rect(80, 0, 2180, 1080), Vector2(160, 0)},    // twice
        {{}, Rect(80, 30, 2180, 1050), Vector2(0, 0)},
        {{0, 1, 2, 3}, Rect(0, 0, 2340, 1080), Vector2(0, 0)}, // no cut-outs
    };
    for (const Case& c : cases) {
        SafeArea::Set(c.safe);
        GameObject* go = GameObject::Create("Bar");
        auto* rt = go->AddComponent<RectTransform>();
        // A non-zero start shows that the insets are added to the authored position and do not
        // replace it.
        rt->anchoredPosition = Vector2(10, 10);
        go->AddComponent<AdaptSafeArea>()->adaptDirection = c.directions;
        engine->RunFrames(1);
        EXPECT_EQ(rt->anchoredPosition.x, 10 + c.moved.x);
        EXPECT_EQ(rt->anchoredPosition.y, 10 + c.moved.y);
    }
}
