// The car carousel on a strip of eight hand-placed entries (the layout the menu's entries get:
// entry k at 580 + (k - 1) * itemWidth, the strip starting at -460), and the real car screen.

#include "tests/menus/MenuFixture.h"

#include "foundation/OrnLocalizedString.h"
#include "foundation/PrefKeys.h"
#include "menus/CarItem.h"
#include "menus/CarUIDot.h"
#include "platform/core/Transform.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace {
class CarouselTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        LoadMenu();
    }

    // Eight entries, cars 11..18 at positions 1..8; entry 5 needs five gold medals.
    void Build(int selectedCar) {
        GameData::Instance().battleCar = selectedCar;
        GameObject* root = GameObject::Create("Carousel");
        root->AddComponent<RectTransform>();
        GameObject* strip = GameObject::Create("Strip", root->transform());
        auto* stripRect = strip->AddComponent<RectTransform>();
        stripRect->anchoredPosition = {-460, 0};
        GameObject* dots = GameObject::Create("Dots", root->transform());
        dots->AddComponent<RectTransform>();
        dot = dots->AddComponent<CarUIDot>();
        GameObject* white = GameObject::Create("White", dots->transform());
        dot->dotWhite = Ref<RectTransform>(white->AddComponent<RectTransform>());
        for (int k = 1; k <= 8; ++k) {
            GameObject* e = GameObject::Create("Car" + std::to_string(k), strip->transform());
            e->AddComponent<RectTransform>()->anchoredPosition = {580 + (k - 1) * kWidth, 0};
            auto* item = e->AddComponent<CarItem>();
            item->carID = 10 + k;
            item->positionIndex = k;
            item->parameterStrings = {"car" + std::to_string(k)};
            item->isNeedStar = k == 5;
            item->unlockStar = k == 5 ? 5 : 0;
            GameObject* d = GameObject::Create("Dot", dots->transform());
            dot->dotBlacks.emplace_back(d->AddComponent<RectTransform>());
        }
        play = GameObject::Create("Play", root->transform());
        lock = GameObject::Create("Lock", root->transform());
        GameObject* number = GameObject::Create("Number", lock->transform());
        content = root->AddComponent<CarContent>();
        content->itemWidth = kWidth;
        content->carObjRect = Ref<RectTransform>(stripRect);
        content->carUIDot = Ref<CarUIDot>(dot);
        content->playBtnObj = Ref<GameObject>(play);
        content->unlockStarObj = Ref<GameObject>(lock);
        content->unlockStarNumber = Ref<Text>(number->AddComponent<Text>());
        content->delegateMoveEnd = [this](int carID, const std::vector<std::string>&) {
            reported.push_back(carID);
        };
        content->SetUpNow();
    }
    // Glides until the carousel rests (bounded).
    void Settle() {
        for (int i = 0; i < 200 && content->isInMove; ++i)
            engine->RunFrames(1);
        ASSERT_FALSE(content->isInMove);
    }
    // A finger pressed, moved by dx pixels in steps and lifted.
    void Swipe(float dx, int steps = 4) {
        PointerEventData e;
        e.pressPosition = {640, 360};
        e.position = e.pressPosition;
        content->DragBegin(e);
        for (int i = 0; i < steps; ++i) {
            e.delta = {dx / steps, 0};
            e.position.x += dx / steps;
            content->Drag(e);
        }
        content->DragEnd(e);
    }
    void Settle2(CarContent* c) {
        for (int i = 0; i < 200 && c->isInMove; ++i)
            engine->RunFrames(1);
        ASSERT_FALSE(c->isInMove);
    }
    float StripX() const { return content->carObjRect->anchoredPosition.x; }
    // An entry sits in every slot from two left to two right of the one in view (the resting
    // point, 120 of the carousel): the widest window shows about that much.
    void ExpectNeighboursFilled() const {
        const float view = 120;
        for (int k = -2; k <= 2; ++k) {
            bool filled = false;
            for (const auto& [pos, ref] : content->dicCarItems)
                if (const CarItem* item = ref.Get())
                    filled = filled || std::fabs(item->rectTransform->anchoredPosition.x + StripX() - view -
                                                 static_cast<float>(k) * kWidth) < kWidth * 0.5f;
            EXPECT_TRUE(filled) << "no car in slot " << k << " with the strip at " << StripX();
        }
    }

    static constexpr float kWidth = 700;
    CarContent* content = nullptr;
    CarUIDot* dot = nullptr;
    GameObject* play = nullptr;
    GameObject* lock = nullptr;
    std::vector<int> reported;
};
} // namespace

TEST_F(CarouselTest, OpensOnTheStoredCarWithoutAGlideAndReportsIt) {
    Build(13);
    EXPECT_EQ(content->positionIndex, 3);
    EXPECT_FALSE(content->isInMove);
    // Entry 3 sits at 580 + 2 * 700 = 1980 and the strip at -1860, which puts the entry at 120,
    // the resting place of a selected one. No frame has run, so the strip was placed there
    // directly.
    EXPECT_EQ(StripX(), -460 - 2 * kWidth);
    EXPECT_EQ(reported, (std::vector<int>{13}));
    // The marker moves by becoming a child of the chosen dot. The dots are indexed from 0, so
    // position 3 is dotBlacks[2].
    EXPECT_EQ(dot->dotWhite->transform()->parent(), dot->dotBlacks[2]->transform());
}

TEST_F(CarouselTest, NextAndPreviousWrapAroundBothEnds) {
    Build(18);
    content->NextItem();
    Settle();
    EXPECT_EQ(content->positionIndex, 1);
    EXPECT_EQ(reported.back(), 11);
    content->PreItem();
    Settle();
    EXPECT_EQ(content->positionIndex, 8);
    EXPECT_EQ(reported.back(), 18);
    // A second press while it glides goes one car further.
    content->NextItem();
    content->NextItem();
    Settle();
    EXPECT_EQ(content->positionIndex, 2);
}

// Next and previous take the short way round, the last car to the first too, and the cars beside
// the one in view are there on both sides at every frame of the glide.
TEST_F(CarouselTest, StepsTakeTheShortWayRoundWithNeighboursOnBothSides) {
    struct Case {
        int start, step, expected;
    };
    const Case cases[] = {{7, 1, 8}, {8, 1, 1}, {1, -1, 8}, {2, -1, 1}, {5, 1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.step > 0 ? " next" : " previous"));
        if (content)
            content->gameObject()->SetActive(false);
        content = nullptr;
        Build(10 + c.start);
        const float before = StripX();
        c.step > 0 ? content->NextItem() : content->PreItem();
        for (int i = 0; i < 200 && content->isInMove; ++i) {
            ExpectNeighboursFilled();
            engine->RunFrames(1);
        }
        ASSERT_FALSE(content->isInMove);
        ExpectNeighboursFilled();
        EXPECT_EQ(content->positionIndex, c.expected);
        EXPECT_EQ(StripX() - before, -c.step * kWidth) << "one entry, not the long way back";
        EXPECT_EQ(reported.back(), 10 + c.expected);
    }
}

// Three quick presses (one a frame, long before the first glide ends) move three cars.
TEST_F(CarouselTest, ThreeQuickPressesMoveThreeCars) {
    Build(17);
    const float before = StripX();
    for (int i = 0; i < 3; ++i) {
        content->NextItem();
        ExpectNeighboursFilled();
        engine->RunFrames(1);
    }
    for (int i = 0; i < 200 && content->isInMove; ++i) {
        ExpectNeighboursFilled();
        engine->RunFrames(1);
    }
    EXPECT_EQ(content->positionIndex, 2); // 7, 8, 1, 2
    EXPECT_EQ(StripX() - before, -3 * kWidth);
    EXPECT_EQ(reported.back(), 12);
    EXPECT_EQ(dot->dotWhite->transform()->parent(), dot->dotBlacks[1]->transform());
}

// Next from the second-to-last car reaches the last one; only next from the last wraps to the
// first (and previous from the second reaches the first, wrapping only from the first).
TEST_F(CarouselTest, NextOnTheSecondToLastCarGoesToTheLastAndWrapsOnlyAfterIt) {
    Build(17);
    ASSERT_EQ(content->positionIndex, 7);
    content->NextItem();
    Settle();
    EXPECT_EQ(content->positionIndex, 8);
    EXPECT_EQ(reported.back(), 18);
    content->NextItem();
    Settle();
    EXPECT_EQ(content->positionIndex, 1);
    content->NextItem();
    Settle();
    EXPECT_EQ(content->positionIndex, 2);
    content->PreItem();
    Settle();
    EXPECT_EQ(content->positionIndex, 1);
}

TEST_F(CarouselTest, ReleasedDragsStepSnapOrStay) {
    struct Case {
        float dx;
        int start, expected;
        const char* what;
    };
    // Short swipes count as one step, and longer drags go by where the strip ends up. Finger
    // travel divided by the width does not predict the result: 1000 pixels are less than two
    // entries of 700, yet the last case moves on three.
    const Case cases[] = {
        {-40, 2, 3, "a 40-pixel swipe left selects the next car"},
        {40, 2, 1, "a 40-pixel swipe right selects the previous car"},
        {40, 1, 8, "the swipe wraps from the first car to the last"},
        {4, 2, 2, "released within 5 pixels: back onto the same car"},
        {-400, 2, 3, "a 400-pixel drag snaps to the entry nearest the window"},
        {-1000, 2, 5, "a long drag may snap several cars away"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content = nullptr;
        reported.clear();
        // Each case gets a carousel of its own, so the strip and any wrapped entries start from
        // the known layout.
        Build(10 + c.start);
        Swipe(c.dx);
        Settle();
        EXPECT_EQ(content->positionIndex, c.expected);
        // The chosen entry rests at 120 of the carousel, wherever the wrap has moved it.
        EXPECT_EQ(content->SelectedItem()->rectTransform->anchoredPosition.x + StripX(), 120);
        // The old carousel stays in the scene until the test ends, so it is switched off to keep
        // it out of the next case.
        content->gameObject()->SetActive(false);
    }
}

TEST_F(CarouselTest, TheGoldMedalLockHidesPlayUntilEnoughMedalsWhateverTheStars) {
    // Plenty of stars but one medal short of five: if stars counted towards this lock, the car
    // would be open.
    PlayerPrefs::SetInt(PrefKeys::TotalStarNum, 120);
    PlayerPrefs::SetInt(PrefKeys::TotalGlodMedalNum, 4);
    Build(15);
    EXPECT_FALSE(play->activeSelf());
    EXPECT_TRUE(lock->activeSelf());
    EXPECT_EQ(content->unlockStarNumber->text, "5");
    PlayerPrefs::SetInt(PrefKeys::TotalGlodMedalNum, 5);
    // The total changed without a new selection, so the check is run by hand. Exactly five is
    // enough.
    content->CheckUnlock();
    EXPECT_TRUE(play->activeSelf());
    EXPECT_FALSE(lock->activeSelf());
    // A car without a requirement is always open.
    PlayerPrefs::SetInt(PrefKeys::TotalGlodMedalNum, 0);
    // Moves from entry 5 to entry 6. With no medals at all, only the entry's own lack of a
    // requirement can bring Play back.
    content->NextItem();
    Settle();
    EXPECT_TRUE(play->activeSelf());
}

TEST_F(CarouselTest, TheMarkerDotIsClampedToTheLastDot) {
    Build(11);
    // Eight dots have indexes 0 to 7, so 12 must end on the last and -3 on the first instead of
    // reading outside the list.
    dot->UpdateDotPosition(12);
    EXPECT_EQ(dot->dotWhite->transform()->parent(), dot->dotBlacks[7]->transform());
    dot->UpdateDotPosition(-3);
    EXPECT_EQ(dot->dotWhite->transform()->parent(), dot->dotBlacks[0]->transform());
}

TEST_F(CarouselTest, TwoTextsOnFourLabelsShowTwoAndHideTwo) {
    std::vector<Ref<Text>> labels;
    for (int i = 0; i < 4; ++i)
        labels.emplace_back(GameObject::Create("L" + std::to_string(i))->AddComponent<Text>());
    // Needs no car screen, only the labels. Spare labels are hidden, so text from a car with more
    // lines cannot linger.
    CarUICon::ShowParameters(labels, {"fast", "light"});
    EXPECT_EQ(labels[0]->text, "fast");
    EXPECT_EQ(labels[1]->text, "light");
    EXPECT_TRUE(labels[1]->gameObject()->activeSelf());
    EXPECT_FALSE(labels[2]->gameObject()->activeSelf());
    EXPECT_FALSE(labels[3]->gameObject()->activeSelf());
}

TEST_F(CarouselTest, TheCarScreenListsTheTableOnStoredTotalsAndPlaySelectsTheCar) {
    // The real car screen: entries from the car table, in its order, each with its car's model.
    CarUICon* screen = CarUICon::Instance();
    ASSERT_NE(screen, nullptr);
    CarContent* c = screen->carContent.Get();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->isReady());
    ASSERT_EQ(c->dicCarItems.size(), 8u);
    EXPECT_EQ(c->ItemAt(1)->carID, 6);
    EXPECT_EQ(c->ItemAt(2)->carID, 1);
    EXPECT_EQ(c->ItemAt(2)->unlockStar, 2);
    EXPECT_EQ(c->ItemAt(8)->carID, 7);
    EXPECT_EQ(screen->curCarID, 6); // a first start selects car 6
    EXPECT_EQ(TextOf(screen->carParaText[0]), OrnLocalizedString::Instance().LocalizedString("Car6Params0"));
    EXPECT_TRUE(screen->carParaText[2]->gameObject()->activeSelf());
    EXPECT_FALSE(screen->carParaText[3]->gameObject()->activeSelf()); // three texts, four labels
    EXPECT_EQ(TextOf(screen->starNumber), "0");
    EXPECT_EQ(c->carUIDot->dotBlacks.size(), 8u);

    c->PreItem(); // wraps to the last car, which needs 21 gold medals
    Settle2(c);
    EXPECT_EQ(screen->curCarID, 7);
    EXPECT_FALSE(Active("CarUI/Body/Action/Play"));
    EXPECT_TRUE(Active("CarUI/Body/Action/LockNotice"));

    PlayerPrefs::SetInt(PrefKeys::TotalStarNum, 17);
    PlayerPrefs::SetInt(PrefKeys::TotalGlodMedalNum, 6);
    GameData::Instance().SetBattleCar(1);
    LoadMenu(); // the totals and the selection are read when the menu loads
    screen = CarUICon::Instance();
    EXPECT_EQ(TextOf(screen->starNumber), "17");
    EXPECT_EQ(TextOf(screen->medalNumber), "6");
    EXPECT_EQ(screen->curCarID, 1);
    screen->carContent->NextItem();
    Settle2(screen->carContent.Get());
    screen->OnClickPlay();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::BattleCarID, 0), 2);
    EXPECT_TRUE(Active("LevelUI"));
}

TEST_F(CarouselTest, TheMouseWheelStepsTheCarScreensCarouselUnderThePointer) {
    CarContent* c = CarUICon::Instance()->carContent.Get();
    ASSERT_TRUE(c->isReady());
    const auto* area = c->gameObject()->GetComponent<RectTransform>();
    const Vector2 over = area->screenRect().center();
    // The wheel goes by where the pointer is, so it has to be over the carousel before the first
    // scroll.
    Input::SetMousePosition(over.x, over.y);
    Input::ScrollMouse(-1); // towards the user: the next car
    engine->RunFrames(1);
    EXPECT_EQ(c->positionIndex, 2);
    // A step is ignored while a glide runs, so each scroll waits for the one before to come to
    // rest.
    Settle2(c);
    Input::ScrollMouse(1);
    engine->RunFrames(1);
    EXPECT_EQ(c->positionIndex, 1);
    Settle2(c);
    // Off the carousel the wheel does nothing.
    Input::SetMousePosition(over.x, area->screenRect().yMax() + 20);
    Input::ScrollMouse(-1);
    engine->RunFrames(1);
    EXPECT_EQ(c->positionIndex, 1);
}
