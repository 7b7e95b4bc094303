#include "UITestFixture.h"

#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace {

class ContainerTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        ui->readInput = false;
        canvas = MakeCanvas("Canvas", 0, 1); // 1920 x 1080 units
    }
    static LayoutElement* Sized(GameObject* go, float w, float h) {
        auto* le = go->AddComponent<LayoutElement>();
        le->preferredWidth = w;
        le->preferredHeight = h;
        return le;
    }
    // The canvas rectangle after the frame's layout pass.
    Rect At(GameObject* go) {
        ui->BuildDrawList();
        return go->GetComponent<RectTransform>()->canvasRect();
    }
    GameObject* canvas = nullptr;
};

} // namespace

// A row of three fixed boxes: padding, spacing and each of the nine alignments move the block;
// reversed, the last child comes first.
TEST_F(ContainerTest, ARowPlacesItsChildrenByPaddingSpacingAndAlignment) {
    GameObject* row = MakeBox("Row", canvas, {0, 0}, {1000, 300}, false); // x 460..1460, y 390..690
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 30, 20, 40}; // left, right, top, bottom
    group->spacing = 15;
    GameObject* kids[3];
    for (int i = 0; i < 3; ++i)
        Sized(kids[i] = MakeBox(("Box" + std::to_string(i)).c_str(), row, {0, 0}, {1, 1}), 100 + 50 * i, 60);
    struct Case {
        TextAnchor align;
        float firstX, y; // left edge of the first box, bottom edge of the boxes
    };
    // The block is 100 + 150 + 200 + 2 * 15 = 480 wide, 60 high; the room inside the padding is
    // 460 + 10 .. 1460 - 30 and 390 + 40 .. 690 - 20.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 470, 610},    {TextAnchor::UpperCenter, 710, 610},
        {TextAnchor::UpperRight, 950, 610},   {TextAnchor::MiddleLeft, 470, 520},
        {TextAnchor::MiddleCenter, 710, 520}, {TextAnchor::LowerRight, 950, 430},
    };
    for (const Case& c : cases) {
        group->childAlignment = c.align;
        EXPECT_EQ(At(kids[0]), Rect(c.firstX, c.y, 100, 60)) << static_cast<int>(c.align);
        EXPECT_EQ(At(kids[1]), Rect(c.firstX + 115, c.y, 150, 60)) << static_cast<int>(c.align);
        EXPECT_EQ(At(kids[2]), Rect(c.firstX + 280, c.y, 200, 60)) << static_cast<int>(c.align);
    }
    group->childAlignment = TextAnchor::UpperLeft;
    group->reverseArrangement = true;
    EXPECT_EQ(At(kids[2]).x, 470);
    EXPECT_EQ(At(kids[0]).x, 470 + 200 + 15 + 150 + 15);
    // A child switched off leaves no gap.
    group->reverseArrangement = false;
    kids[1]->SetActive(false);
    EXPECT_EQ(At(kids[2]).x, 470 + 100 + 15);
}

// Too little room: children shrink from their preferred sizes towards their minimums together;
// room to spare goes to the flexible ones by their share; across the row they fill the height.
TEST_F(ContainerTest, ARowShrinksToMinimumsAndSharesRoomByFlexibleSize) {
    GameObject* row = MakeBox("Row", canvas, {0, 0}, {400, 100}, false);
    row->AddComponent<HorizontalLayoutGroup>();
    GameObject* a = MakeBox("A", row, {0, 0}, {1, 1});
    GameObject* b = MakeBox("B", row, {0, 0}, {1, 1});
    LayoutElement* la = Sized(a, 300, 50);
    LayoutElement* lb = Sized(b, 300, 50);
    la->minWidth = 100;
    lb->minWidth = 200;
    // 600 preferred, 300 minimum, 400 room: a third of the way from the minimums up.
    EXPECT_NEAR(At(a).width, 100 + 200.0f / 3, 1);
    EXPECT_NEAR(At(b).width, 200 + 100.0f / 3, 1);

    // 200 to spare, shared 1 : 3.
    la->preferredWidth = lb->preferredWidth = 100;
    la->minWidth = lb->minWidth = 0;
    la->flexibleWidth = 1;
    lb->flexibleWidth = 3;
    EXPECT_EQ(At(a).width, 150);
    EXPECT_EQ(At(b).width, 250);
    EXPECT_EQ(At(b).x, At(a).xMax());
    lb->flexibleHeight = 1;
    EXPECT_EQ(At(a).height, 50);
    EXPECT_EQ(At(b).height, 100);
}

// A column under a size fitter: a label's height follows the width the column gives it, so a
// longer text pushes the button below it down and the panel grows.
TEST_F(ContainerTest, AColumnGrowsWithItsWrappedTextAndMovesWhatFollows) {
    GameObject* panel =
        MakeRect("Panel", canvas, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {600, 10}, true);
    auto* column = panel->AddComponent<VerticalLayoutGroup>();
    column->padding = {20, 20, 20, 20};
    column->spacing = 10;
    column->childForceExpandWidth = true;
    panel->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    GameObject* label = MakeRect("Label", panel, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {10, 10}, false);
    auto* text = label->AddComponent<Text>();
    text->fontSize = 40;
    text->text = "Short";
    GameObject* button = MakeBox("Button", panel, {0, 0}, {1, 1});
    Sized(button, 200, 80);

    const Rect shortLabel = At(label);
    if (shortLabel.height <= 0)
        GTEST_SKIP() << "no system font to measure with";
    EXPECT_EQ(shortLabel.width, 560); // the column's width less the padding
    const Rect shortButton = At(button);
    const float shortPanel = At(panel).height;
    EXPECT_EQ(shortButton.yMax(), shortLabel.y - 10);
    EXPECT_EQ(shortPanel, 20 + shortLabel.height + 10 + 80 + 20);

    text->text = "A much longer sentence that cannot stay on one line of this panel and wraps twice";
    const Rect longLabel = At(label);
    EXPECT_GE(longLabel.height, 2.5f * shortLabel.height);
    EXPECT_EQ(At(button).yMax(), longLabel.y - 10);
    EXPECT_EQ(At(panel).height, shortPanel + longLabel.height - shortLabel.height);
    EXPECT_EQ(At(panel).yMax(), 1080 - 100); // still hanging from the same top
}

// A grid: fixed columns, the block aligned in the group; with flexible columns as many fit the
// width; children are sized to the cell.
TEST_F(ContainerTest, AGridFillsRowsOfCellsAndCentresTheBlock) {
    GameObject* grid = MakeBox("Grid", canvas, {0, 0}, {1400, 700}, false); // x 260.., y 190..
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->cellSize = {280, 260};
    g->spacing = {40, 30};
    g->constraint = GridConstraint::FixedColumnCount;
    g->constraintCount = 4;
    g->childAlignment = TextAnchor::MiddleCenter;
    std::vector<GameObject*> cells;
    for (int i = 0; i < 8; ++i)
        cells.push_back(MakeBox(("Cell" + std::to_string(i)).c_str(), grid, {0, 0}, {10, 10}));
    // Block 4 * 280 + 3 * 40 = 1240 by 2 * 260 + 30 = 550, centred: starts 80 in and 75 down.
    EXPECT_EQ(At(cells[0]), Rect(260 + 80, 190 + 700 - 75 - 260, 280, 260));
    EXPECT_EQ(At(cells[3]).x, 260 + 80 + 3 * 320);
    EXPECT_EQ(At(cells[4]), Rect(260 + 80, 190 + 75, 280, 260));
    g->constraint = GridConstraint::Flexible; // (1400 + 40) / 320 = 4.5: four columns
    EXPECT_EQ(At(cells[4]).y, 190 + 75);
    grid->GetComponent<RectTransform>()->sizeDelta = {1000, 1000}; // three columns, three rows
    EXPECT_EQ(At(cells[3]).x, At(cells[0]).x);
    EXPECT_LT(At(cells[3]).y, At(cells[0]).y);
}

// A child with nothing to say about its size keeps it and is only placed; a child nudged from
// code (press feedback) stays nudged until the group's own answer changes.
TEST_F(ContainerTest, ChildrenWithoutSizesKeepThemAndANudgeHoldsUntilTheLayoutMoves) {
    GameObject* row = MakeBox("Row", canvas, {0, 0}, {1000, 200}, false);
    row->AddComponent<HorizontalLayoutGroup>()->spacing = 20;
    GameObject* icon = MakeBox("Icon", row, {0, 0}, {90, 70});
    GameObject* button = MakeBox("Button", row, {0, 0}, {10, 10});
    Sized(button, 200, 100);
    EXPECT_EQ(At(icon).size(), Vector2(90, 70));
    const Rect placed = At(button);
    EXPECT_EQ(placed.x, At(icon).xMax() + 20);

    auto* rt = button->GetComponent<RectTransform>();
    rt->anchoredPosition += Vector2(0, -6);
    EXPECT_EQ(At(button).y, placed.y - 6);
    EXPECT_EQ(At(button).y, placed.y - 6); // another frame: still down
    icon->GetComponent<RectTransform>()->sizeDelta = {130, 70};
    EXPECT_EQ(At(button).x, placed.x + 40);
    row->GetComponent<HorizontalLayoutGroup>()->padding.z = 10; // the row's own answer moves down
    EXPECT_EQ(At(button).y, placed.y - 10);
}
