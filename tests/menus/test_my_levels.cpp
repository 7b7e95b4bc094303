// Levels of the player's own: the "My levels" grid of the maps in the data folder's Levels/, their
// records and ghosts apart from the shipped levels', and maps brought in by --play or a drop.

#include "tests/menus/MenuFixture.h"

#include "foundation/OwnLevels.h"
#include "foundation/PrefKeys.h"
#include "menus/OwnLevelImporter.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Template.h"
#include "race/CarManager.h"
#include "screens/BattleUICon.h"
#include "screens/GameOverUICon.h"
#include "tools/editor/EditorSession.h"
#include "tools/editor/LevelDocument.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// Reads in binary so that comparisons between files are byte for byte. A file that cannot be
// opened gives an empty string, not an error, so a missing copy shows up as a failed comparison
// with the expected bytes.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Makes the parent folders first, because ofstream does not create them. The stream is a temporary
// that closes at the end of its statement, so the bytes are written out before the next line of a
// test runs. A file already there is replaced.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A short flat road that full throttle finishes (the editor's new-level template).
std::string FlatMap() {
    return LevelDocument::NewLevelText("Flat");
}

// The shipped maps also serve as content that differs from FlatMap(), which the name clash test
// depends on.
std::string ShippedMap(int chapter, int level) {
    return ReadFile(EditorSession::LevelFile(chapter, level));
}

constexpr const char* kBroken = "{\"name\": \"Map\", \"children\": [";

class MyLevelsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        PlayerPrefs::SetInt(PrefKeys::ShowHelp, 1); // a click starts the race
    }
    fs::path Levels() const { return fs::path(OwnLevels::Folder()); }
    std::string SceneName() const {
        Scene* s = SceneManager::GetActiveScene();
        return s ? s->name() : "";
    }
    // Frames until a race scene is up (through the clearing scene).
    bool RunUntilRace() {
        // Gives up after 120 frames and returns false, so callers wrap it in ASSERT_TRUE. A frame
        // runs before each look, so at least one passes even if a race controller is already
        // there.
        for (int i = 0; i < 120; ++i) {
            engine->RunFrames(1);
            // The controller alone is not enough: tests read carManager and battleUI right after
            // this returns, so both have to be set.
            if (gc() && gc()->carManager && gc()->battleUI) {
                engine->RunFrames(2); // its set-up done
                return true;
            }
        }
        return false;
    }
    // Holds the Up arrow until the race stops, for at most 3600 frames, and returns the race time.
    // A failed race or a missing controller gives -1, which callers catch by asking for a time
    // above a few seconds.
    float FullThrottleToTheEnd() {
        Input::PressKey(KeyCode::UpArrow);
        for (int frame = 0; frame < 60 * 60; ++frame) {
            engine->RunFrames(1);
            // isStartGame is false before the start as well as after the end. Looking at it only
            // from frame 61 on keeps the wait before the start from being taken for the finish.
            if (frame > 60 && gc() && !gc()->isStartGame)
                break;
        }
        // Without this the key would still be held in the frames and races that follow.
        Input::ReleaseKey(KeyCode::UpArrow);
        engine->RunFrames(2);
        return gc() && !gc()->isFailed ? gc()->gameTime : -1.0f;
    }
    int Toasts() const {
        int n = 0;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test; true adds 1 and false adds 0.
        for (const std::string& call : os->calls)
            n += call.rfind("Toast ", 0) == 0;
        return n;
    }
};
} // namespace

TEST_F(MyLevelsTest, TheGridListsTheMapsInLevelsWithTheirRecordsAndRefusesABrokenOneWithOneToast) {
    WriteFile(Levels() / "Flat.json", FlatMap());
    WriteFile(Levels() / "Hill.json", ShippedMap(1, 2));
    WriteFile(Levels() / "Broken.json", kBroken);
    WriteFile(Levels() / "notes.txt", "not a map");
    // A folder named like a map: the extension alone must not get it into the grid.
    fs::create_directories(Levels() / "Folder.json");
    PlayerPrefs::SetInt(PrefKeys::ForOwnLevel("Hill").star, 2);
    PlayerPrefs::SetInt(PrefKeys::ForOwnLevel("Hill").medal, 3);
    PlayerPrefs::SetFloat(PrefKeys::ForOwnLevel("Hill").bestTime, 31.54f);
    LoadMenu();
    main()->ShowLevelUI();
    ASSERT_TRUE(Active("LevelUI/BigLevel/MyLevels")) << "always open, after the chapters";
    ASSERT_TRUE(engine->FindModule<UIModule>()->ClickPath("LevelUI/BigLevel/MyLevels"));
    engine->RunFrames(1);
    SmallLevelCon* grid = level()->smallLevelCon.Get();
    ASSERT_TRUE(grid->showsOwnLevels);
    // The order is alphabetical, which fixes the button indexes used below. The broken map is
    // listed too and keeps its place; it is only locked.
    EXPECT_EQ(grid->ownNames, (std::vector<std::string>{"Broken", "Flat", "Hill"}));
    EXPECT_EQ(TextOf(grid->bigLvNumber), "My levels");
    // Three maps with three stars each make 9, the broken one included, and Hill's 2 are the only
    // ones won. Hill's medal value of 3 counts as one medal out of three maps, not as three.
    EXPECT_EQ(TextOf(grid->starNumber), "2/9");
    EXPECT_EQ(TextOf(grid->medalNumber), "1/3");
    SmallLevelItem* broken = grid->levelItems[0].Get();
    SmallLevelItem* flat = grid->levelItems[1].Get();
    SmallLevelItem* hill = grid->levelItems[2].Get();
    EXPECT_FALSE(grid->levelItems[3]->gameObject()->activeSelf()) << "three maps, three buttons";
    EXPECT_FALSE(broken->isUnLock);
    EXPECT_TRUE(flat->isUnLock);
    EXPECT_EQ(TextOf(hill->nameText), "Hill");
    EXPECT_EQ(TextOf(hill->timeText), "31.5s");
    EXPECT_EQ(TextOf(flat->timeText), "--");
    // Two stars light indexes 0 and 1, so index 1 is the last one on and index 2 the first one
    // off.
    EXPECT_TRUE(hill->stars[1]->activeSelf());
    EXPECT_FALSE(hill->stars[2]->activeSelf());

    // The broken one: one toast with the reason, and the grid stays.
    const int before = Toasts();
    broken->OnClickButton();
    engine->RunFrames(2);
    EXPECT_EQ(Toasts(), before + 1);
    EXPECT_NE(os->calls.back().find("Broken cannot be played: bad JSON at line 1"), std::string::npos)
        << os->calls.back();
    EXPECT_EQ(SceneName(), "Main");
    // GameData outlives the scene, so a refused map must not leave its name there for the next
    // race.
    EXPECT_FALSE(GameData::Instance().IsOwnLevel());

    // A good one races, labelled with its name.
    flat->OnClickButton();
    ASSERT_TRUE(RunUntilRace());
    EXPECT_EQ(GameData::Instance().ownLevel, "Flat");
    EXPECT_EQ(SceneName(), "Game1");
    // Back from it, the menu reopens on My levels.
    GameData::Instance().isShowSmallLevelUI = true;
    // Nothing here names My levels: the flag is the same one that reopens a shipped chapter's
    // grid, and ownLevel is still Flat from the race.
    engine->LoadSceneNow(OrnGameConfig::S_Main);
    engine->RunFrames(2);
    EXPECT_TRUE(level()->smallLevelCon->showsOwnLevels);
    EXPECT_TRUE(level()->smallLevelCon->gameObject()->activeInHierarchy());
}

// Plants a record and a ghost for 1-1, races an own level with the chapter and level numbers also
// at 1 and 1, then checks that each side kept its own data.
TEST_F(MyLevelsTest, AnOwnLevelKeepsItsRecordAndGhostApartFromLevelOneOne) {
    WriteFile(Levels() / "Flat.json", FlatMap());
    WriteFile(Levels() / "Hill.json", ShippedMap(1, 2));
    // 1-1's record and ghost as a player left them.
    PlayerPrefs::SetInt(PrefKeys::Star(1, 1), 1);
    PlayerPrefs::SetFloat(PrefKeys::BestTime(1, 1), 50.0f);
    PlayerPrefs::SetInt(PrefKeys::LvComplete(1, 1), 1);
    PlayerPrefs::SetInt(PrefKeys::TotalStarNum, 1);
    PlayerPrefs::SetInt(PrefKeys::TotalCompleteLvNum, 1);
    const fs::path ghost11 = fs::path(dataDir) / "Editor/Replay/Replay_1_1.json";
    // A real recording rather than filler, so that 1-1's ghost could load if this level wrongly
    // looked for it.
    const std::string ghost11Bytes =
        ReadFile(fs::path(Resources::root()) / "StreamingAssets/Replay/Replay_1_1.json");
    WriteFile(ghost11, ghost11Bytes);
    PlayerPrefs::Save();

    GameData& data = GameData::Instance();
    data.ownLevel = "Flat";
    // The numbers are those of 1-1 on purpose: only ownLevel tells this race from the shipped one.
    data.battleBigLv = 1;
    data.battleSmallLv = 1;
    engine->LoadSceneNow(OrnGameConfig::S_Game1);
    engine->RunFrames(2);
    ASSERT_NE(gc(), nullptr);
    EXPECT_FALSE(gc()->carManager->isReplayExists) << "1-1's ghost is not this level's";
    EXPECT_FALSE(gc()->battleUI->gapObj->activeSelf()) << "no ghost, no gap on the HUD";
    const float time = FullThrottleToTheEnd();
    EXPECT_FALSE(gc()->gameOverUI->ghostRow->activeSelf()) << "no ghost, no gap on the results";
    // Also rules out the -1 of a failed race, before the time is compared with the stored one.
    ASSERT_GT(time, 5.0f);
    const PrefKeys::LevelKeys own = PrefKeys::ForOwnLevel("Flat");
    // The default of 1000 is far from any time this run can return, so a key that was never
    // written fails the check.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(own.bestTime, 1000), time);
    EXPECT_EQ(PlayerPrefs::GetInt(own.complete, 0), 1);
    EXPECT_TRUE(PlayerPrefs::HasKey(own.medal));
    // 1-1 as it was, and no total moved: levels of one's own open no chapter and no car.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Star(1, 1), 0), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(PrefKeys::BestTime(1, 1), 0), 50.0f);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalStarNum, 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalCompleteLvNum, 0), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::UnlockLevel(1, 2)));
    SavesOnDisk();
    EXPECT_EQ(ReadFile(ghost11), ghost11Bytes);
    ASSERT_TRUE(fs::exists(OwnLevels::GhostFile("Flat")));
    EXPECT_EQ(gc()->gameOverUI->levelText->text, "Flat");

    // Raced again, its own ghost runs; the next level is the next map of the folder.
    engine->LoadSceneNow(OrnGameConfig::S_Game1);
    engine->RunFrames(2);
    // The ghost found now is the one the race above saved; before that race there was none for
    // this map.
    EXPECT_TRUE(gc()->carManager->isUserReplayExists);
    gc()->gameOverUI->OnClickNextLevel();
    EXPECT_EQ(data.ownLevel, "Hill");
    ASSERT_TRUE(RunUntilRace());
    ASSERT_TRUE(gc()->battleUI);
    EXPECT_EQ(gc()->battleUI->levelText->text, "Hill");
}

TEST_F(MyLevelsTest, AMapBroughtInIsCopiedAndRacedAndANameClashAsks) {
    LoadMenu();
    GameObject* overlay = InstantiatePath("UI/Menu/LevelImport");
    ASSERT_NE(overlay, nullptr);
    // The importer has to live through the loads from the menu into the races, since the test
    // keeps using the same pointer to the end.
    DontDestroyOnLoad(overlay);
    OwnLevelImporter* importer = OwnLevelImporter::Instance();
    ASSERT_NE(importer, nullptr);
    const fs::path outside = fs::path(dataDir) / "downloads";
    WriteFile(outside / "Flat.json", FlatMap());
    // Not a real recording: only the copying is checked, and the race has to start all the same.
    WriteFile(outside / "Flat.ghost", "ghost bytes");
    WriteFile(outside / "other" / "Flat.json", ShippedMap(1, 3));
    WriteFile(outside / "Broken.json", kBroken);

    // A damaged map: one toast, nothing copied, the menu stays.
    EXPECT_EQ(importer->Import((outside / "Broken.json").string()), OwnLevelImporter::Result::Refused);
    EXPECT_EQ(Toasts(), 1);
    // The refusal comes before anything is written, so not even the folder has been made.
    EXPECT_FALSE(fs::exists(Levels()));
    engine->RunFrames(2);
    EXPECT_EQ(SceneName(), "Main");

    // A good one is copied with its ghost and raced.
    EXPECT_EQ(importer->Import((outside / "Flat.json").string()), OwnLevelImporter::Result::Raced);
    EXPECT_EQ(ReadFile(Levels() / "Flat.json"), FlatMap());
    EXPECT_EQ(ReadFile(Levels() / "Flat.ghost"), "ghost bytes");
    ASSERT_TRUE(RunUntilRace());
    EXPECT_EQ(GameData::Instance().ownLevel, "Flat");
    // The same map again: no question.
    EXPECT_EQ(importer->Import((outside / "Flat.json").string()), OwnLevelImporter::Result::Raced);
    // The name is taken, but by a file with the same bytes, so there is nothing to choose between.
    ASSERT_TRUE(RunUntilRace());

    // Another map of that name asks: cancel changes nothing, keep both adds a name, replace replaces.
    const std::string other = (outside / "other" / "Flat.json").string();
    // Asked means the import is waiting: nothing is copied until one of the prompt's buttons is
    // clicked.
    EXPECT_EQ(importer->Import(other), OwnLevelImporter::Result::Asked);
    EXPECT_TRUE(importer->prompt->activeSelf());
    EXPECT_EQ(TextOf(importer->message), "My levels already has a different level called Flat.");
    importer->OnClickCancel();
    EXPECT_FALSE(importer->prompt->activeSelf());
    EXPECT_EQ(ReadFile(Levels() / "Flat.json"), FlatMap());
    // Cancel dropped the waiting import, so the file has to be brought in again to get the
    // question back.
    ASSERT_EQ(importer->Import(other), OwnLevelImporter::Result::Asked);
    importer->OnClickKeepBoth();
    EXPECT_EQ(ReadFile(Levels() / "Flat (2).json"), ShippedMap(1, 3));
    EXPECT_EQ(ReadFile(Levels() / "Flat.json"), FlatMap());
    ASSERT_TRUE(RunUntilRace());
    EXPECT_EQ(GameData::Instance().ownLevel, "Flat (2)");
    // "Flat (2)" already holds these very bytes, yet the question comes again: the comparison is
    // with the map of the same name, Flat.json.
    ASSERT_EQ(importer->Import(other), OwnLevelImporter::Result::Asked);
    importer->OnClickReplace();
    EXPECT_EQ(ReadFile(Levels() / "Flat.json"), ShippedMap(1, 3));
    ASSERT_TRUE(RunUntilRace());

    // Dropped onto the window, the same way.
    WriteFile(outside / "Dropped.json", FlatMap());
    Input::DropFile((outside / "Dropped.json").string());
    // Unlike a direct Import call, a drop needs a frame to be picked up before its copy can be
    // checked.
    engine->RunFrames(1);
    EXPECT_EQ(ReadFile(Levels() / "Dropped.json"), FlatMap());
    ASSERT_TRUE(RunUntilRace());
    EXPECT_EQ(GameData::Instance().ownLevel, "Dropped");
    EXPECT_EQ(Toasts(), 1) << "only the damaged map said anything";
}

TEST_F(MyLevelsTest, OwnLevelNamesFilesAndKeys) {
    // The last two names are not valid UTF-8: the byte ff never occurs in it, and e6 opens a
    // three-byte sequence of which only two bytes are there.
    struct NameCase {
        const char* name;
        bool valid;
    } names[] = {{"Hill", true},       {"My hill (2)", true}, {"Дорога", true},   {"", false},
                 {".hidden", false},   {"a/b", false},        {"a\\b", false},    {"tab\there", false},
                 {"trailing ", false}, {"\xff\xfe", false},   {"\xe6\x97", false}};
    for (const NameCase& c : names)
        EXPECT_EQ(OwnLevels::IsValidName(c.name), c.valid) << c.name;
    EXPECT_FALSE(OwnLevels::IsValidName(std::string(65, 'a')));
    EXPECT_EQ(OwnLevels::NameOf("/x/y/Hill.json"), "Hill");
    // The extension is cut off in capitals too, although the listing below leaves Hill.JSON out.
    EXPECT_EQ(OwnLevels::NameOf("Hill.JSON"), "Hill");
    EXPECT_EQ(OwnLevels::NameOf("/x/.json"), "");
    EXPECT_EQ(OwnLevels::SceneChapter("Map3_5"), 3);
    // The whole name has to fit the pattern: one letter too many and the chapter falls back to 1,
    // as for a name without numbers.
    EXPECT_EQ(OwnLevels::SceneChapter("Map3_5x"), 1);
    EXPECT_EQ(OwnLevels::SceneChapter("Hill"), 1);

    // Listed in a person's order, only NAME.json plain files with a name that can be kept.
    for (const char* f :
         {"Level 10.json", "Level 2.json", "Level 1.json", "Hill.JSON", "notes.txt", ".x.json"})
        WriteFile(Levels() / f, FlatMap());
    fs::create_directories(Levels() / "Sub.json");
    // Runs of digits compare as numbers, so 2 comes before 10; plain text order would put "Level
    // 10" ahead of "Level 2".
    EXPECT_EQ(OwnLevels::Names(), (std::vector<std::string>{"Level 1", "Level 2", "Level 10"}));
    EXPECT_EQ(OwnLevels::After("Level 2"), "Level 10");
    // An empty name marks the end of the list; it does not go round to the first map.
    EXPECT_EQ(OwnLevels::After("Level 10"), "");
    // A number is added only when the name is taken, and counting starts at 2.
    EXPECT_EQ(OwnLevels::FreeName("Level 2"), "Level 2 (2)");
    EXPECT_EQ(OwnLevels::FreeName("Hill"), "Hill");
    EXPECT_TRUE(OwnLevels::IsInFolder(OwnLevels::MapFile("Level 2")));
    EXPECT_FALSE(OwnLevels::IsInFolder(dataDir + "/Level 2.json"));

    std::string text, why;
    EXPECT_FALSE(OwnLevels::ReadMap((Levels() / "Sub.json").string(), text, why));
    EXPECT_EQ(why, "it is not a plain file");
    // One byte over the limit, the smallest size that has to be refused.
    WriteFile(Levels() / "Huge.json", std::string(OwnLevels::kMaxMapBytes + 1, ' '));
    EXPECT_FALSE(OwnLevels::ReadMap((Levels() / "Huge.json").string(), text, why));
    EXPECT_NE(why.find("too large"), std::string::npos);
    EXPECT_FALSE(OwnLevels::ReadMap((Levels() / "Missing.json").string(), text, why));

    // Every key of an own level holds a '/', which no shipped level's key and no name can.
    for (const char* name : {"1_1", "1-1", "star1", "Level 1"}) {
        // The names are chosen to look like pieces of shipped keys and files, where a clash would
        // be likeliest.
        const PrefKeys::LevelKeys k = PrefKeys::ForOwnLevel(name);
        for (const std::string& key : {k.star, k.medal, k.complete, k.bestTime}) {
            EXPECT_NE(key.find('/'), std::string::npos) << key;
            for (int c = 1; c <= 4; ++c)
                for (int l = 1; l <= 8; ++l) {
                    // Each own key is held against 4 chapters of 8 levels with 5 keys each, 160
                    // shipped keys in all.
                    const PrefKeys::LevelKeys shipped = PrefKeys::ForLevel(c, l);
                    for (const std::string& s : {shipped.star, shipped.medal, shipped.complete,
                                                 shipped.bestTime, PrefKeys::UnlockLevel(c, l)})
                        ASSERT_NE(key, s);
                }
        }
        // Ghosts are files rather than keys, so they need their own check: even a level named
        // "1_1" must not get the path of 1-1's ghost.
        EXPECT_NE(OwnLevels::GhostFile(name), CarManager::FilePath() + "Replay_1_1.json");
    }
}
