/*
 * Plays animation clips from the fixture assets and checks the positions, colours and scales they
 * write as frames pass. One test starts a clip through a button click and samples it at the start,
 * halfway and after the end, while AnimProbe records the event the clip fires. The other loads a
 * damaged clip and searches the messages gathered by ContentError.
 */
#include "UITestFixture.h"

#include "platform/core/ContentError.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/ui/UIAnimation.h"

#include <vector>

namespace {

class AnimProbe : public Component {
public:
    // Static, so it outlives the component and the engine; SetUp clears it to keep calls from
    // leaking between tests.
    static inline std::vector<std::string> calls;
    void OnShown(const std::string& clip) { calls.push_back("shown " + clip); }
    static void Reflect(Reflector& r) { r.Method("OnShown", &AnimProbe::OnShown); }
};

class UIAnimationTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        AnimProbe::calls.clear();
        // The probe is not added in code but comes with the template, so its name must be
        // registered before InstantiatePath.
        ComponentRegistry::Register<AnimProbe>("AnimProbe");
        ui->readInput = false;
    }
};

} // namespace

TEST_F(UIAnimationTest, ClipRunsThroughItsKeysEndsOnItsLastValuesAndFiresOnce) {
    GameObject* popup = InstantiatePath("UITest/Popup");
    ASSERT_NE(popup, nullptr);
    auto* anim = popup->GetComponent<UIAnimation>();
    GameObject* panel = UIModule::FindObject("Popup/Panel");
    GameObject* hint = popup->transform()->Find("Panel/Hint")->gameObject();
    auto* rt = panel->GetComponent<RectTransform>();

    // Started by a bound button, while the game is paused: UI clips run on unscaled time.
    Time::SetTimeScale(0);
    EXPECT_TRUE(ui->ClickObject(*panel));
    ASSERT_TRUE(anim->IsPlaying("PanelIn"));
    EXPECT_EQ(rt->anchoredPosition, Vector2(0, -600)); // the first values show at once
    EXPECT_FLOAT_EQ(panel->GetComponent<Image>()->color.a, 0);

    // Fifteen frames for 0.25 s means 60 a second. The y position runs from -600 to 0, so three
    // quarters of the way is -600 * 0.25 = -150.
    engine->RunFrames(15); // 0.25 s: halfway
    // easeOut at one half: 1 - 0.5^2 = 0.75 of the way.
    EXPECT_NEAR(rt->anchoredPosition.y, -150, 0.5f);
    EXPECT_NEAR(panel->GetComponent<Image>()->color.a, 0.5f, 0.01f);
    EXPECT_NEAR(panel->transform()->localScale().x, 0.75f, 0.01f);
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_TRUE(AnimProbe::calls.empty());

    // With these, 45 frames or 0.75 s have passed, beyond the clip's 0.5 s, so the values must
    // hold at the end.
    engine->RunFrames(30);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(rt->anchoredPosition, Vector2(0, 0));
    EXPECT_FLOAT_EQ(panel->GetComponent<Image>()->color.a, 1);
    EXPECT_EQ(panel->transform()->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(AnimProbe::calls, (std::vector<std::string>{"shown PanelIn"}));

    EXPECT_FALSE(anim->Play("Nope"));
    EXPECT_TRUE(Debug::HasLineContaining("no clip named 'Nope'"));
}

TEST_F(UIAnimationTest, BadClipsAreReportedWithTheirJsonPath) {
    UIAnimationClip::RegisterLoader();
    auto clip = Resources::Load<UIAnimationClip>("UIAnim/Broken");
    ASSERT_NE(clip, nullptr);
    // Both curves contain an error, but only the one with the bad property is dropped whole.
    EXPECT_EQ(clip->curves.size(), 1u); // the good key of the alpha curve survives
    const auto& errors = ContentError::reported();
    const auto has = [&](const std::string& part) {
        for (const auto& e : errors)
            if (e.find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("UIAnim/Broken.json: curves[0].property")) << testing::PrintToString(errors);
    EXPECT_TRUE(has("UIAnim/Broken.json: curves[1].keys[1].value: expected a number"))
        << testing::PrintToString(errors);
}
