/*
 * Checks how the game's singletons are built, kept and dropped, which settings a first or later
 * start reads, what the boot step brings up, and how string tables behave when whole or damaged.
 * Most cases run on the fixture's engine, rebuilt for each test, so state left in one engine's
 * singletons does not reach the next test. Cases that need other assets build a local engine, and
 * pure key or scene arithmetic runs without one. Asking for GameData runs the boot step, so a test
 * prepares preferences, screen and log before that call and reads the results after it.
 */
#include "FoundationFixture.h"

#include "foundation/GameData.h"
#include "foundation/LocalizedText.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGlobal.h"
#include "foundation/OrnLocalizedString.h"
#include "foundation/PrefKeys.h"
#include "platform/core/Application.h"
#include "platform/core/ContentError.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/ui/Text.h"
#include "services/OrnAdmob.h"
#include "services/OrnAnalysis.h"
#include "services/OrnGameCenter.h"
#include "services/OrnRecords.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using SingletonTest = FoundationTest;

namespace {
// Used only by the test below, so the count covers no construction from elsewhere.
class SlowSingleton : public OrnSingleton<SlowSingleton> {
public:
    // Atomic because, if the guarantee broke, several constructors would count at once on
    // different threads.
    static inline std::atomic<int> constructed{0};
    SlowSingleton() {
        // Counts on entry, before the sleep, so a second thread that got in during the first
        // construction would show up as 2.
        ++constructed;
        // Keeps construction open for 20 ms, so the other threads are likely to ask while the
        // object is still half built.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};
} // namespace

TEST_F(SingletonTest, PlainSingletonIsBuiltOnceEvenWhenThreadsAskTogether) {
    SlowSingleton::constructed = 0;
    // Sized before the threads start: each thread writes only its own slot and the vector never
    // reallocates, so no lock is needed.
    std::vector<SlowSingleton*> got(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&got, i] { got[i] = &SlowSingleton::Instance(); });
    // Joining ends all writes to the slots before they are compared.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(SlowSingleton::constructed, 1);
    for (SlowSingleton* p : got)
        EXPECT_EQ(p, got[0]);
}

TEST_F(SingletonTest, AComponentSingletonPlacedInTheSceneIsUsed) {
    GameObject* placed = GameObject::Create("PlacedGlobal");
    // Added before the first Instance() call; the lookup then has a component to find and needs no
    // holder.
    auto* global = placed->AddComponent<OrnGlobal>();
    EXPECT_EQ(OrnGlobal::Instance(), global);
    EXPECT_EQ(engine->dontDestroyScene()->objectCount(), 0u) << "no holder object was made";
}

TEST_F(SingletonTest, ACreatedHolderSurvivesSceneLoadsAndIsNamedAfterTheClass) {
    OrnAudioManager* audio = OrnAudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->gameObject()->name(), "OrnAudioManager");
    // Leaves for a race scene and comes back, so the holder has to outlive two scene changes and
    // not just one.
    engine->LoadSceneNow(OrnGameConfig::S_Game1);
    engine->LoadSceneNow(OrnGameConfig::S_Main);
    EXPECT_EQ(OrnAudioManager::Instance(), audio);
}

TEST_F(SingletonTest, InstanceIsNullForGoodOnceItsObjectIsDestroyed) {
    OrnAdmob* ads = OrnAdmob::Instance();
    ASSERT_NE(ads, nullptr);
    // Destroys at once, so the next Instance() call already meets a dead object.
    DestroyImmediate(ads->gameObject());
    EXPECT_EQ(OrnAdmob::Instance(), nullptr);
    // Asked twice on purpose: the first null answer must not lead to a rebuild on the second call.
    EXPECT_EQ(OrnAdmob::Instance(), nullptr);
    EXPECT_EQ(FindObjectOfType<OrnAdmob>(), nullptr) << "no new holder was created";
}

TEST_F(SingletonTest, ANewEngineStartsWithFreshSingletons) {
    // Leaves two kinds of state behind in the old engine: a destroyed component singleton, which
    // would answer null from now on, and a changed field in a plain one.
    OrnAdmob* ads = OrnAdmob::Instance();
    DestroyImmediate(ads->gameObject());
    GameData::Instance().battleSmallLv = 7;
    // The old engine has to go first. Assigning straight away would construct the new engine while
    // the old one was still alive.
    engine.reset();
    engine = std::make_unique<Engine>(Options(GHOSTRIDGE_TEST_FIXTURES "/foundation"));
    EXPECT_NE(OrnAdmob::Instance(), nullptr);
    // 1 is the first-start value, so the 7 written above did not carry over.
    EXPECT_EQ(GameData::Instance().battleSmallLv, 1);
}

using GameDataTest = FoundationTest;

TEST_F(GameDataTest, FirstStartDefaults) {
    GameData& d = GameData::Instance();
    // With nothing stored, car 6 is selected and the switch is on; these are fallbacks, as the key
    // check at the end shows.
    EXPECT_EQ(d.battleCar, 6);
    EXPECT_TRUE(d.isAnti);
    EXPECT_EQ(d.battleBigLv, 1);
    EXPECT_EQ(d.battleSmallLv, 1);
    EXPECT_EQ(d.curBigLevelName, "");
    EXPECT_FALSE(d.isShowBigLevelUI);
    EXPECT_FALSE(d.isShowSmallLevelUI);
    EXPECT_EQ(d.failureForCollision, 0);
    EXPECT_FALSE(d.IsRecommendCar);
    EXPECT_FALSE(PlayerPrefs::HasKey("BattleCarID")) << "reading a default writes nothing";
}

TEST_F(GameDataTest, StoredSettingsAreReadAtBoot) {
    struct Case {
        int enableAnti;
        bool expectOn;
    };
    // Only a stored 1 turns the switch on. 2 and -1 count as off, so the value is not treated as
    // "any non-zero is true".
    for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        PlayerPrefs::SetInt("EnableAnti", c.enableAnti);
        PlayerPrefs::SetInt("BattleCarID", 3);
        engine.reset();
        // The store is in memory only here, so the values are set again after the new engine.
        engine = std::make_unique<Engine>(Options(GHOSTRIDGE_TEST_FIXTURES "/foundation"));
        PlayerPrefs::SetInt("EnableAnti", c.enableAnti);
        PlayerPrefs::SetInt("BattleCarID", 3);
        // GameData is first asked for here on the new engine, after the stored values are back in
        // place; asking earlier would have given it the defaults.
        EXPECT_EQ(GameData::Instance().isAnti, c.expectOn) << "EnableAnti " << c.enableAnti;
        EXPECT_EQ(GameData::Instance().battleCar, 3);
    }
}

TEST_F(GameDataTest, SettersPersistTheCarAndThePostProcessingSwitch) {
    GameData& d = GameData::Instance();
    d.SetBattleCar(9);
    d.SetIsAnti(false);
    EXPECT_EQ(PlayerPrefs::GetInt("BattleCarID", 0), 9);
    // The fallback is -1 because 0 is a real stored value here: with 0 as the fallback, a missing
    // write would look like "off".
    EXPECT_EQ(PlayerPrefs::GetInt("EnableAnti", -1), 0);
    d.SetIsAnti(true);
    EXPECT_EQ(PlayerPrefs::GetInt("EnableAnti", -1), 1);
    d.battleCar = 4; // the plain field persists nothing
    EXPECT_EQ(PlayerPrefs::GetInt("BattleCarID", 0), 9);
}

TEST_F(GameDataTest, BootStepSetsUpTheServicesInOrder) {
    Debug::ClearLines();
    // Frame rate and sleep timeout start at other values, so the 60 and NeverSleep expected below
    // can only come from the boot step.
    Application::SetTargetFrameRate(-1);
    Screen::SetSleepTimeout(SleepTimeout::SystemSetting);
    // Called for its side effect; the returned object is not needed.
    GameData::Instance();
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
    EXPECT_TRUE(OrnGlobal::Instance()->isInit);
    EXPECT_TRUE(OrnAudioManager::Instance()->isInit);
    EXPECT_TRUE(OrnAdmob::Instance()->isInit);
    EXPECT_TRUE(OrnGameCenter::Instance()->isInit);
    EXPECT_TRUE(OrnAnalysis::Instance()->isInit);
    // The list is compared by order as well as by name. OrnRecords has not been asked for by any
    // line above, so finding its holder shows that the boot step itself made it.
    std::vector<std::string> holders;
    for (GameObject* g : engine->dontDestroyScene()->GetRootGameObjects())
        holders.push_back(g->name());
    // The online records come last: off unless the player turned them on.
    EXPECT_EQ(holders, (std::vector<std::string>{"OrnGlobal", "OrnAudioManager", "OrnAdmob", "OrnGameCenter",
                                                 "OrnAnalysis", "OrnRecords"}));
    EXPECT_FALSE(OrnRecords::Instance()->online());
    EXPECT_TRUE(Debug::HasLine("游戏gamedata初始化~~~~~~~~~~~~~~~~~~"));
}

TEST(PrefKeysTest, KeyNamesOfALevel) {
    // Chapter comes first, then level. The two numbers differ so that swapped arguments would
    // show: "star3_12" instead of "star12_3".
    EXPECT_EQ(PrefKeys::Star(12, 3), "star12_3");
    EXPECT_EQ(PrefKeys::Medal(12, 3), "medal12_3");
    EXPECT_EQ(PrefKeys::UnlockLevel(12, 3), "unlockLevel12_3");
    EXPECT_EQ(PrefKeys::LvComplete(12, 3), "lvComplete12_3");
    EXPECT_EQ(PrefKeys::BestTime(12, 3), "12-3bestTime");
    EXPECT_EQ(PrefKeys::BestTime(3, 5), "3-5bestTime");
    EXPECT_EQ(PrefKeys::LevelLabel(2, 8), "2-8");
}

TEST(GameConfigTest, RaceSceneOfEveryChapter) {
    // Chapters cycle through scenes 2 to 5: chapter 8 gives (8 - 1) % 4 + 2 = 5 and chapter 9
    // starts again at 2. Chapters below 1 need their own rule, because C++ remainders keep the
    // sign: for -1 the same formula gives -2 + 2 = 0.
    const std::pair<int, int> table[] = {{1, 2}, {2, 3},  {3, 4}, {4, 5},  {5, 2},  {8, 5},
                                         {9, 2}, {12, 5}, {0, 2}, {-1, 2}, {-2, 2}, {-3, 2}};
    for (const auto& [chapter, scene] : table)
        EXPECT_EQ(OrnGameConfig::RaceSceneOfChapter(chapter), scene) << "chapter " << chapter;
}

TEST(GameConfigTest, ServiceIdentifiersComeFromTheConfigFile) {
    Debug::SetEchoToStderr(false);
    // Reads the game's own assets rather than the fixture's, since the identifiers under test live
    // in the real config file.
    Engine engine(Options(GHOSTRIDGE_SOURCE_ASSETS));
    EXPECT_FALSE(OrnGameConfig::R_Level().empty());
    EXPECT_NE(OrnGameConfig::R_Level(), OrnGameConfig::R_Star());
    EXPECT_NE(OrnGameConfig::ShareText_android().find(
                  " \nIt's a fun racing game. \n Download it and have fun together!"),
              std::string::npos);
    Debug::SetEchoToStderr(true);
}

TEST_F(FoundationTest, AspectRatiosOfCommonScreens) {
    struct Case {
        int w, h;
        bool wide, tall;
    };
    // The ratios are about 2.17, 1.33 and 1.78: wide, tall, and in between, where both answers are
    // false.
    for (const Case c :
         {Case{2340, 1080, true, false}, Case{1024, 768, false, true}, Case{1920, 1080, false, false}}) {
        Screen::SetSize(c.w, c.h);
        // A new component each round, initialised by hand after the size is set, so its ratio
        // comes from this case's screen.
        auto* g = GameObject::Create("probe")->AddComponent<OrnGlobal>();
        g->Initial();
        EXPECT_NEAR(g->screenWH, static_cast<float>(c.w) / static_cast<float>(c.h), 1e-6f);
        EXPECT_EQ(g->isWidthScreen(), c.wide) << c.w << "x" << c.h;
        EXPECT_EQ(g->isHeighScreen(), c.tall) << c.w << "x" << c.h;
    }
}

TEST_F(FoundationTest, LanguageSuffixAndResolutionScale) {
    // Odd sizes, so that half of each is not whole: 540.5 and 1200.5 are expected to lose their
    // fraction.
    Screen::SetSize(1081, 2401);
    OrnGlobal* g = OrnGlobal::Instance();
    g->Initial();
    EXPECT_EQ(g->GetMulLanguageJson("Help"), "Help_en.json");
    g->SetScreenResolutionScale(0.5f);
    EXPECT_EQ(Screen::requestedWidth(), 540);
    EXPECT_EQ(Screen::requestedHeight(), 1200);
    EXPECT_TRUE(Screen::requestedFullScreen());
}

TEST_F(FoundationTest, FileReadsCallBackOnlyWithWholeFiles) {
    // The process id keeps test runs at the same time out of each other's files.
    const std::string dir = ::testing::TempDir() + "/ornglobal-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    { std::ofstream(dir + "/a.txt") << "hello\nworld"; }
    OrnGlobal* g = OrnGlobal::Instance();
    // Each callback adds its own prefix, so the list shows which read answered and in which order.
    std::vector<std::string> got;
    g->GetFileString(dir + "/a.txt", [&](const std::string& t) { got.push_back(t); });
    // A missing file means no callback at all here, so no entry with "!" may ever appear.
    g->GetFileStringForIos(dir + "/missing.txt", [&](const std::string& t) { got.push_back("!" + t); });
    g->StringFromStreaming("file://" + dir + "/a.txt",
                           [&](const std::string& t) { got.push_back("s:" + t); });
    // Unlike the direct reads, a streaming read of a missing file does answer, with an empty text:
    // hence the bare "m:" below.
    g->StringFromStreaming(dir + "/missing.txt", [&](const std::string& t) { got.push_back("m:" + t); });
    EXPECT_EQ(got, (std::vector<std::string>{"hello\nworld"})); // the streaming reads answer a frame later
    engine->RunFrames(2);
    EXPECT_EQ(got, (std::vector<std::string>{"hello\nworld", "s:hello\nworld", "m:"}));
}

TEST(LocalizedStringTest, TablesByLanguageWithEnglishAsDefault) {
    Debug::SetEchoToStderr(false);
    Engine engine(Options(GHOSTRIDGE_SOURCE_ASSETS));
    auto& s = OrnLocalizedString::Instance();
    EXPECT_EQ(s.LocalizedString("Retry", "English"), "Retry");
    EXPECT_EQ(s.LocalizedString("Retry", "Klingon"), "Retry"); // no table: the default language
    // An unknown key gives an empty text, not the key; showing the key is left to the label.
    EXPECT_EQ(s.LocalizedString("NoSuchKey", "English"), "");
}

// A damaged string table is one content error naming the file (and the key, when one value is
// wrong), and every label whose text it cannot give shows its key instead.
TEST(LocalizedStringTest, ADamagedTableIsReportedAndLabelsShowTheirKeys) {
    struct Case {
        const char* folder;
        const char* report; // part of the one line
        // True only where a single value is wrong: the other texts of that table must stay usable.
        bool retryStillReads;
    };
    const Case cases[] = {
        {"notjson",
         "LocalizedString/English.json: (root): expected an object of texts by key, found text that is not "
         "JSON",
         false},
        {"array",
         "LocalizedString/English.json: (root): expected an object of texts by key, found another JSON value",
         false},
        {"number", "LocalizedString/English.json: /Home: expected a text, found number", true},
        {"folder", "LocalizedString/English.json: cannot be read (is a folder, not a file)", false},
    };
    Debug::SetEchoToStderr(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Reports outlive one round of the loop, so they are cleared to make the count below
        // belong to this case alone.
        ContentError::Reset();
        // Local to the round, so each folder gets a new engine and its table is read afresh.
        Engine engine(
            Options((std::string(GHOSTRIDGE_TEST_FIXTURES "/foundation/strings/") + c.folder).c_str()));
        auto& table = OrnLocalizedString::Instance();
        EXPECT_EQ(table.LocalizedString("Retry", "English"), c.retryStillReads ? "Retry" : "");
        int lines = 0;
        for (const std::string& line : ContentError::reported())
            lines += line.find("LocalizedString/English.json") != std::string::npos;
        EXPECT_EQ(lines, 1);
        EXPECT_TRUE(Debug::HasLineContaining(c.report));

        GameObject* go = GameObject::Create("Label");
        auto* label = go->AddComponent<Text>();
        auto* text = go->AddComponent<LocalizedText>();
        // "Home" is the very key with the wrong value in the "number" case, and in the other cases
        // no key can be read, so the label falls back to its key in all four.
        text->key = "Home";
        text->Refresh();
        EXPECT_EQ(label->text, "Home");
    }
}
