// The layout inspector's rules, one small screen built in code per case: what it must report and
// what it must let pass.

#include "UITestFixture.h"

#include "platform/render/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/LayoutInspector.h"
#include "platform/ui/Mask.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <functional>

namespace {

class LayoutCheckTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        ui->readInput = false;
        if (!Font::Default())
            GTEST_SKIP() << "no system font to measure with";
        canvas = MakeCanvas("Screen", 0, 1); // 1920 x 1080 units, one a pixel
    }
    void TearDown() override {
        SafeArea::Clear();
        UITest::TearDown();
    }
    Text* Label(const char* name, GameObject* parent, Vector2 pos, Vector2 size, const char* words,
                int fontSize = 40) {
        GameObject* go = MakeBox(name, parent, pos, size, false);
        auto* t = go->AddComponent<Text>();
        t->text = words;
        t->fontSize = fontSize;
        t->alignment = TextAnchor::MiddleCenter;
        return t;
    }
    GameObject* ButtonAt(const char* name, Vector2 pos, Vector2 size) {
        GameObject* go = MakeBox(name, canvas, pos, size);
        go->AddComponent<Button>();
        return go;
    }
    Image* Panel(const char* name, GameObject* parent, Vector2 pos, Vector2 size, float alpha) {
        auto* img = MakeBox(name, parent, pos, size)->GetComponent<Image>();
        img->color = Color(0.1f, 0.1f, 0.2f, alpha);
        return img;
    }
    // "rule path [other]" of everything found, each once.
    std::vector<std::string> Found() {
        std::vector<std::string> out;
        for (const LayoutProblem& p : LayoutInspector().Inspect(*ui)) {
            const std::string s = p.rule + " " + p.path + (p.other.empty() ? "" : " " + p.other);
            if (std::find(out.begin(), out.end(), s) == out.end())
                out.push_back(s);
        }
        return out;
    }
    GameObject* canvas = nullptr;
};

using Strings = std::vector<std::string>;

} // namespace

// Two texts, or a text and a button or picture that is not its own, on top of each other; a
// label on its own button is fine, and a flag in the content allows an overlap.
TEST_F(LayoutCheckTest, OverlapsOfTextsButtonsAndPicturesAreFoundUnlessOwnOrAllowed) {
    Label("Title", canvas, {0, 300}, {600, 80}, "Settings");
    Label("Row", canvas, {20, 290}, {600, 80}, "House ads");
    EXPECT_EQ(Found(), Strings{"overlap Screen/Title Screen/Row"});

    UIModule::FindObject("Screen/Row")->SetActive(false);
    GameObject* button = ButtonAt("On", {0, 300}, {200, 60});
    Label("Label", button, {0, 0}, {180, 50}, "On");
    // The title meets the button and its label; the label on its own button is fine.
    EXPECT_EQ(Found(), (Strings{"overlap Screen/Title Screen/On", "overlap Screen/Title Screen/On/Label"}));

    button->SetActive(false);
    Image* icon = MakeBox("Icon", canvas, {60, 300}, {60, 60})->GetComponent<Image>();
    icon->sprite = std::make_shared<UISprite>();
    icon->sprite->texture = "UI/Icons/star";
    EXPECT_EQ(Found(), Strings{"overlap Screen/Title Screen/Icon"});
    icon->gameObject()->AddComponent<LayoutCheck>()->mayOverlap = true;
    EXPECT_EQ(Found(), Strings{});
}

// Cut texts: lines dropped, a word broken, best fit below its floor, ink past its rectangle or
// clipped by a mask. A text that fits says nothing.
TEST_F(LayoutCheckTest, CutTextsAreFoundEachWay) {
    struct Case {
        const char* what;
        std::function<void(Text&)> setUp;
        bool cut;
    };
    const Case cases[] = {
        {"fits", [](Text&) {}, false},
        {"a line dropped", [](Text& t) { t.text = "Light and rear-driven: quick off the line"; }, true},
        {"a word broken", [](Text& t) { t.text = "Unbreakablewordthatistoolong"; }, true},
        {"shrunk below its floor",
         [](Text& t) {
             t.text = "Light and rear-driven: quick off the line";
             t.resizeTextForBestFit = true;
             t.resizeTextMinSize = 8;
             t.resizeTextMaxSize = 60;
         },
         true},
        {"shrunk within its floor",
         [](Text& t) {
             t.text = "Light and rear-driven";
             t.resizeTextForBestFit = true;
             t.resizeTextMinSize = 24;
             t.resizeTextMaxSize = 40;
         },
         false},
        {"past its rectangle, not wrapping",
         [](Text& t) {
             t.text = "Light and rear-driven: quick";
             t.horizontalOverflow = HorizontalWrapMode::Overflow;
         },
         true},
        {"lines below its rectangle",
         [](Text& t) {
             t.text = "Light and rear-driven: quick off the line";
             t.verticalOverflow = VerticalWrapMode::Overflow;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* holder = MakeBox("Holder", canvas, {0, 0}, {400, 60}, false);
        Text* t = Label("Para", holder, {0, 0}, {400, 60}, "Top speed 95 km/h", 36);
        c.setUp(*t);
        const Strings found = Found();
        EXPECT_EQ(found, c.cut ? Strings{"cut Screen/Holder/Para"} : Strings{})
            << (found.empty() ? "" : found[0]);
        DestroyImmediate(holder);
    }
    // Clipped by a mask around it, unless it is a strip's entry that may scroll past.
    GameObject* clip = MakeBox("Clip", canvas, {0, 0}, {200, 100}, false);
    clip->AddComponent<Mask>();
    Label("Name", clip, {120, 0}, {200, 60}, "Rover", 40);
    EXPECT_EQ(Found(), Strings{"cut Screen/Clip/Name"});
    clip->AddComponent<LayoutCheck>()->mayLeaveScreen = true;
    EXPECT_EQ(Found(), Strings{});
}

// Texts and buttons inside the window and its safe area; anything inside a panel inside the panel.
TEST_F(LayoutCheckTest, WhatLeavesTheWindowTheSafeAreaOrItsPanelIsFound) {
    ButtonAt("Help", {930, 500}, {120, 100}); // its right 30 units past the window
    EXPECT_EQ(Found(), Strings{"outside Screen/Help"});
    UIModule::FindObject("Screen/Help")->GetComponent<RectTransform>()->anchoredPosition = {880, 480};
    EXPECT_EQ(Found(), Strings{});
    SafeArea::Set(Rect(0, 0, 1800, 1080)); // a cut-out at the right
    EXPECT_EQ(Found(), Strings{"outside Screen/Help"});
    SafeArea::Clear();

    Image* row = Panel("Row", canvas, {0, -200}, {400, 100}, 0.06f);
    Label("Next", row->gameObject(), {230, 0}, {200, 60}, "Next", 32);
    EXPECT_EQ(Found(), Strings{"outside Screen/Row/Next Screen/Row"}) << "runs past its row";
}

// A later panel over a text or button: opaque it hides it, half opaque or more over a text the
// text reads through it. A dimmer over the whole window puts what is behind it back: that must
// not read through the top screen's panels.
TEST_F(LayoutCheckTest, PanelsOverWhatIsMeantToBeSeenAndWhatReadsThroughThemAreFound) {
    Label("Clock", canvas, {0, 460}, {300, 80}, "12.30");
    GameObject* banner = MakeCanvas("Banner", 900, 1);
    Panel("Ad", banner, {0, 500}, {468, 60}, 0.93f);
    EXPECT_EQ(Found(), Strings{"covered Screen/Clock Banner/Ad"});
    banner->SetActive(false);

    GameObject* modal = MakeCanvas("Modal", 20, 1);
    Image* shade =
        MakeRect("Shade", modal, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->GetComponent<Image>();
    shade->color = Color(0, 0, 0, 0.63f);
    Image* panel = Panel("Panel", modal, {0, 300}, {1000, 400}, 0.91f);
    EXPECT_EQ(Found(), Strings{"shows-through Screen/Clock Modal/Panel"});
    panel->color.a = 1;
    EXPECT_EQ(Found(), Strings{});
    shade->color.a = 1; // nothing behind shows at all
    panel->color.a = 0.5f;
    EXPECT_EQ(Found(), Strings{});
}
