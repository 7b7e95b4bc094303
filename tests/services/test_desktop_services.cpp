// The desktop's faces of the services: the local leaderboards and their screen, the analytics
// file, house ads on screen, toasts and sharing. Real files in a temporary data folder.

#include "app/components/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OrnLocalizedString.h"
#include "foundation/PrefKeys.h"
#include "platform/core/Application.h"
#include "platform/core/ContentError.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerName.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/SaveWriter.h"
#include "platform/core/Time.h"
#include "platform/core/Utf8.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/render/Texture2D.h"
#include "platform/services/DesktopAnalytics.h"
#include "platform/services/DesktopGameServices.h"
#include "platform/services/HouseAdSdk.h"
#include "platform/services/NullGameServices.h"
#include "platform/services/OsBridge.h"
#include "platform/services/OsServices.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/DesktopServices.h"
#include "services/HouseAdCatalog.h"
#include "services/HouseAdPacing.h"
#include "services/HouseBannerUI.h"
#include "services/HouseInterstitialUI.h"
#include "services/LeaderboardUICon.h"
#include "services/NameEditor.h"
#include "services/OrnAdmob.h"
#include "services/OrnAnalysis.h"
#include "services/OrnGameCenter.h"
#include "services/PelNative.h"
#include "services/ServicesSettings.h"
#include "services/ShareImage.h"
#include "services/ToastUI.h"
#include "tests/SmallDisk.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
// Saves the game queued before (a new profile at boot) land first, so what is written here stays.
void WriteFile(const fs::path& p, const std::string& text) {
    SaveWriter::Flush(std::chrono::seconds(10));
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
std::vector<fs::path> Aside(const fs::path& folder, const std::string& stem) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(stem + ".damaged-", 0) == 0)
            out.push_back(e.path());
    return out;
}

class DesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        RegisterAllComponents();
        // The process id keeps runs of the suite side by side (other checkouts) off each other's files.
        dir = fs::path(::testing::TempDir()) /
              ("desktop-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        engine.reset();
        Debug::SetEchoToStderr(true);
    }
    // A fresh process on the data folder, with the desktop backends and their overlays.
    void Boot(bool noAds = false) {
        engine.reset();
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
        o.dataPath = dir.string();
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        engine->AddModule(std::make_unique<InputModule>());
        clipboard = &RecordingOsServices::InstallNew();
        DesktopServices::InstallBackends(noAds);
        DesktopServices::AttachUI();
        GameData::Instance();
        engine->RunFrames(2);
        for (const std::string& e : ContentError::reported())
            ADD_FAILURE() << e; // the overlays' templates load cleanly
    }
    template <class T> T* Find() const { return FindObjectOfType<T>(); }
    // Races started, as the race controller reports them; the house network's cap counts them.
    void StartRaces(int n) {
        for (int i = 0; i < n; ++i)
            OrnEvents::Instance().PostEvent(OrnGameConfig::N_StartGame);
    }
    // Past the cap's first two races, with a card loaded.
    void LoadACard() {
        StartRaces(2);
        OrnAdmob::Instance()->IsInterstitialLoaded();
        engine->RunFrames(1);
        ASSERT_TRUE(OrnAdmob::Instance()->IsInterstitialLoaded());
    }
    void Key(KeyCode k) {
        Input::PressKey(k);
        engine->RunFrames(1);
        Input::ReleaseKey(k);
        engine->RunFrames(1);
    }

    fs::path dir;
    std::unique_ptr<Engine> engine;
    // Not owned here. It points to the recorder installed by the latest Boot and is null in tests
    // that never boot.
    RecordingOsServices* clipboard = nullptr;
};
} // namespace

// ---------------------------------------------------------------- leaderboards

TEST_F(DesktopServicesTest, SignInMakesOneProfileFromTheDesktopUserAndKeepsTheBestScores) {
    Boot();
    OrnGameCenter* gc = OrnGameCenter::Instance();
    ASSERT_TRUE(gc->isLogin);
    // Held by value, because the Boot below replaces the service it was read from.
    const GameServicesUser first = GameServices::Current().localUser();
    EXPECT_EQ(first.userName, DesktopGameServices::DesktopUserName());
    EXPECT_EQ(gc->userInfo, "Username: " + first.userName + "\nUser ID: " + first.id + "\nIsUnderage: False");

    // Rising, falling and repeated scores: 5 is kept, 3 is not, 8 replaces 5, and the second 8 and
    // the 2 change nothing. One entry of 8 must remain.
    for (int64_t s : {5, 3, 8, 8, 2})
        gc->ReportScore(OrnGameConfig::R_Star(), s);
    gc->ReportScore(OrnGameConfig::R_Level(), 1);

    Boot(); // a new process keeps the profile and the scores
    const GameServicesUser again = GameServices::Current().localUser();
    EXPECT_EQ(again.id, first.id);
    const LeaderboardStore& store = DesktopGameServices::Installed()->store();
    ASSERT_EQ(store.Ranked(OrnGameConfig::R_Star()).size(), 1u);
    EXPECT_EQ(store.Ranked(OrnGameConfig::R_Star())[0].score, 8);
    EXPECT_EQ(store.Ranked(OrnGameConfig::R_Level())[0].score, 1);
    // Nothing was reported to this board, and asking for it gives an empty list, not an error.
    EXPECT_TRUE(store.Ranked(OrnGameConfig::R_Medal()).empty());
}

TEST_F(DesktopServicesTest, ADamagedLeaderboardFileIsMovedAsideAndTheBoardsStartEmpty) {
    const std::string good =
        R"({"version":1,"player":{"id":"p","name":"Ann"},"boards":{"b":[{"id":"p","name":"Ann","score":4,"date":"d"}]}})";
    // Broken syntax is only part of it. Several cases are valid JSON with the wrong content:
    // another version, a score written as text, an object or a top-level list in the wrong place.
    // The last one is the good file cut in half, as an interrupted write might leave it.
    const std::vector<std::string> damaged = {
        "",
        "{not json",
        R"({"version":2,"boards":{}})",
        R"({"version":1,"boards":{"b":[{"id":"p","name":"Ann","score":"4","date":"d"}]}})",
        R"({"version":1,"boards":{"b":{}}})",
        R"({"version":1,"player":{"id":"","name":"x"},"boards":{}})",
        R"([1,2,3])",
        good.substr(0, good.size() / 2),
    };
    const fs::path file = dir / DesktopGameServices::kFileName;
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        // Clears the copy the previous case moved aside, so that exactly one is found below.
        fs::remove_all(dir);
        WriteFile(file, text);
        LeaderboardStore store;
        EXPECT_FALSE(store.Load(file.string()));
        EXPECT_FALSE(fs::exists(file));
        const auto aside = Aside(dir, DesktopGameServices::kFileName);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), text) << "kept as it was";
        EXPECT_FALSE(store.player().has_value());
        // A failed Load must leave a usable store that still remembers its path: Save takes no
        // argument, yet the file has to appear under the original name and load again.
        store.Submit("b", "p", "Ann", 1, "d");
        EXPECT_TRUE(store.Save());
        LeaderboardStore reread;
        EXPECT_TRUE(reread.Load(file.string()));
        EXPECT_EQ(reread.Ranked("b").size(), 1u);
    }
    // The counterpart to the damaged cases: the same text uncut loads, and nothing is moved aside.
    fs::remove_all(dir);
    WriteFile(file, good);
    LeaderboardStore store;
    EXPECT_TRUE(store.Load(file.string()));
    EXPECT_EQ(store.player()->name, "Ann");
    EXPECT_TRUE(Aside(dir, DesktopGameServices::kFileName).empty());
}

TEST_F(DesktopServicesTest, RanksAreBestFirstAndARenameReachesEveryBoard) {
    WriteFile(dir / DesktopGameServices::kFileName,
              R"({"version":1,"player":{"id":"me","name":"Me"},"boards":{
        "s":[{"id":"a","name":"Ann","score":9,"date":"2026-01-02"},{"id":"me","name":"Me","score":5,"date":"2026-01-01"},
             {"id":"b","name":"Bob","score":5,"date":"2026-01-03"},{"id":"a","name":"Ann","score":3,"date":"2026-01-04"}]}})");
    LeaderboardStore store;
    ASSERT_TRUE(store.Load((dir / DesktopGameServices::kFileName).string()));
    // Four entries give three ranks: Ann's 9 hides her 3, and the two scores of 5 are ordered by
    // date, 2026-01-01 before 2026-01-03.
    const auto ranked = store.Ranked("s");
    ASSERT_EQ(ranked.size(), 3u) << "one entry per player, the best";
    EXPECT_EQ(ranked[0].playerId, "a");
    EXPECT_EQ(ranked[1].playerId, "me") << "a tie goes to the earlier score";
    EXPECT_EQ(store.RankOf("s", "me"), 2);
    // Ranks count from 1, so 0 is free to mean that the player has no entry on the board.
    EXPECT_EQ(store.RankOf("s", "nobody"), 0);
    EXPECT_FALSE(store.Submit("s", "me", "Me", 4, "later")) << "a lower score is not kept";
    // 10 beats both the player's own 5 and Ann's 9, which moves the player from rank 2 to rank 1.
    EXPECT_TRUE(store.Submit("s", "me", "Me", 10, "later"));
    EXPECT_EQ(store.RankOf("s", "me"), 1);
    // The return value is the name as kept, trimmed here. Entries already on a board take it too,
    // without a new score being submitted.
    EXPECT_EQ(store.RenamePlayer("  New Name  "), "New Name");
    EXPECT_EQ(store.Ranked("s")[0].name, "New Name");
}

// One rule for a name from anywhere: typed, the desktop's $USER, the leaderboard file (the
// profile and every entry), a rename. Each source either keeps what the rule keeps or, left
// with nothing, falls back ("Player", or the name it had).
TEST_F(DesktopServicesTest, NamesFromEverySourceAreCleanedTheSameWay) {
    const std::string e20 = [] {
        std::string s;
        for (int i = 0; i < 20; ++i)
            s += "\xc3\xab"; // ë
        return s;
    }();
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Ann", "Ann"},
        {"  spaced  ", "spaced"},
        {"tab\there\nnew", "tabherenew"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
        {e20, e20},                                                     // 20 characters, 40 bytes
        {e20 + "\xc3\xab", e20},                                        // the 21st goes whole
        {"abcdefghijklmnopqrs\xc3\xab", "abcdefghijklmnopqrs\xc3\xab"}, // a last two-byte letter stays
        {"Zo\xc3\xab", "Zo\xc3\xab"},
        {"bad\xc3", "bad"}, // a cut sequence
        {"\xff\xfe", ""},
        {std::string("a\x1b[31mb\x07"
                     "c\0d",
                     11),
         "a[31mbcd"}, // ESC, BEL, NUL
        {"a\xc2\x9b"
         "31mb\xc2\x85",
         "a31mb"},                                    // C1 controls (CSI, NEL)
        {"\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf", ""}, // overlong '/'
        {"x\xed\xa0\x80y", "xy"},                     // a surrogate
        {"abc\xe2\x80\xae"
         "fed\xe2\x81\xa6z\xe2\x80\x8f",
         "abcfedz"},                      // bidi override, isolate, RLM
        {"one\xe2\x80\xa8two", "onetwo"}, // line separator
        {"\xc2\xa0\xe3\x80\x80"
         "Ann\xc2\xa0Lee\xc2\xa0",
         "Ann Lee"}, // other spaces are spaces
        {"\xef\xbb\xbf"
         "bom\xef\xbf\xbe",
         "bom"},                                                     // BOM, noncharacter
        {"<color=#00000000>hidden</color>", "<color=#00000000>hid"}, // markup is text
        {"   ", ""},
    };
    Boot();
    const std::string before = ServicesSettings::PlayerName();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.in));
        EXPECT_EQ(PlayerName::Clean(c.in), c.out);
        EXPECT_TRUE(PlayerName::IsClean(c.out));
        const std::string orPlayer = c.out.empty() ? "Player" : c.out;

        // typed into the name field (whole, in one frame) and kept
        NameEditor edit;
        edit.Begin(before);
        Input::TypeText(c.in);
        engine->RunFrames(1);
        edit.Apply(false);
        edit.End();
        EXPECT_LE(Utf8::Length(edit.draft()), 20u);
        EXPECT_EQ(ServicesSettings::SetPlayerName(edit.draft()), c.out.empty() ? before : c.out);
        ServicesSettings::SetPlayerName(before);

        // the desktop user's name (an environment variable ends at its first NUL)
        if (c.in.find('\0') == std::string::npos) {
            const char* old = std::getenv("USER");
            const std::string saved = old ? old : "";
            ::setenv("USER", c.in.c_str(), 1);
            EXPECT_EQ(DesktopGameServices::DesktopUserName(), orPlayer);
            if (old)
                ::setenv("USER", saved.c_str(), 1);
            else
                ::unsetenv("USER");
        }

        // the leaderboard file: JSON holds only valid UTF-8
        nlohmann::json name = c.in;
        std::string text;
        try {
            text = nlohmann::json{{"version", 1},
                                  {"player", {{"id", "me"}, {"name", name}}},
                                  {"boards",
                                   {{"b", {{{"id", "x"}, {"name", name}, {"score", 1}, {"date", "d"}}}}}}}
                       .dump();
        } catch (const nlohmann::json::exception&) {
            continue;
        }
        WriteFile(dir / "names.json", text);
        LeaderboardStore store;
        ASSERT_TRUE(store.Load((dir / "names.json").string()));
        EXPECT_EQ(store.player()->name, orPlayer);
        EXPECT_EQ(store.Ranked("b")[0].name, orPlayer);
        store.Submit("b", "y", c.in, 2, "e");
        EXPECT_EQ(store.Ranked("b")[0].name, orPlayer) << "a submitted name is cleaned too";
    }
}

TEST_F(DesktopServicesTest, TheLeaderboardScreenShowsThreeBoardsWithThePlayerHighlighted) {
    Boot(); // the board ids come from the game's configuration
    WriteFile(
        dir / DesktopGameServices::kFileName,
        R"({"version":1,"player":{"id":"me","name":"Me"},"boards":{")" + OrnGameConfig::R_Star() +
            R"(":[{"id":"a","name":"Ann","score":30,"date":"1"},{"id":"me","name":"Me","score":12,"date":"2"}]}})");
    // The hand-written file is read only when the backends are installed, hence the second Boot.
    Boot();
    LeaderboardUICon* screen = Find<LeaderboardUICon>();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isOpen());
    // Reported as the player from the file, so the first tab holds one row. Rows without an entry
    // are switched off rather than left blank.
    OrnGameCenter::Instance()->ReportScore(OrnGameConfig::R_Level(), 3);
    OrnGameCenter::Instance()->ShowLeaderboardUI();
    engine->RunFrames(1);
    ASSERT_TRUE(screen->isOpen());
    EXPECT_EQ(screen->tab(), 0);
    EXPECT_EQ(screen->rowNames[0]->text, "Me");
    EXPECT_FALSE(screen->rows[1]->gameObject()->activeSelf());

    // The second tab is the board written above: Ann's 30 comes first and the player's 12 second,
    // so row index 1 takes the highlight colour and the line reads rank 2.
    screen->OnClickTab(1);
    EXPECT_EQ(screen->rowNames[0]->text, "Ann");
    EXPECT_EQ(screen->rowScores[1]->text, "12");
    EXPECT_EQ(screen->rows[1]->color, screen->playerRowColor);
    EXPECT_EQ(screen->rows[0]->color, screen->rowColor);
    EXPECT_EQ(screen->playerLine->text, "Your rank: 2   Score: 12");
    EXPECT_EQ(screen->tabs[1]->color, screen->tabSelectedColor);

    screen->OnClickTab(2);
    EXPECT_EQ(screen->playerLine->text, "No score of yours on this board yet.");
    // Right from the last of the three tabs wraps round to the first.
    Key(KeyCode::RightArrow);
    EXPECT_EQ(screen->tab(), 0);
    Key(KeyCode::Escape);
    EXPECT_FALSE(screen->isOpen());
}

// The field takes the window's text (so "ë" from a compose key or a layout arrives whole), starts
// with the old name selected, counts characters and never splits one.
TEST_F(DesktopServicesTest, TheNameIsTypedAsTextCountedInCharactersAndKept) {
    Boot();
    LeaderboardUICon* screen = Find<LeaderboardUICon>();
    OrnGameCenter::Instance()->ReportScore(OrnGameConfig::R_Star(), 2);
    OrnGameCenter::Instance()->ShowLeaderboardUI();
    engine->RunFrames(1);
    const std::string old = ServicesSettings::PlayerName();
    Key(KeyCode::Return); // the keyboard reaches the name field too
    ASSERT_TRUE(screen->editing());
    EXPECT_TRUE(Input::textInputActive()) << "the window delivers text while the field edits";
    EXPECT_EQ(screen->nameText->text, old) << "the old name, selected";
    EXPECT_EQ(screen->nameText->color, screen->tabSelectedColor);
    Key(KeyCode::K);
    EXPECT_EQ(screen->nameDraft(), old) << "a letter key is not text: the keyboard's text input is";
    auto type = [&](const std::string& text) {
        Input::TypeText(text);
        engine->RunFrames(1);
    };
    type("Zo\xc3\xab");
    EXPECT_EQ(screen->nameText->text, "Zo\xc3\xab_") << "typing replaced the selected name";
    Input::SetComposition("\xc3\xa9"); // an input method still composing
    engine->RunFrames(1);
    EXPECT_EQ(screen->nameText->text, "Zo\xc3\xab\xc3\xa9_");
    Input::SetComposition("");
    Key(KeyCode::Return);
    EXPECT_FALSE(screen->editing());
    EXPECT_FALSE(Input::textInputActive());
    EXPECT_TRUE(screen->isOpen()) << "Enter keeps the name, not closes the screen";
    EXPECT_EQ(screen->nameText->text, "Zo\xc3\xab");
    EXPECT_EQ(ServicesSettings::PlayerName(), "Zo\xc3\xab");

    // twenty two-byte letters fit whole; the twenty-first is not typed
    std::string e20;
    for (int i = 0; i < 20; ++i)
        e20 += "\xc3\xa9";
    Key(KeyCode::Return);
    Key(KeyCode::Backspace); // the first Backspace clears the selected name
    EXPECT_EQ(screen->nameDraft(), "");
    type(e20 + "\xc3\xa9x");
    EXPECT_EQ(screen->nameDraft(), e20);
    Input::PressKey(KeyCode::Backspace); // held: the keyboard repeats it
    Input::RepeatKey(KeyCode::Backspace);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::Backspace);
    engine->RunFrames(1);
    EXPECT_EQ(screen->nameDraft(), e20.substr(0, 36)) << "one whole character a press";
    type("\xc3\xa9\xc3\xa9");
    EXPECT_EQ(screen->nameDraft(), e20);
    Key(KeyCode::Return);
    EXPECT_EQ(ServicesSettings::PlayerName(), e20);
    Key(KeyCode::Return); // open and keep at once: nothing is cut
    Key(KeyCode::Return);
    EXPECT_EQ(ServicesSettings::PlayerName(), e20);
    Key(KeyCode::Return);
    type("x");
    Key(KeyCode::Escape); // Escape drops the edit
    EXPECT_FALSE(screen->editing());
    EXPECT_EQ(screen->nameText->text, e20);
    Boot();
    EXPECT_EQ(ServicesSettings::PlayerName(), e20);
    EXPECT_EQ(DesktopGameServices::Installed()->store().Ranked(OrnGameConfig::R_Star())[0].name, e20);
}

TEST_F(DesktopServicesTest, LabelsShowNamesFromTheFileAsTextNotMarkup) {
    Boot();
    WriteFile(dir / DesktopGameServices::kFileName,
              R"({"version":1,"player":{"id":"me","name":"<quad size=2000/>"},"boards":{")" +
                  OrnGameConfig::R_Star() +
                  R"(":[{"id":"a","name":"<color=#00000000>Ann","score":30,"date":"1"}]}})");
    Boot();
    OrnGameCenter::Instance()->ShowLeaderboardUI();
    engine->RunFrames(1);
    LeaderboardUICon* screen = Find<LeaderboardUICon>();
    screen->OnClickTab(1);
    EXPECT_EQ(screen->rowNames[0]->text, "<color=#00000000>Ann");
    EXPECT_FALSE(screen->rowNames[0]->richText);
    EXPECT_FALSE(screen->nameText->richText);
}

// A pad has no letters: A opens the field, the D-pad (read as the arrows) picks letters, A saves
// (its brake key typing nothing), B closes.
TEST_F(DesktopServicesTest, APadWritesTheNameAndClosesTheScreen) {
    Boot();
    LeaderboardUICon* screen = Find<LeaderboardUICon>();
    OrnGameCenter::Instance()->ShowLeaderboardUI();
    engine->RunFrames(1);
    Key(KeyCode::JoystickButton0);
    ASSERT_TRUE(screen->editing());
    // On this screen Left deletes the last character, so a pad can empty the field without a
    // Backspace key.
    for (int i = 0; i < 30; ++i)
        Key(KeyCode::LeftArrow);
    EXPECT_EQ(screen->nameDraft(), "");
    Key(KeyCode::DownArrow); // from nothing, Down starts at the list's end
    EXPECT_EQ(screen->nameDraft(), " ");
    // The first Up goes from the space to A and the second to B. Right then adds a new letter that
    // starts at A; four steps up reach E and one step down gives D, hence "BD".
    Key(KeyCode::UpArrow); // and wraps to its start
    Key(KeyCode::UpArrow);
    Key(KeyCode::RightArrow);
    for (int i = 0; i < 4; ++i)
        Key(KeyCode::UpArrow);
    Key(KeyCode::DownArrow);
    EXPECT_EQ(screen->nameText->text, "BD_");
    // X is also a letter on the keyboard, so a save that read it as typing would keep an extra x
    // in the name.
    Input::PressKey(KeyCode::X); // the pad's A arrives as the brake key and as button 0
    Key(KeyCode::JoystickButton0);
    Input::ReleaseKey(KeyCode::X);
    EXPECT_FALSE(screen->editing());
    EXPECT_EQ(ServicesSettings::PlayerName(), "BD");
    Key(KeyCode::JoystickButton1);
    EXPECT_FALSE(screen->isOpen());
}

TEST_F(DesktopServicesTest, SignedOutTheRankingButtonShowsTheTipAsALongToast) {
    Boot();
    // Boot has already signed in through the desktop service, so both the service and the login
    // flag have to be changed by hand to reach the signed-out state.
    GameServices::Install(std::make_unique<NullGameServices>());
    OrnGameCenter* gc = OrnGameCenter::Instance();
    gc->isLogin = false;
    gc->ShowLeaderboardUI();
    ToastUI* toast = Find<ToastUI>();
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->panel->activeSelf());
    EXPECT_EQ(toast->label->text, "You has not logged in yet. Please go to settings to login.");
    EXPECT_FALSE(Find<LeaderboardUICon>()->isOpen());
}

// ---------------------------------------------------------------- toasts and sharing

TEST_F(DesktopServicesTest, ToastsLastTheirTwoLengthsInRealTime) {
    Boot();
    ToastUI* toast = Find<ToastUI>();
    struct Case {
        ToastLength length;
        float seconds;
    } cases[] = {{ToastLength::Short, 2.0f}, {ToastLength::Long, 3.5f}};
    for (const Case& c : cases) {
        OsBridge::Current().Toast("hello", c.length);
        // Checks a tenth of a second on either side of the end: a short toast is still up at 1.9 s
        // and gone at 2.1 s, a long one is up at 3.4 s and gone at 3.6 s.
        engine->RunSeconds(c.seconds - 0.1);
        EXPECT_TRUE(toast->panel->activeSelf()) << c.seconds;
        engine->RunSeconds(0.2);
        EXPECT_FALSE(toast->panel->activeSelf()) << c.seconds;
    }
    // With the scale at zero game time does not advance, so a toast counting scaled time would
    // never go away.
    Time::SetTimeScale(0); // a paused race
    OsBridge::Current().Toast("paused", ToastLength::Short);
    engine->RunSeconds(2.2);
    EXPECT_FALSE(toast->panel->activeSelf());
    // Puts the clock back, so that a stopped one is not left behind for whatever runs next.
    Time::SetTimeScale(1);
}

// A share says what really happened: the clipboard only when there is a real one, and the file
// in Shares/ that keeps the text after the game has quit (beside the picture when there is one).
TEST_F(DesktopServicesTest, SharingSaysWhereTheTextWentAndKeepsItInShares) {
    Boot();
    ToastUI* toast = Find<ToastUI>();
    const auto files = [&](const std::string& ext) {
        std::vector<fs::path> out;
        if (fs::is_directory(dir / "Shares"))
            for (const auto& e : fs::directory_iterator(dir / "Shares"))
                if (e.path().extension() == ext)
                    out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::string text = OrnGameConfig::ShareText_android();

    PelNative::Instance()->NativeShare(text);
    EXPECT_EQ(clipboard->clipboard, text);
    ASSERT_EQ(files(".txt").size(), 1u);
    EXPECT_EQ(ReadFile(files(".txt")[0]), text + "\n");
    EXPECT_EQ(toast->label->text, "The text is on the clipboard while the game runs, and saved in Shares/" +
                                      files(".txt")[0].filename().string() + ".");

    clipboard->clipboardWorks = false; // offscreen, or no display: SDL's own clipboard is no clipboard
    clipboard->clipboard.clear();
    PelNative::Instance()->NativeShare("second");
    ASSERT_EQ(files(".txt").size(), 2u) << "a second share never replaces the first";
    EXPECT_EQ(
        toast->label->text.rfind("There is no clipboard here: the text is saved in Shares/ShareText-", 0), 0u)
        << toast->label->text;
    EXPECT_TRUE(clipboard->clipboard.empty());

    auto texture = std::make_shared<Texture2D>(4, 3);
    texture->SetPixel(1, 1, Color::red);
    ShareImage picture{texture, std::string("../../evil name")};
    clipboard->clipboardWorks = true;
    PelNative::Instance()->NativeShare("with picture", &picture);
    EXPECT_EQ(clipboard->clipboard, "with picture");
    const std::vector<fs::path> pngs = files(".png");
    ASSERT_EQ(pngs.size(), 1u);
    EXPECT_EQ(pngs[0].filename().string().rfind("evilname-", 0), 0u) << "a title cannot leave the folder";
    const std::vector<unsigned char> png = texture->EncodeToPNG();
    EXPECT_EQ(ReadFile(pngs[0]), std::string(png.begin(), png.end()));
    fs::path beside = pngs[0];
    EXPECT_EQ(ReadFile(beside.replace_extension(".txt")), "with picture\n") << "the text beside the picture";
    EXPECT_EQ(toast->label->text, "Saved Shares/" + pngs[0].filename().string() +
                                      " and its text beside it; the text is on the clipboard too.");

    fs::remove_all(dir / "Shares");
    WriteFile(dir / "Shares", "a file where the folder should be");
    clipboard->clipboardWorks = false;
    PelNative::Instance()->NativeShare("nowhere");
    EXPECT_EQ(toast->label->text, "Could not share: there is no clipboard and the text could not be saved.");
    PelNative::Instance()->NativeShare("nowhere", &picture);
    EXPECT_EQ(toast->label->text, "Could not save the picture (see the log).");
}

// Rate us and the store link answer every press: the browser opening, or a toast that none
// could be started, at once (no opener) or a moment later (the opener found no browser).
TEST_F(DesktopServicesTest, TheStorePageOpensInTheBrowserOrAToastSaysItCouldNot) {
    Boot();
    ToastUI* toast = Find<ToastUI>();
    std::vector<std::string> opened;
    bool opens = true;
    Application::SetUrlOpenerForTests([&](const std::string& url) {
        opened.push_back(url);
        return opens;
    });
    PelNative::Instance()->AppEvalution(OrnGameConfig::android_AppID());
    EXPECT_EQ(toast->label->text, "Opening the store page in your browser.");
    PelNative::Instance()->OpenStore(OrnGameConfig::android_AppID());
    EXPECT_FALSE(PelNative::Instance()->IsAppInstalled(OrnGameConfig::android_AppID()));
    const std::string page = PelNative::StoreWebPage(OrnGameConfig::android_AppID());
    EXPECT_EQ(opened, (std::vector<std::string>{page, page}));
    opens = false;
    PelNative::Instance()->AppEvalution(OrnGameConfig::android_AppID());
    EXPECT_EQ(toast->label->text, "No browser could be started to open the store page.");
    Application::SetUrlOpenerForTests(nullptr);

    // The real launcher, with stand-ins for xdg-open on PATH.
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "/usr/bin:/bin";
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    ::setenv("PATH", bin.c_str(), 1); // no xdg-open at all
    PelNative::Instance()->AppEvalution(OrnGameConfig::android_AppID());
    EXPECT_EQ(toast->label->text, "No browser could be started to open the store page.");

    WriteFile(bin / "xdg-open", "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    ::setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    PelNative::Instance()->AppEvalution(OrnGameConfig::android_AppID());
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(toast->label->text, "Opening the store page in your browser.") << "it started";
    // Bounded, real time: the opener is a real process.
    for (int i = 0; i < 500 && toast->label->text.find("No browser") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine->RunFrames(1);
    }
    EXPECT_EQ(toast->label->text, "No browser could be started to open the store page.");
    EXPECT_TRUE(Debug::HasLineContaining("xdg-open could not open " + page + " (exit 3)"));
}

// ---------------------------------------------------------------- analytics

TEST_F(DesktopServicesTest, AnalyticsAreJsonLinesInTheDataFolderAndCanBeSwitchedOff) {
    Boot();
    OrnAnalysis::Instance()->EventLevelComplete(1, 3, 2, 0);
    // Read while the engine is still running, so an event has to reach the file when it is logged,
    // not at shutdown.
    const std::string lines = ReadFile(dir / DesktopAnalytics::kFileName);
    EXPECT_NE(lines.find(R"("name":"app_open","params":{})"), std::string::npos) << lines;
    EXPECT_NE(
        lines.find(R"("name":"Level_Complete","params":{"BigLevel":1,"SmallLevel":3,"Star":2,"Medal":0}})"),
        std::string::npos)
        << lines;
    // Each line starts with its time, and the check stops after the first two digits of the year
    // so that it does not depend on the day of the run.
    EXPECT_EQ(lines.rfind(R"({"time":"20)", 0), 0u);

    ServicesSettings::SetAnalyticsEnabled(false);
    OrnAnalysis::Instance()->EventCustom("Click_Share_Setting");
    // Compares the whole file, so any write after the switch-off shows, not only the event just
    // sent.
    EXPECT_EQ(ReadFile(dir / DesktopAnalytics::kFileName), lines);
    Boot(); // the switch is kept: not even the app-open event is written
    EXPECT_EQ(ReadFile(dir / DesktopAnalytics::kFileName), lines);
    ServicesSettings::SetAnalyticsEnabled(true);
    OrnAnalysis::Instance()->EventCustom("Click_Share_Setting");
    EXPECT_NE(ReadFile(dir / DesktopAnalytics::kFileName).find("Click_Share_Setting"), std::string::npos);
}

TEST_F(DesktopServicesTest, TheAnalyticsFileRotatesAtOneMegabyte) {
    // The writer needs only a folder, so this test runs without an engine.
    DesktopAnalytics a(dir.string());
    const fs::path file = dir / DesktopAnalytics::kFileName, old = dir / DesktopAnalytics::kRotatedName;
    // Makes each line a little over 1000 bytes, so the limit is reached after about a thousand
    // events. The cap of 2000 below ends the loop if the file never turns.
    const std::string pad(1000, 'x');
    int written = 0;
    while (!fs::exists(old)) {
        a.LogEvent(pad, {{"n", written++}});
        // file_size throws on a missing file, so the current file must exist even right after a
        // turn.
        ASSERT_LE(fs::file_size(file), DesktopAnalytics::kRotateBytes);
        ASSERT_LT(written, 2000);
    }
    const auto count = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
    EXPECT_EQ(count(ReadFile(old)) + count(ReadFile(file)), written) << "no event lost in the turn";
    // The turn comes only when the next line would not fit, so the old file ends less than about
    // one line short of the limit.
    EXPECT_GT(fs::file_size(old), DesktopAnalytics::kRotateBytes - 1100);
    const std::string firstOld = ReadFile(old);
    // Goes on until a second turn replaces the old file. The event numbered 0 was in the first one
    // and must be gone with it.
    while (ReadFile(old) == firstOld)
        a.LogEvent(pad, {{"n", written++}});
    EXPECT_EQ(ReadFile(old).find(R"("n":0})"), std::string::npos) << "one old file only, the newer one";
}

// Every line of the file is a whole event, whatever the disk does: a full disk (or the file-size
// limit) cuts a line back to where it began, the next event lands on a line of its own, and the
// failure is one log line.
TEST_F(DesktopServicesTest, OnAFullDiskAnAnalyticsLineGoesInWholeOrNotAtAll) {
    const int code = SmallDisk::RunOnSmallDisk(dir.string(), 64 * 1024, [this]() -> int {
        Debug::ClearLines();
        DesktopAnalytics a(dir.string());
        const std::string pad(700, 'x');
        for (int n = 0; n < 20; ++n)
            a.LogEvent(pad, {{"n", n}});
        SmallDisk::Fill();
        for (int n = 20; n < 40; ++n)
            a.LogEvent(pad, {{"n", n}});
        SmallDisk::Free();
        a.LogEvent("after", {{"n", 40}});
        std::istringstream lines(ReadFile(dir / DesktopAnalytics::kFileName));
        int count = 0;
        bool sawAfter = false;
        for (std::string line; std::getline(lines, line); ++count) {
            const auto doc = nlohmann::json::parse(line, nullptr, false);
            if (doc.is_discarded())
                return 1; // a torn line
            sawAfter = sawAfter || doc["name"] == "after";
        }
        if (!sawAfter || count < 21)
            return 2;
        int failures = 0;
        for (const std::string& line : Debug::Lines())
            failures += line.find("analytics: cannot write") != std::string::npos ? 1 : 0;
        return failures == 1 ? 0 : 3;
    });
    EXPECT_EQ(code, 0)
        << "1 a line that is not JSON, 2 events lost after the disk had room, 3 not one log line";
}

// A file past its cap that cannot be moved aside (the old file's name taken by a folder) would grow
// for ever: the writer stops with one line instead.
TEST_F(DesktopServicesTest, AnAnalyticsFileThatCannotRotateStopsBeingWritten) {
    Debug::ClearLines();
    const fs::path file = dir / DesktopAnalytics::kFileName;
    fs::create_directories(dir / DesktopAnalytics::kRotatedName / "occupied");
    std::ofstream(file) << std::string(DesktopAnalytics::kRotateBytes - 10, 'x') << "\n";
    const auto before = fs::file_size(file);
    DesktopAnalytics a(dir.string());
    for (int n = 0; n < 5; ++n)
        a.LogEvent("late", {{"n", n}});
    EXPECT_EQ(fs::file_size(file), before);
    int lines = 0;
    for (const std::string& line : Debug::Lines())
        lines += line.find("analytics: cannot move") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

// A FIFO under the analytics or the log file's name: nothing blocks, nothing is written into it.
TEST_F(DesktopServicesTest, FifosUnderTheAppendedFilesNamesBlockNothing) {
    ASSERT_EQ(::mkfifo((dir / DesktopAnalytics::kFileName).c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "ghostridge.log").c_str(), 0600), 0);
    DesktopAnalytics a(dir.string());
    a.LogEvent("into a fifo", {});
    EXPECT_FALSE(Debug::OpenLogFile((dir / "ghostridge.log").string()));
    Debug::Log("still here");
    EXPECT_TRUE(Debug::HasLineContaining("analytics: cannot write"));
}

// ---------------------------------------------------------------- house ads

TEST_F(DesktopServicesTest, HouseAdsSpeakOfWhatThePlayerHasNotOpenedYet) {
    Boot();
    // What the content tables say today: the second chapter and the second car are the first
    // locked ones on a fresh start.
    const auto chapters =
        nlohmann::json::parse(ReadFile(fs::path(GHOSTRIDGE_SOURCE_ASSETS) / "Content/Chapters.json"));
    const auto cars =
        nlohmann::json::parse(ReadFile(fs::path(GHOSTRIDGE_SOURCE_ASSETS) / "Content/Cars.json"));
    const auto& chapter2 = chapters["chapters"][1];
    const auto& car2 = cars["cars"][1];
    const auto text = [](const std::string& key) {
        return OrnLocalizedString::Instance().LocalizedString(key);
    };

    // The order matters to the checks below: chapter, car, level within reach, then the ghost
    // message, which always has something to say.
    std::vector<HouseAdSdk::Creative> ads = HouseAdCatalog::Build();
    ASSERT_EQ(ads.size(), 4u);
    EXPECT_EQ(ads[0].headline, text(chapter2["name"]) + " is waiting");
    EXPECT_EQ(ads[0].body, "Collect " + std::to_string(chapter2["unlockStars"].get<int>()) + " stars and " +
                               std::to_string(chapter2["unlockMedals"].get<int>()) +
                               " gold medals to open it. You have 0 and 0.");
    EXPECT_EQ(ads[1].headline, "Unlock the " + text(car2["name"]));
    EXPECT_EQ(ads[1].body, "Win " + std::to_string(car2["unlockStar"].get<int>()) +
                               " gold medals to drive it. You have 0.");
    EXPECT_EQ(ads[2].headline, "Gold is within reach on 1-1");

    // With a medal value of 3 on 1-1 there is nothing better to win there, so the message moves on
    // to the newly opened 1-2. Build reads the saved progress afresh at each call.
    PlayerPrefs::SetInt(PrefKeys::Medal(1, 1), 3);
    PlayerPrefs::SetInt(PrefKeys::UnlockLevel(1, 2), 1);
    EXPECT_EQ(HouseAdCatalog::Build()[2].headline, "Gold is within reach on 1-2");

    // Totals far above the prices open the chapters and cars, and the loop marks all eight levels
    // of each chapter as won with the best medal. That removes the first three messages.
    PlayerPrefs::SetInt(PrefKeys::TotalStarNum, 9999);
    PlayerPrefs::SetInt(PrefKeys::TotalGlodMedalNum, 9999);
    for (const auto& c : chapters["chapters"])
        for (int l = 1; l <= 8; ++l) {
            PlayerPrefs::SetInt(PrefKeys::Medal(c["bigLevel"].get<int>(), l), 3);
            PlayerPrefs::SetInt(PrefKeys::UnlockLevel(c["bigLevel"].get<int>(), l), 1);
        }
    ads = HouseAdCatalog::Build();
    ASSERT_EQ(ads.size(), 1u) << "nothing left to open: only the ghost message runs";
    EXPECT_EQ(ads[0].headline, "Race your ghost");
}

TEST_F(DesktopServicesTest, TheHouseBannerShowsAtTopCentreAtItsSize) {
    Boot();
    HouseBannerUI* ui = Find<HouseBannerUI>();
    ASSERT_NE(ui, nullptr);
    GameObject* banner = ui->banner.Get();
    ASSERT_TRUE(banner->activeSelf());
    auto* rect = banner->GetComponent<RectTransform>();
    // Anchor and pivot share the middle of the top edge, so the banner hangs down from it and
    // stays centred at any screen width.
    EXPECT_EQ(rect->anchorMin, Vector2(0.5f, 1));
    EXPECT_EQ(rect->pivot, Vector2(0.5f, 1));
    EXPECT_EQ(rect->sizeDelta, Vector2(468, 60));
    EXPECT_EQ(ui->headline->text, HouseAdCatalog::Build()[0].headline);

    OrnAdmob::Instance()->HideBanner();
    // Hiding and showing reach the screen on the next frame, so one is run before each check.
    engine->RunFrames(1);
    EXPECT_FALSE(banner->activeSelf());
    OrnAdmob::Instance()->ShowBanner();
    engine->RunFrames(1);
    EXPECT_TRUE(banner->activeSelf());
    // The setting outranks the earlier ShowBanner call, which has not been taken back.
    ServicesSettings::SetAdsEnabled(false);
    engine->RunFrames(1);
    EXPECT_FALSE(banner->activeSelf()) << "switched off: gone at once";

    Boot(); // the setting is kept
    EXPECT_FALSE(Find<HouseBannerUI>()->banner->activeSelf());
    EXPECT_FALSE(OrnAdmob::Instance()->IsInterstitialLoaded());
}

// The banner's numbers move with the player's: six stars later it no longer says "0 and 0".
TEST_F(DesktopServicesTest, TheHouseBannerFollowsProgressDuringTheSession) {
    Boot();
    HouseBannerUI* ui = Find<HouseBannerUI>();
    ASSERT_NE(ui->body->text.find("You have 0 and 0."), std::string::npos) << ui->body->text;
    const std::string headline = ui->headline->text;
    PlayerPrefs::SetInt(PrefKeys::TotalStarNum, 6); // a results screen saving a run
    engine->RunFrames(1);
    EXPECT_NE(ui->body->text.find("You have 6 and 0."), std::string::npos) << ui->body->text;
    EXPECT_EQ(ui->headline->text, headline) << "the same message, with today's numbers";
    PlayerPrefs::SetInt(PrefKeys::TotalGlodMedalNum, 2);
    engine->RunFrames(1);
    EXPECT_NE(ui->body->text.find("You have 6 and 2."), std::string::npos) << ui->body->text;
}

TEST_F(DesktopServicesTest, NoAdsForOneRunLeavesTheSettingAlone) {
    Boot(true);
    EXPECT_FALSE(Find<HouseBannerUI>()->banner->activeSelf());
    OrnAdmob::Instance()->ShowInterstitialRandom(1);
    engine->RunFrames(2);
    EXPECT_FALSE(Find<HouseInterstitialUI>()->card->activeSelf());
    // The flag given to Boot holds for that run alone and must not be written to the settings, so
    // the plain Boot below shows the banner again.
    EXPECT_TRUE(ServicesSettings::AdsEnabled());
    Boot();
    EXPECT_TRUE(Find<HouseBannerUI>()->banner->activeSelf());
}

TEST_F(DesktopServicesTest, TheInterstitialCardClosesOnlyAfterOneSecond) {
    Boot();
    HouseInterstitialUI* ui = Find<HouseInterstitialUI>();
    ASSERT_NE(ui, nullptr);
    LoadACard();
    OrnAdmob::Instance()->ShowInterstitial();
    engine->RunFrames(1);
    ASSERT_TRUE(ui->card->activeSelf());
    EXPECT_FALSE(ui->headline->text.empty());
    EXPECT_EQ(Time::timeScale(), 0) << "the game stands still under the card";
    EXPECT_FALSE(ui->closeButton->activeSelf());
    Key(KeyCode::Escape); // too early: ignored
    ui->OnClickClose();
    EXPECT_TRUE(ui->card->activeSelf());
    engine->RunSeconds(0.8);
    EXPECT_FALSE(ui->closeButton->activeSelf());
    engine->RunSeconds(0.2);
    EXPECT_TRUE(ui->closeButton->activeSelf());
    ui->OnClickClose();
    engine->RunFrames(2);
    EXPECT_FALSE(ui->card->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1) << "and runs on once it is closed";
}

// Every way a player closes a card once it may be closed: Escape, Return, and the pad's A and B
// (the pad's Start arrives as Escape). The game stands still until then.
TEST_F(DesktopServicesTest, TheCardClosesWithTheKeyboardAndThePadsAAndB) {
    Boot();
    HouseAdSdk::Installed()->SetInterstitialCap({}); // one card after another
    HouseInterstitialUI* ui = Find<HouseInterstitialUI>();
    for (KeyCode key :
         {KeyCode::Escape, KeyCode::Return, KeyCode::JoystickButton0, KeyCode::JoystickButton1}) {
        SCOPED_TRACE(static_cast<int>(key));
        OrnAdmob::Instance()->IsInterstitialLoaded();
        engine->RunFrames(1);
        OrnAdmob::Instance()->ShowInterstitial();
        engine->RunFrames(1);
        ASSERT_TRUE(ui->card->activeSelf());
        Key(key);
        EXPECT_TRUE(ui->card->activeSelf()) << "not before a second";
        engine->RunSeconds(1.1);
        Key(key);
        engine->RunFrames(1);
        EXPECT_FALSE(ui->card->activeSelf());
        EXPECT_EQ(Time::timeScale(), 1);
    }
}

// The house network fills like a capped one: no card in the first two races of a session, then
// at most one per four minutes, whatever the wrapper asks. Races of a minute, every draw a hit.
TEST_F(DesktopServicesTest, TheHouseNetworkCapsCardsToOneEveryFourMinutesAfterTwoRaces) {
    Boot();
    OrnAdmob::SetDrawForTests([] { return 0.0f; });
    std::vector<int> cardsAt;    // race exits that showed a card
    std::vector<double> shownAt; // and when
    for (int race = 1; race <= 9; ++race) {
        StartRaces(1);
        engine->RunSeconds(60);
        // Leaving the race: each race screen asks with 0.8.
        for (int screen = 0; screen < 3; ++screen)
            OrnAdmob::Instance()->ShowInterstitialRandom(0.8f);
        engine->RunFrames(1);
        if (HouseAdSdk::Installed()->OnScreen()) {
            cardsAt.push_back(race);
            shownAt.push_back(Time::realtimeAsDouble());
            engine->RunSeconds(1.1);
            Find<HouseInterstitialUI>()->OnClickClose();
            engine->RunFrames(2);
        }
    }
    OrnAdmob::SetDrawForTests(nullptr);
    EXPECT_EQ(cardsAt, (std::vector<int>{3, 8}));
    ASSERT_EQ(shownAt.size(), 2u);
    EXPECT_GE(shownAt[1] - shownAt[0], HouseAdPacing::kSecondsBetweenCards);
}
