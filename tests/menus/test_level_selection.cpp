// The level selection on the real menu scene: chapter locks and sums, level locks and records,
// the help before the first race, and the race scene of each chapter.

#include "tests/menus/MenuFixture.h"

#include "foundation/ClearSceneData.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/PrefKeys.h"
#include "menus/ContentTables.h"
#include "platform/core/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/UISprite.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace {
// Starts each test on the real menu with the level screen open and the first listed chapter at
// hand.
class LevelSelectionTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        LoadMenu();
        main()->ShowLevelUI();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use level()
        // and chapter without checking them again.
        ASSERT_NE(level(), nullptr);
        ASSERT_FALSE(level()->bigLevelCon->items.empty());
        chapter = level()->bigLevelCon->items.front().Get();
        ASSERT_NE(chapter, nullptr);
    }
    // Borrowed from the menu scene, which owns the item; not to be used once a race scene has
    // replaced the menu.
    BigLevelItem* chapter = nullptr;
};
} // namespace

TEST_F(LevelSelectionTest, ChaptersComeFromTheTableOnlyWithTheirMaps) {
    // The table lists chapters 1-4; only chapter 1's maps exist in this tree, the others are left
    // out until their maps land.
    for (const auto& item : level()->bigLevelCon->items) {
        ASSERT_TRUE(item);
        // Checks the rule on each listed item rather than a fixed number of chapters.
        EXPECT_TRUE(ContentTables::ChapterMapsExist(item->bigLevel));
    }
    EXPECT_EQ(chapter->bigLevel, 1);
    EXPECT_TRUE(chapter->isUnLock); // thresholds 0 and 0 from the table
    EXPECT_EQ(TextOf(chapter->levelName), "Green Hills");
    EXPECT_FALSE(ContentTables::ChapterMapsExist(99));
}

// Every card shows the scenery of the race scene its chapter races in, full colour when open and
// dimmed under the lock while its needs are not met.
TEST_F(LevelSelectionTest, EachChapterCardShowsItsSceneryDimmedWhileLocked) {
    ASSERT_EQ(level()->bigLevelCon->items.size(), 4u);
    // Holds sprite addresses, so two chapters with the same picture would collapse into one entry
    // and the size would fall below 4.
    std::set<const UISprite*> pictures;
    for (const auto& item : level()->bigLevelCon->items) {
        ASSERT_TRUE(item && item->levelImage);
        SCOPED_TRACE("chapter " + std::to_string(item->bigLevel));
        // Turns a scene number into a picture number counted from 1: chapter 3 races in scene 4
        // and chapter 1 in scene 2, so it expects picture 4 - 2 + 1 = 3.
        const int scene =
            OrnGameConfig::RaceSceneOfChapter(item->bigLevel) - OrnGameConfig::RaceSceneOfChapter(1) + 1;
        const auto expected = Resources::TryLoad<UISprite>("UI/Chapters/Chapter" + std::to_string(scene));
        ASSERT_NE(expected, nullptr);
        // Compares pointers, not pixels: the card must hold the same loaded sprite that this
        // lookup returns.
        EXPECT_EQ(item->levelImage->sprite, expected);
        pictures.insert(item->levelImage->sprite.get());
    }
    EXPECT_EQ(pictures.size(), 4u) << "two chapters share a picture";
    BigLevelItem* second = level()->bigLevelCon->items[1].Get();
    // Locked first, then open, so opening also has to take the dimming back.
    for (const bool open : {false, true}) {
        // The open round sets both totals exactly to the thresholds; reaching them is enough.
        PlayerPrefs::SetInt(PrefKeys::TotalStarNum, open ? second->unlockStars : 0);
        PlayerPrefs::SetInt(PrefKeys::TotalGlodMedalNum, open ? second->unlockMedals : 0);
        second->UpdateLock();
        ASSERT_EQ(second->isUnLock, open);
        const Color c = second->levelImage->color;
        if (open) {
            EXPECT_EQ(c, Color::white);
        } else {
            // White sums to 3, so a sum under 1.8 means the channels average less than 0.6.
            EXPECT_LT(c.r + c.g + c.b, 1.8f) << "a locked chapter's picture is not dimmed";
            EXPECT_TRUE(second->lockObj->activeSelf());
        }
    }
    EXPECT_EQ(chapter->levelImage->color, Color::white) << "chapter 1 is always open";
}

TEST_F(LevelSelectionTest, AChapterOpensOnlyWhenBothTotalsReachItsThresholds) {
    struct Case {
        int stars, gold;
        bool open;
        const char* starText;
        const char* medalText;
    };
    // The first case is one star short and the third one medal short: either alone keeps the lock.
    // The texts give total over threshold, not what is missing. Open chapters have empty texts
    // here because theirs are not compared. Going from locked to open and back to locked shows
    // that UpdateLock works both ways.
    const Case cases[] = {{29, 3, false, "29/30", "3/2"},
                          {30, 3, true, "", ""},
                          {30, 1, false, "30/30", "1/2"},
                          {17, 0, false, "17/30", "0/2"}};
    // Set on the item itself, replacing the zeros from the table, with which the chapter could
    // never be locked.
    chapter->unlockStars = 30;
    chapter->unlockMedals = 2;
    for (const Case& c : cases) {
        PlayerPrefs::SetInt(PrefKeys::TotalStarNum, c.stars);
        PlayerPrefs::SetInt(PrefKeys::TotalGlodMedalNum, c.gold);
        chapter->UpdateLock();
        SCOPED_TRACE(std::to_string(c.stars) + " stars, " + std::to_string(c.gold) + " gold");
        EXPECT_EQ(chapter->isUnLock, c.open);
        EXPECT_EQ(chapter->lockObj->activeSelf(), !c.open);
        EXPECT_EQ(chapter->starMedalBG->activeSelf(), c.open);
        if (!c.open) {
            EXPECT_EQ(TextOf(chapter->unlockStarText), c.starText);
            EXPECT_EQ(TextOf(chapter->unlockMedalText), c.medalText);
        }
    }
    // A locked chapter ignores the click: the list stays.
    PlayerPrefs::SetInt(PrefKeys::TotalStarNum, 29);
    // The totals are only read on an update, so the lock is refreshed before the click is tried.
    chapter->UpdateLock();
    chapter->OnClickButton();
    EXPECT_TRUE(level()->bigLevelCon->gameObject()->activeSelf());
    EXPECT_FALSE(level()->smallLevelCon->gameObject()->activeSelf());
}

TEST_F(LevelSelectionTest, ChapterSumsCountStarsAndGradesAboveTwoAsGold) {
    // The stars add up to 3 + 3 + 2 = 8. Of the grades 3, 2, 0 and 4 only the first and last are
    // above 2, which makes two gold medals.
    const int stars[8] = {3, 3, 2, 0, 0, 0, 0, 0};
    const int medals[8] = {3, 2, 0, 4, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        // Levels count from 1 in the keys but from 0 in the arrays.
        PlayerPrefs::SetInt(PrefKeys::Star(1, i + 1), stars[i]);
        PlayerPrefs::SetInt(PrefKeys::Medal(1, i + 1), medals[i]);
        // Another chapter's records never count here.
        PlayerPrefs::SetInt(PrefKeys::Star(2, i + 1), 3);
    }
    chapter->UpdateLock();
    EXPECT_EQ(TextOf(chapter->starNum), "8");
    EXPECT_EQ(TextOf(chapter->medalNum), "2"); // grades 3 and 4; 2 is not gold

    chapter->OnClickButton();
    // The click hands the chosen chapter's number and name over through GameData.
    EXPECT_EQ(GameData::Instance().battleBigLv, 1);
    EXPECT_EQ(GameData::Instance().curBigLevelName, "Green Hills");
    SmallLevelCon* grid = level()->smallLevelCon.Get();
    EXPECT_TRUE(grid->gameObject()->activeInHierarchy());
    EXPECT_FALSE(level()->bigLevelCon->gameObject()->activeSelf());
    // The totals are out of what eight levels can give: three stars each makes 24, one gold medal
    // each makes 8.
    EXPECT_EQ(TextOf(grid->starNumber), "8/24");
    EXPECT_EQ(TextOf(grid->medalNumber), "2/8");
    EXPECT_EQ(TextOf(grid->bigLvNumber), "Green Hills");

    // Each level shows its own stars and its grade's picture.
    ASSERT_EQ(grid->levelItems.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const SmallLevelItem* item = grid->levelItems[static_cast<size_t>(i)].Get();
        EXPECT_EQ(item->level, i + 1);
        EXPECT_EQ(TextOf(item->levelText), std::to_string(i + 1));
        // Star s is lit when s is below the level's count: level 3 has two stars, so stars 0 and 1
        // show and star 2 is hidden.
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(item->stars[static_cast<size_t>(s)]->activeSelf(), s < stars[i]) << "level " << i + 1;
        ASSERT_EQ(item->medals.size(), 4u);
        // There are only four pictures, 0 to 3, so higher grades share the last one: level 4 with
        // grade 4 shows min(4, 3) = 3.
        EXPECT_EQ(item->medalImage->sprite, item->medals[static_cast<size_t>(std::min(medals[i], 3))]);
    }
}

TEST_F(LevelSelectionTest, LevelOneIsAlwaysOpenAndLevelNAfterItsUnlockFlag) {
    // Has the same level number as a locked level here, so a lock that ignored the chapter would
    // wrongly open level 2.
    PlayerPrefs::SetInt(PrefKeys::UnlockLevel(2, 2), 1); // another chapter's flag
    PlayerPrefs::SetInt(PrefKeys::UnlockLevel(1, 3), 1);
    chapter->OnClickButton();
    const auto& items = level()->smallLevelCon->levelItems;
    const bool open[8] = {true, false, true, false, false, false, false, false};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(items[i]->isUnLock, open[i]) << "level " << i + 1;
        EXPECT_EQ(items[i]->lockObj->activeSelf(), !open[i]);
        EXPECT_EQ(items[i]->unlockObj->activeSelf(), open[i]);
    }
    // The lock is read again whenever the grid is shown.
    PlayerPrefs::SetInt(PrefKeys::UnlockLevel(1, 2), 1);
    // The flag has just been set while the grid was up; closing it and entering the chapter again
    // is what brings the new state in.
    level()->CloseSmallLevel();
    chapter->OnClickButton();
    EXPECT_TRUE(items[1]->isUnLock);

    // A locked level ignores the click.
    PlayerPrefs::SetInt(PrefKeys::ShowHelp, 1);
    // A marker that a started race would overwrite.
    ClearSceneData::nextScene = -7;
    // Index 3 is level 4, whose unlock flag was never set.
    items[3]->OnClickButton();
    EXPECT_EQ(ClearSceneData::nextScene, -7);
    EXPECT_EQ(GameData::Instance().battleSmallLv, 1);
}

TEST_F(LevelSelectionTest, TheFirstLevelClickShowsTheHelpAndClosingItStartsThatLevel) {
    chapter->OnClickButton();
    // Level 3 rather than 1, because battleSmallLv starts at 1 and a click that stored nothing
    // would go unseen.
    SmallLevelItem* third = level()->smallLevelCon->levelItems[2].Get();
    PlayerPrefs::SetInt(PrefKeys::UnlockLevel(1, 3), 1);
    // The flag was set after the grid was shown, so the item has to read its lock again before it
    // takes the click.
    third->UpdateLock();
    third->OnClickButton();
    EXPECT_EQ(GameData::Instance().battleSmallLv, 3);
    HelpUICon* help = main()->helpUICon.Get();
    EXPECT_TRUE(help->gameObject()->activeSelf());
    // Tells the help that it was opened by a level click, so that closing it starts the race
    // instead of going back to the menu.
    EXPECT_TRUE(help->isLv);
    // Stored when the help opens, not when it is closed.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::ShowHelp, 0), 1);
    // Gives a race that was started too early the time to load and be caught by the next check.
    engine->RunFrames(2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Main"); // no race yet

    help->OnClickClose();
    EXPECT_TRUE(help->gameObject()->activeSelf()); // stays up until the race replaces the menu
    // The scene change is not immediate after the click; it takes place while these frames run.
    engine->RunFrames(3);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Game1");
    EXPECT_EQ(GameData::Instance().battleSmallLv, 3);
}

TEST_F(LevelSelectionTest, HelpFromAHelpButtonClosesBackToTheMenuAndLaterClicksRaceAtOnce) {
    // ShowHelp is not set in this test, so opening the help from the button must itself count as
    // having seen it.
    level()->OnClickHelp();
    HelpUICon* help = main()->helpUICon.Get();
    EXPECT_TRUE(help->gameObject()->activeSelf());
    EXPECT_FALSE(help->isLv);
    help->OnClickClose();
    EXPECT_FALSE(help->gameObject()->activeSelf());
    // Seen once is enough: the level click goes straight to the race.
    chapter->OnClickButton();
    // Level 1 needs no unlock flag, so the click is accepted without further set-up.
    level()->smallLevelCon->levelItems[0]->OnClickButton();
    EXPECT_FALSE(help->gameObject()->activeSelf());
    engine->RunFrames(3);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Game1");
}

TEST(LevelRaceSceneTest, EachChapterRacesInItsSceneAndChaptersBelowOneInTheFirst) {
    // Four race scenes take turns: chapter 6 gives (6 - 1) % 4 = 1, the second scene, and chapter
    // 11 gives 10 % 4 = 2, the third. Zero and negative chapters fall back to the first.
    const std::pair<int, int> cases[] = {{1, OrnGameConfig::S_Game1}, {2, OrnGameConfig::S_Game2},
                                         {4, OrnGameConfig::S_Game4}, {5, OrnGameConfig::S_Game1},
                                         {6, OrnGameConfig::S_Game2}, {11, OrnGameConfig::S_Game3},
                                         {0, OrnGameConfig::S_Game1}, {-2, OrnGameConfig::S_Game1}};
    for (const auto& [chapter, scene] : cases)
        EXPECT_EQ(LevelUICon::RaceSceneOf(chapter), scene) << "chapter " << chapter;
}

// A chapter is listed only when all eight of its maps exist: one that lacks only its eighth map is
// left out like one that lacks them all.
TEST_F(LevelSelectionTest, AChapterLackingOnlyItsEighthMapIsNotListed) {
    const std::filesystem::path root = dataDir + "/maps";
    std::filesystem::create_directories(root / "MapObject" / "Map");
    std::filesystem::create_directories(root / "Content");
    // Chapter 61 gets maps 1 to 8 and chapter 62 only 1 to 7. An empty object is enough as
    // content, because only the files' existence is asked about. Each stream is a temporary that
    // closes at the end of its statement, so the files are complete before the lookup.
    for (int level = 1; level <= 8; ++level) {
        std::ofstream(root / "MapObject" / "Map" / ("Map61_" + std::to_string(level) + ".json")) << "{}";
        if (level < 8)
            std::ofstream(root / "MapObject" / "Map" / ("Map62_" + std::to_string(level) + ".json")) << "{}";
    }
    // Both rows are complete and have zero thresholds, so the missing map is the only thing that
    // can keep chapter 62 out.
    std::ofstream(root / "Content" / "EighthChapters.json")
        << R"({"chapters": [{"bigLevel": 61, "name": "A", "unlockStars": 0, "unlockMedals": 0},
                           {"bigLevel": 62, "name": "B", "unlockStars": 0, "unlockMedals": 0}]})";
    // SetExtraRoots is given the whole list, so the present roots are copied and extended; passing
    // only the new one would leave the others out.
    std::vector<std::string> roots = Resources::extraRoots();
    roots.push_back(root.string());
    Resources::SetExtraRoots(roots);
    EXPECT_TRUE(ContentTables::ChapterMapsExist(61));
    EXPECT_FALSE(ContentTables::ChapterMapsExist(62));
    const std::vector<ChapterEntry> chapters = ContentTables::LoadChapters("Content/EighthChapters");
    ASSERT_EQ(chapters.size(), 1u);
    EXPECT_EQ(chapters[0].bigLevel, 61);
}

TEST_F(LevelSelectionTest, TablesLeaveOutChaptersWithoutMapsAndCarsWithoutTemplatesAndSurviveDamage) {
    const std::filesystem::path root = dataDir + "/tables";
    std::filesystem::create_directories(root / "Content");
    // Each bad row fails in one way: chapter 9 is complete but has no maps, and chapter 2 has no
    // unlockMedals.
    std::ofstream(root / "Content" / "TestChapters.json")
        << R"({"chapters": [{"bigLevel": 1, "name": "Chapter1", "unlockStars": 0, "unlockMedals": 0},
                           {"bigLevel": 9, "name": "Chapter9", "unlockStars": 90, "unlockMedals": 9},
                           {"bigLevel": 2, "name": "Chapter2", "unlockStars": 5}]})";
    // Car 2 has one bad string among good ones and must survive without it. Car 3 has three bad
    // fields at once, among them 1e10, which is larger than a 32-bit int can hold; it is not
    // listed, yet each of its fields is still reported.
    std::ofstream(root / "Content" / "TestCars.json")
        << R"({"cars": [{"carID": 99, "name": "Car99", "unlockStar": 0},
                       {"carID": 2, "name": "Car2", "parameterStrings": ["a", 3, "b"], "isNeedStar": true, "unlockStar": 4},
                       {"carID": 3, "name": 7, "isNeedStar": "yes", "unlockStar": 1e10}]})";
    // Cut off inside the array, so the file as a whole is not valid JSON.
    std::ofstream(root / "Content" / "Broken.json") << R"({"chapters": [)";
    // Searched after the game's own roots, which keep theirs.
    std::vector<std::string> roots = Resources::extraRoots();
    roots.push_back(root.string());
    Resources::SetExtraRoots(roots);

    const std::vector<ChapterEntry> chapters = ContentTables::LoadChapters("Content/TestChapters");
    ASSERT_EQ(chapters.size(), 1u); // 9 has no maps; 2 lacks a threshold (reported)
    EXPECT_EQ(chapters[0].bigLevel, 1);
    const std::vector<CarEntry> cars = ContentTables::LoadCars("Content/TestCars");
    ASSERT_EQ(cars.size(), 1u); // no template for car 99
    EXPECT_EQ(cars[0].carID, 2);
    EXPECT_TRUE(cars[0].isNeedStar);
    EXPECT_EQ(cars[0].unlockStar, 4);
    // The number between the two strings is dropped and the rest close up, so "b" moves from index
    // 2 to index 1.
    EXPECT_EQ(cars[0].parameterStrings, (std::vector<std::string>{"a", "b"}));
    // A table that cannot be parsed and one that does not exist both give an empty list, so a
    // caller gets no entries rather than a failure.
    EXPECT_TRUE(ContentTables::LoadChapters("Content/Broken").empty());
    EXPECT_TRUE(ContentTables::LoadCars("Content/NoSuchTable").empty());
    // Indexes in the reports count from 0 in the file's own order, rows that were left out
    // included: [2] is the third row, chapter 2.
    EXPECT_TRUE(Debug::HasLineContaining("Content/TestChapters.json: chapters[2].unlockMedals"));
    EXPECT_TRUE(Debug::HasLineContaining("Content/Broken.json"));
    // One line for each thing left out or ignored, naming the field: nothing vanishes in silence.
    for (const char* line :
         {"Content/TestChapters.json: chapters[1].bigLevel: expected a chapter whose eight maps",
          "Content/TestCars.json: cars[0].carID: expected a car with a template RoleCar/RoleCar99",
          "Content/TestCars.json: cars[1].parameterStrings[1]: expected a string-table key, found "
          "number 3",
          "Content/TestCars.json: cars[2].unlockStar: expected a whole number",
          "Content/TestCars.json: cars[2].name: expected a string-table key, found number 7",
          "Content/TestCars.json: cars[2].isNeedStar: expected true or false"})
        EXPECT_TRUE(Debug::HasLineContaining(line)) << line;
}
