// Labels with inline pictures and links, laid out headless with the default font.

#include "VisualFixture.h"

#include "platform/core/Screen.h"
#include "platform/render/Font.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UISprite.h"
#include "visual/LinkImageText.h"
#include "visual/TextPic.h"

namespace {
// Lays out rich-text labels under a 1920 x 1080 canvas and checks the pictures and links they
// produce. Each test makes a label with the Label helper, runs a frame so that the layout is
// built, then inspects vertices, child images or link records. Sprite loading goes through a
// static hook that the fixture replaces, so no picture files are needed and each request is
// recorded in loads. Changed text likewise takes effect only after another frame.
class RichTextTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        // Skipping returns from SetUp at once, so canvas stays null and the hook unset; TearDown
        // still runs after it.
        if (!Font::Default())
            GTEST_SKIP() << "DejaVuSans.ttf is not installed (fonts-dejavu-core)";
        RegisterUIComponents();
        Screen::SetSize(1920, 1080);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::ConstantPixelSize;
        InlinePictureText::funLoadSprite = [this](const std::string& name) {
            loads.push_back(name);
            auto sprite = std::make_shared<UISprite>();
            sprite->SetResourcePath("TextPicture/" + name);
            return sprite;
        };
    }
    void TearDown() override {
        // The hook is static and its lambda captures this fixture, so leaving it set would let a
        // later label call into a destroyed object.
        InlinePictureText::funLoadSprite = nullptr;
        VisualTest::TearDown();
    }
    template <class T> T* Label(const std::string& text, Vector2 size) {
        GameObject* go = GameObject::Create("Label", canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        auto* label = go->AddComponent<T>();
        label->fontSize = 40;
        label->text = text;
        return label;
    }
    static std::vector<Image*> Pictures(Component* label) {
        // Passing true includes inactive children, so pictures that a label has switched off are
        // still counted.
        return label->gameObject()->GetComponentsInChildren<Image>(true);
    }
    GameObject* canvas = nullptr;
    std::vector<std::string> loads;
};

// Size 40 and width 1 reserve a gap of 40 x 40, matching the font size that Label sets.
const std::string kKey = "<quad name=key_x size=40 width=1 />";
} // namespace

TEST_F(RichTextTest, PlainTextMakesNoPicturesAndHasFourVerticesPerCharacter) {
    auto* label = Label<TextPic>("Hold X to brake", Vector2(800, 100));
    engine->RunFrames(1);
    EXPECT_TRUE(Pictures(label).empty());
    EXPECT_EQ(label->vertices().size(), std::string("Hold X to brake").size() * 4);
}

TEST_F(RichTextTest, PicturesSitInTheirGapsAndSurplusOnesAreDisabledNotDestroyed) {
    auto* label = Label<TextPic>("Press " + kKey + " or " + kKey + " now", Vector2(1200, 100));
    engine->RunFrames(1);
    auto pictures = Pictures(label);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(loads, (std::vector<std::string>{"key_x", "key_x"}));
    // The first gap's bottom-left corner is the fourth vertex of the tag's first character.
    const size_t e = 6 * 4 + 3;
    const Vector2 corner = label->vertices()[e];
    auto* rt = pictures[0]->GetComponent<RectTransform>();
    EXPECT_EQ(rt->sizeDelta, Vector2(40, 40));
    // The anchored position is the picture's centre, hence half of its 40 units added to the
    // corner on each axis.
    EXPECT_NEAR(rt->anchoredPosition.x, corner.x + 20, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition.y, corner.y + 20, 1e-3f);
    EXPECT_FALSE(pictures[0]->raycastTarget);
    // The picture's centre on screen is inside the label's rectangle.
    const Rect shown = rt->canvasRect();
    const Rect box = label->GetComponent<RectTransform>()->canvasRect();
    EXPECT_TRUE(box.Contains(shown.center()));

    label->text = "Only " + kKey;
    engine->RunFrames(1);
    pictures = Pictures(label);
    ASSERT_EQ(pictures.size(), 2u); // kept for later
    EXPECT_TRUE(pictures[0]->gameObject()->activeSelf());
    EXPECT_FALSE(pictures[1]->gameObject()->activeSelf());
    EXPECT_EQ(loads.size(), 2u); // same sprite name: not loaded again
}

TEST_F(RichTextTest, LinkTagsBecomeBlueWordsCoveringOnlyTheirVertices) {
    auto* label = Label<LinkImageText>("<a href=x>y</a>", Vector2(800, 100));
    engine->RunFrames(1);
    EXPECT_EQ(label->m_OutputText, "<color=blue>y</color>");
    ASSERT_EQ(label->m_HrefInfos.size(), 1u);
    // The opening colour tag is 12 characters long and takes up vertices as well, so y starts at
    // 12 * 4 = 48. The end index is inclusive: 48 to 51 are its four vertices.
    EXPECT_EQ(label->m_HrefInfos[0].startIndex, 48);
    EXPECT_EQ(label->m_HrefInfos[0].endIndex, 51);
    EXPECT_EQ(label->m_HrefInfos[0].name, "x");
    // Not a link: a target with a space, or no closing tag.
    EXPECT_EQ(label->GetOutputText("<a href=a b>c</a> <a href=d>e"), "<a href=a b>c</a> <a href=d>e");
    // The earlier link is gone too: parsing a text replaces the list instead of adding to it.
    EXPECT_TRUE(label->m_HrefInfos.empty());
}

TEST_F(RichTextTest, AWrappedLinkHasABoxPerLineAndAClickInEitherReportsItsTarget) {
    const std::string text = "Read <a href=help:keys>the list of every key</a> first";
    // Seven times the font size, 280 units, is far too narrow for the link's text on one line.
    const float width = 40 * 7; // wraps the link's words
    auto* label = Label<LinkImageText>(text, Vector2(width, 400));
    std::vector<std::string> clicked;
    label->onHrefClick().AddListener([&](const std::string& target) { clicked.push_back(target); });
    engine->RunFrames(1);
    ASSERT_EQ(label->m_HrefInfos.size(), 1u);
    const auto& boxes = label->m_HrefInfos[0].boxes;
    // Must stop the test on failure, because boxes[1] is read below.
    ASSERT_GE(boxes.size(), 2u);
    const RectTransform* rt = label->GetComponent<RectTransform>();
    const Rect local = rt->rect(), screen = rt->screenRect();
    // Boxes are in the label's local space but pointer events carry screen positions, so the point
    // is mapped by its proportional place between the two rectangles.
    const auto click = [&](Vector2 localPoint) {
        PointerEventData data;
        data.position = Vector2(screen.x + (localPoint.x - local.x) * screen.width / local.width,
                                screen.y + (localPoint.y - local.y) * screen.height / local.height);
        label->OnPointerClick(data);
    };
    click(boxes[0].center());
    click(boxes[1].center());
    EXPECT_EQ(clicked, (std::vector<std::string>{"help:keys", "help:keys"}));
    click(Vector2(local.x + 1, local.y + 1)); // bottom-left corner: no link there
    EXPECT_EQ(clicked.size(), 2u);
}
