// Every screen of the game at every window shape we support, with the house ads on and off, as a
// player reaches them, checked by the UI's layout inspector: no texts or buttons on top of each
// other, no text cut, nothing past the window or under the banner, no panel that lets the screen
// behind read through. Headless: it reads rectangles and glyph boxes and draws nothing.
//
// The walk is a table: each step does what a player would (a click, a key, a finished race) and
// names the screen then shown. A new screen is a new row.

#include "app/components/GameComponents.h"
#include "foundation/ClearSceneData.h"
#include "foundation/GameData.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OrnGlobal.h"
#include "foundation/OwnLevels.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Screen.h"
#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/services/HouseAdSdk.h"
#include "platform/services/HttpTransport.h"
#include "platform/ui/LayoutInspector.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIModule.h"
#include "services/DesktopServices.h"
#include "services/OrnAdmob.h"
#include "services/OrnRecords.h"
#include "services/ToastUI.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Shape {
    int width, height;
    bool ads;
};

// A records server that answers at once from here, so the walk sees the World board's rows, the
// level grid's record tags and the results' "Race the record" without a network: boards of ten
// players with long names, every level's record, and every run taken.
class WalkRecordsServer final : public HttpTransport {
public:
    HttpResponse Perform(const HttpRequest& r) override {
        HttpResponse a;
        a.status = 200;
        const std::string path = r.url.substr(r.url.find("/v1/"));
        if (r.method == "POST" && path == "/v1/players") {
            a.status = 201;
            a.body = R"({"player":"0123456789abcdef","name":"Zoë","token":")" + std::string(kToken) + "\"}";
        } else if (r.method == "POST" && path == "/v1/runs") {
            a.status = 202;
            a.body = R"({"run":12,"status":"pending"})";
        } else if (r.method == "PUT") {
            a.body = R"({"player":"0123456789abcdef","name":"Zoë"})";
        } else if (path.starts_with("/v1/boards/")) {
            const std::string board = path.substr(11, path.find('?') - 11);
            a.body = R"({"board":")" + board + R"(","physics":1,"entries":[)" + Rows(false) +
                     R"(],"you":{"rank":123456,"name":"Zoë","player":"0123456789abcdef","score":31})" + "}";
        } else if (path.starts_with("/v1/levels/")) {
            const std::string level = path.substr(11, path.find('/', 11) - 11);
            a.body =
                R"({"level":")" + level + R"(","physics":1,"records":[)" + Rows(true) +
                R"(],"you":{"rank":4321,"name":"Zoë","player":"0123456789abcdef","time":123.45,"car":6,"run":5}})";
        } else if (path.starts_with("/v1/levels")) {
            std::string levels;
            for (int c = 1; c <= 4; ++c)
                for (int l = 1; l <= 8; ++l)
                    levels +=
                        std::string(levels.empty() ? "" : ",") + R"({"level":")" + std::to_string(c) + "-" +
                        std::to_string(l) +
                        R"(","record":{"rank":1,"name":"WWWWWWWWWWWWWWWWWWWW","player":"00000000000000aa","time":)" +
                        std::to_string(100 + c * 10 + l) + R"(.25,"car":6,"run":9}})";
            a.body = R"({"physics":1,"levels":[)" + levels + "]}";
        } else {
            a.status = 404;
            a.body = "{}";
        }
        return a;
    }

private:
    static constexpr const char* kToken = "0123456789abcdef.abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ";
    // Ten rows, the widest names a board can show (20 characters) among them.
    static std::string Rows(bool level) {
        std::string rows;
        for (int i = 1; i <= 10; ++i) {
            const std::string name = i % 3 == 1   ? "WWWWWWWWWWWWWWWWWWWW"
                                     : i % 3 == 2 ? "Zoë Ann"
                                                  : "Ölgür Çakmak-Brown";
            char player[17];
            std::snprintf(player, sizeof player, "%016x", i);
            rows +=
                std::string(i > 1 ? "," : "") + R"({"rank":)" + std::to_string(i * 1000) + R"(,"name":")" +
                name + R"(","player":")" + player + "\"," +
                (level ? R"("time":)" + std::to_string(100 + i) + R"(.99,"car":6,"run":)" + std::to_string(i)
                       : R"("score":)" + std::to_string(100000 - i)) +
                "}";
        }
        return rows;
    }
};

class LayoutWalk : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(std::getenv("GHOSTRIDGE_WALK_LOG") != nullptr);
        RegisterAllComponents();
        m_data = ::testing::TempDir() + "/layout-walk-" + std::to_string(::getpid());
        std::filesystem::remove_all(m_data);
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
        o.dataPath = m_data;
        o.openLogFile = false;
        o.drawsNothing = true; // as --headless runs
        engine = std::make_unique<Engine>(o);
        engine->AddModule(std::make_unique<InputModule>());
        auto ui = std::make_unique<UIModule>();
        m_ui = ui.get();
        m_ui->buildDrawListEachFrame = false;
        engine->AddModule(std::move(ui));
        engine->AddModule(std::make_unique<PhysicsModule>());
        engine->AddModule(AudioModule::Create(AudioModule::Mode::Null));
        Screen::SetSize(GetParam().width, GetParam().height);
        // The desktop's own services, as the game starts them: the house banner and card.
        DesktopServices::InstallBackends(!GetParam().ads);
        DesktopServices::AttachUI();
        // Online records stay off until the walk turns them on in the settings, as a player does.
        OrnRecords::InstallTransport([] { return std::make_unique<WalkRecordsServer>(); });
        // The question of a dropped map whose name is taken, kept across scenes as the game keeps it.
        if (GameObject* importer = InstantiatePath("UI/Menu/LevelImport"))
            DontDestroyOnLoad(importer);
    }
    void TearDown() override {
        engine.reset();
        Debug::SetEchoToStderr(true);
        std::error_code ec;
        std::filesystem::remove_all(m_data, ec);
    }

public:
    // ---- what a step can do
    void Frames(int n) { engine->RunFrames(n); }
    void Seconds(float s) { engine->RunSeconds(s); }
    // Why the UI refused the last click.
    static std::string LastUiLine() {
        const std::vector<std::string> lines = Debug::Lines();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->starts_with("UI: "))
                return *it;
        return "";
    }
    // Leaving a race screen may bring a house card, as it does for a player: close it as they would.
    void CloseHouseCard() {
        GameObject* card = UIModule::FindObject("HouseInterstitial/Card");
        if (!card || !card->activeInHierarchy())
            return;
        Seconds(1.2f);
        Key(KeyCode::Escape);
    }
    void Click(const char* path) {
        CloseHouseCard();
        // What a player cannot click is a fault of the screen too; the walk goes on as far as it can.
        if (!m_ui->ClickPath(path))
            m_found.push_back(std::string("cannot click ") + path + ": " + LastUiLine());
        Frames(20); // panels fade and scale in over a third of a second
        CloseHouseCard();
    }
    void Key(KeyCode key) {
        Input::PressKey(key);
        Frames(1);
        Input::ReleaseKey(key);
        Frames(40); // the carousel glides to rest in about 25 frames
    }
    void Post(std::string_view event) { OrnEvents::Instance().PostEvent(event); }
    // Frames go on until the records worker has answered everything asked (a few seconds at most).
    void AwaitRecords() {
        for (int i = 0; i < 500; ++i) {
            Frames(1);
            const OrnRecords* records = OrnRecords::Existing();
            if (!records || records->Idle())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Frames(5);
    }
    const std::string& dataFolder() const { return m_data; }
    // `upper` lies wholly above `lower` on the screen (y up), both up.
    void ExpectAbove(const char* upper, const char* lower) {
        m_ui->BuildDrawList(); // lays the screens out as drawing would
        GameObject* a = UIModule::FindObject(upper);
        GameObject* b = UIModule::FindObject(lower);
        const RectTransform* ra = a && a->activeInHierarchy() ? a->GetComponent<RectTransform>() : nullptr;
        const RectTransform* rb = b && b->activeInHierarchy() ? b->GetComponent<RectTransform>() : nullptr;
        if (!ra || !rb) {
            m_found.push_back(std::string(upper) + " or " + lower + " is not up");
            return;
        }
        const Rect sa = ra->canvasRect(), sb = rb->canvasRect();
        if (sa.y < sb.y + sb.height)
            m_found.push_back(std::string(upper) + " is not above " + lower + ": its bottom at " +
                              std::to_string(sa.y) + " units, the other's top at " +
                              std::to_string(sb.y + sb.height));
    }
    void LoadRace(int chapter, int level) {
        GameData& d = GameData::Instance();
        d.battleBigLv = chapter;
        d.battleSmallLv = level;
        engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(chapter));
        Frames(40);
    }
    // The throttle held down for a while, then let go (the axis takes a moment to fall back).
    void Drive(float seconds) {
        Input::PressKey(KeyCode::UpArrow);
        Seconds(seconds);
        Input::ReleaseKey(KeyCode::UpArrow);
        Frames(40);
    }
    // Drives a little (collecting no star yet), then the finish comes as it does at the gate.
    void FinishWith(int stars, float driven) {
        Drive(driven);
        for (int i = 0; i < stars; ++i)
            Post(OrnGameConfig::N_EatStar);
        Post(OrnGameConfig::N_GameComplete);
        Seconds(3); // the stars pop in one by one, then the medal
    }
    void Check(const std::string& screen) {
        // GHOSTRIDGE_WALK_DUMP=<screen> prints every drawn rectangle of that screen (canvas units).
        if (const char* dump = std::getenv("GHOSTRIDGE_WALK_DUMP"); dump && screen == dump) {
            m_ui->BuildDrawList();
            for (const UIDrawCommand& c : m_ui->drawList().commands())
                if (const Component* src = c.source.Get())
                    std::printf("%-70s %7.0f %7.0f %6.0f %6.0f %s\n", src->gameObject()->name().c_str(),
                                c.rect.x, c.rect.y, c.rect.width, c.rect.height,
                                c.text.substr(0, 30).c_str());
        }
        for (const LayoutProblem& p : LayoutInspector().Inspect(*m_ui))
            m_found.push_back(screen + ": " + LayoutInspector::Describe(p));
    }

    std::unique_ptr<Engine> engine;
    std::vector<std::string> m_found;

private:
    UIModule* m_ui = nullptr;
    std::string m_data;
};

struct Step {
    bool adsOnly;       // a screen only the house ads bring
    const char* screen; // checked after the step; null: a step that only leads on
    const char* shows;  // an object that is up on that screen, so a walk that went astray says so
    std::function<void(LayoutWalk&)> go;
    // More of them, where a row of the screen comes and goes.
    std::vector<const char*> alsoShows = {};
};

void SetTouch(bool on) {
    if (OrnGlobal* g = OrnGlobal::Instance())
        g->isMobile = on;
}

// The walk, in a player's order. Add a screen here.
const std::vector<Step>& Walk() {
    static const std::vector<Step> steps = {
        {false, "car screen", "CarUI/Body/Action/Play",
         [](LayoutWalk& w) {
             w.engine->LoadSceneNow(OrnGameConfig::S_Main);
             w.Frames(30);
         }},
        {false, "car screen, a locked car", "CarUI/Body/Action/LockNotice",
         [](LayoutWalk& w) { w.Key(KeyCode::RightArrow), w.Key(KeyCode::RightArrow); }},
        {false, "settings", "SetUI/Panel", [](LayoutWalk& w) { w.Click("CarUI/Corner/Settings"); }},
        {false, "name field", "SetUI/Panel/Name", [](LayoutWalk& w) { w.Click("SetUI/Panel/Name/Edit"); }},
        {false, nullptr, nullptr, [](LayoutWalk& w) { w.Key(KeyCode::Escape); }},
        // With a pad: up from Back (the first press shows the focus) to the name's Edit, and A.
        {false, "name picker", "NamePicker/Screen/Panel/Letters/L0",
         [](LayoutWalk& w) {
             w.Key(KeyCode::UpArrow), w.Key(KeyCode::UpArrow), w.Key(KeyCode::UpArrow);
             w.Key(KeyCode::JoystickButton0);
         }},
        {false, "name picker, a name written", "NamePicker/Screen/Panel/Draft",
         [](LayoutWalk& w) {
             for (int i = 0; i < 24; ++i) // to its 20 characters
                 w.Key(i % 2 ? KeyCode::DownArrow : KeyCode::JoystickButton0);
         }},
        {false, nullptr, nullptr, [](LayoutWalk& w) { w.Key(KeyCode::JoystickButton4); }},
        {false, "leaderboard", "Leaderboard/Screen/Panel",
         [](LayoutWalk& w) { w.Click("SetUI/Panel/Links/Rank"); }},
        {false, "world board, records off", "WorldBoard/Screen/Panel/Online/Off",
         [](LayoutWalk& w) { w.Click("Leaderboard/Screen/Panel/Tabs/Tab3"); }},
        {false, nullptr, nullptr,
         [](LayoutWalk& w) { w.Key(KeyCode::Escape), w.Key(KeyCode::Escape), w.Click("SetUI/Panel/Back"); }},
        {false, "help, keyboard and gamepad", "HelpUI/Panel/Keyboard",
         [](LayoutWalk& w) { w.Click("CarUI/Corner/Help"); }},
        {false, "help, touch", "HelpUI/Panel/Touch",
         [](LayoutWalk& w) {
             w.Click("HelpUI/Panel/Close");
             SetTouch(true);
             w.Click("CarUI/Corner/Help");
         }},
        {false, nullptr, nullptr,
         [](LayoutWalk& w) {
             w.Click("HelpUI/Panel/Close");
             SetTouch(false);
         }},
        {false, "chapter list", "LevelUI/BigLevel/Items/Chapter1",
         [](LayoutWalk& w) {
             w.Key(KeyCode::LeftArrow), w.Key(KeyCode::LeftArrow); // back on a car that is open
             w.Click("CarUI/Body/Action/Play");
         }},
        {false, "my levels, none yet", "LevelUI/SmallLevel/EmptyNote",
         [](LayoutWalk& w) { w.Click("LevelUI/BigLevel/MyLevels"); }},
        {false, nullptr, nullptr, [](LayoutWalk& w) { w.Click("LevelUI/SmallLevel/Back"); }},
        {false, "level grid", "LevelUI/SmallLevel/Items/Level1",
         [](LayoutWalk& w) { w.Click("LevelUI/BigLevel/Items/Chapter1"); }},
        // Online records turned on from the level grid's settings, on a server with full boards.
        {false,
         "settings, the server's address edited",
         "SetUI/Panel/Services/Records/On",
         [](LayoutWalk& w) {
             w.Click("LevelUI/SmallLevel/Corner/Settings");
             w.Click("SetUI/Panel/Services/Records/Off");
             w.Click("SetUI/Panel/Services/Server/Edit");
         },
         {"SetUI/Panel/Services/Server/Value"}},
        {false, "settings, online records on", "SetUI/Panel/Services/Server/Value",
         [](LayoutWalk& w) {
             w.Key(KeyCode::Return); // the address proposed is kept
             w.AwaitRecords();
         }},
        {false,
         "world board",
         "WorldBoard/Screen/Panel/Rows/Row9",
         [](LayoutWalk& w) {
             w.Click("SetUI/Panel/Links/Rank");
             w.Click("Leaderboard/Screen/Panel/Tabs/Tab3");
             w.AwaitRecords();
         },
         {"WorldBoard/Screen/Panel/Online/On"}},
        {false,
         "world board, a level",
         "WorldBoard/Screen/Panel/Level/Race",
         [](LayoutWalk& w) {
             w.Click("WorldBoard/Screen/Panel/Tabs/Tab3");
             w.AwaitRecords();
         },
         {"WorldBoard/Screen/Panel/Rows/Row9"}},
        {false, "world board, the server's address edited", "WorldBoard/Screen/Panel/Online/Server",
         [](LayoutWalk& w) { w.Click("WorldBoard/Screen/Panel/Online/Edit"); }},
        {false, nullptr, nullptr,
         [](LayoutWalk& w) {
             w.Key(KeyCode::Escape), w.Key(KeyCode::Escape), w.Key(KeyCode::Escape);
             w.Click("SetUI/Panel/Back");
             w.Click("LevelUI/SmallLevel/Back");
         }},
        {false, "level grid, world records", "LevelUI/SmallLevel/Items/Level1/LevelRecord/Strip",
         [](LayoutWalk& w) {
             w.Click("LevelUI/BigLevel/Items/Chapter1");
             w.AwaitRecords();
         }},
        // A few levels of the player's own, with names short, long and not ASCII.
        {false, "my levels", "LevelUI/SmallLevel/Items/Level1",
         [](LayoutWalk& w) {
             namespace fs = std::filesystem;
             const fs::path maps = fs::path(GHOSTRIDGE_SOURCE_ASSETS) / "MapObject/Map";
             fs::create_directories(OwnLevels::Folder());
             const char* names[] = {"Hill", "A long ride over every hill of the ridge at night",
                                    "Zoë's ridge", "12"};
             for (int i = 0; i < 4; ++i)
                 fs::copy_file(maps / ("Map1_" + std::to_string(i + 1) + ".json"),
                               fs::path(OwnLevels::Folder()) / (std::string(names[i]) + ".json"),
                               fs::copy_options::overwrite_existing);
             w.Click("LevelUI/SmallLevel/Back");
             w.Click("LevelUI/BigLevel/MyLevels");
         }},
        // Another map named as one already there.
        {false, "a dropped level's name taken", "LevelImport/Prompt/Panel/Answers/KeepBoth",
         [](LayoutWalk& w) {
             namespace fs = std::filesystem;
             const fs::path drop = fs::path(w.dataFolder()) / "Dropped";
             fs::create_directories(drop);
             fs::copy_file(fs::path(GHOSTRIDGE_SOURCE_ASSETS) / "MapObject/Map/Map1_6.json",
                           drop / "Hill.json", fs::copy_options::overwrite_existing);
             Input::DropFile((drop / "Hill.json").string());
             w.Frames(20);
         }},
        {false, nullptr, nullptr,
         [](LayoutWalk& w) {
             w.Click("LevelImport/Prompt/Panel/Answers/Cancel");
             w.Click("LevelUI/SmallLevel/Back");
             w.Click("LevelUI/BigLevel/Items/Chapter1");
         }},
        {false, "toast", "Toast/Panel",
         [](LayoutWalk& w) {
             if (auto* toast = FindObjectOfType<ToastUI>())
                 toast->Show("Could not open the browser: no web browser is set up on this computer",
                             ToastLength::Long);
             w.Frames(5);
         }},
        {true, "house card", "HouseInterstitial/Card/Panel/Top/Close",
         [](LayoutWalk& w) {
             w.Seconds(4); // the toast goes
             // Its cap would hold the card back this early in a session: lift it for the picture.
             if (HouseAdSdk* sdk = HouseAdSdk::Installed())
                 sdk->SetInterstitialCap({});
             if (OrnAdmob* ad = OrnAdmob::Instance()) {
                 ad->RequestInterstitial();
                 w.Frames(2);
                 ad->ShowInterstitial();
             }
             w.Seconds(1.5f); // the close button appears
         }},
        {true, nullptr, nullptr, [](LayoutWalk& w) { w.Key(KeyCode::Escape); }},
        {false, "clearing scene", "LoadingUI/Label",
         [](LayoutWalk& w) {
             GameData::Instance().battleBigLv = 1;
             GameData::Instance().battleSmallLv = 1;
             ClearSceneData::LoadLevel(OrnGameConfig::RaceSceneOfChapter(1));
             w.Frames(1);
         }},
        // The shipped ghost races: the gap to it shows under the clock, level while waiting.
        {false,
         "race waiting",
         "BattleUI/FirstRaceHint/Keys",
         [](LayoutWalk& w) { w.Frames(60); },
         {"BattleUI/Clock/Gap"}},
        {false, "map view", "BattleUI/Corner/Narrow",
         [](LayoutWalk& w) { w.Click("BattleUI/Corner/Enlarge"), w.Frames(30); }},
        {false,
         "race running",
         "BattleUI/Clock/Speed",
         [](LayoutWalk& w) {
             w.Click("BattleUI/Corner/Narrow");
             w.Drive(1.5f);
         },
         {"BattleUI/Clock/Gap"}},
        {false, "pause", "PauseUI/Panel", [](LayoutWalk& w) { w.Click("BattleUI/Corner/Pause"); }},
        {false, "garage", "CarUI/Panel/Body/Carousel",
         [](LayoutWalk& w) { w.Click("PauseUI/Panel/Garage"), w.Frames(20); }},
        {false, nullptr, nullptr,
         [](LayoutWalk& w) { w.Key(KeyCode::Escape), w.Click("PauseUI/Panel/Continue"); }},
        {false, "failure", "FailureUI/Touch/Card",
         [](LayoutWalk& w) { w.Post(OrnGameConfig::N_GameFailure), w.Frames(30); }},
        {false, nullptr, nullptr, [](LayoutWalk& w) { w.Click("FailureUI/Touch"), w.Frames(30); }},
        {false,
         "results, no star",
         "GameOverUI/Panel/MedalRow/MedalTip",
         [](LayoutWalk& w) {
             w.FinishWith(0, 2.4f);
             // "Race the record" is a row between the ghost's and the buttons.
             w.ExpectAbove("GameOverUI/Panel/RaceRecord", "GameOverUI/Panel/Buttons");
             w.ExpectAbove("GameOverUI/Panel/Ghost", "GameOverUI/Panel/RaceRecord");
         },
         {"GameOverUI/Panel/Ghost/Plot", "GameOverUI/Panel/RaceRecord"}},
        {false, nullptr, nullptr,
         [](LayoutWalk& w) { w.Click("GameOverUI/Panel/Buttons/Replay"), w.Frames(30); }},
        {false,
         "results, one star",
         "GameOverUI/Panel/MedalRow/MedalTip",
         [](LayoutWalk& w) { w.FinishWith(1, 2.2f); },
         {"GameOverUI/Panel/Ghost/Plot", "GameOverUI/Panel/RaceRecord"}},
        {false, nullptr, nullptr,
         [](LayoutWalk& w) { w.Click("GameOverUI/Panel/Buttons/Replay"), w.Frames(30); }},
        {false,
         "results, two stars",
         "GameOverUI/Panel/MedalRow/MedalTip",
         [](LayoutWalk& w) { w.FinishWith(2, 2.6f); },
         {"GameOverUI/Panel/Ghost/Plot", "GameOverUI/Panel/RaceRecord"}},
        {false, nullptr, nullptr,
         [](LayoutWalk& w) { w.Click("GameOverUI/Panel/Buttons/Replay"), w.Frames(30); }},
        // All three stars at the finish gate: car 6 on full throttle makes it in 25.7 s.
        {false,
         "results, three stars",
         "GameOverUI/Panel/MedalRow/Medal/Next",
         [](LayoutWalk& w) { w.Drive(32); },
         {"GameOverUI/Panel/Ghost/Plot", "GameOverUI/Panel/RaceRecord"}},
        {false, "results, three stars again", "GameOverUI/Panel/MedalRow/Medal",
         [](LayoutWalk& w) {
             w.Click("GameOverUI/Panel/Buttons/Replay"), w.Frames(30);
             w.Drive(32);
         }},
        {false, "race waiting, a car recommended", "BattleUI/Recommend",
         [](LayoutWalk& w) {
             GameData::Instance().failureForCollision = 3;
             w.Click("GameOverUI/Panel/Buttons/Replay"), w.Frames(30);
         }},
        {false, "first race, touch", "BattleUI/FirstRaceHint/Touch",
         [](LayoutWalk& w) {
             SetTouch(true);
             PlayerPrefs::DeleteAll();
             w.LoadRace(1, 1);
         }},
        {false, "race waiting, touch", "BattleUI/Controls/SpeedUp",
         [](LayoutWalk& w) {
             Input::PressKey(KeyCode::UpArrow);
             w.Frames(2);
             Input::ReleaseKey(KeyCode::UpArrow);
             w.Frames(20);
         }},
        {false,
         "race waiting, chapter 4",
         "BattleUI/Clock",
         [](LayoutWalk& w) {
             SetTouch(false);
             w.LoadRace(4, 8);
         },
         {"BattleUI/Clock/Gap"}},
    };
    return steps;
}

std::string Name(const ::testing::TestParamInfo<Shape>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
           (info.param.ads ? "WithAds" : "NoAds");
}

} // namespace

TEST_P(LayoutWalk, EveryScreenIsWhole) {
    for (const Step& step : Walk()) {
        if (step.adsOnly && !GetParam().ads)
            continue;
        step.go(*this);
        if (HasFatalFailure())
            return;
        std::vector<const char*> up = step.alsoShows;
        up.push_back(step.shows);
        for (const char* shows : up) {
            if (!shows)
                continue;
            GameObject* up = UIModule::FindObject(shows);
            if (!up || !up->activeInHierarchy())
                m_found.push_back(std::string(step.screen) + ": not reached (" + shows + " is not up)");
        }
        if (step.screen)
            Check(step.screen);
    }
    std::string all;
    for (const std::string& f : m_found)
        all += "\n  " + f;
    EXPECT_TRUE(m_found.empty()) << GetParam().width << "x" << GetParam().height
                                 << (GetParam().ads ? " with house ads" : " without ads") << ": "
                                 << m_found.size() << " problem(s):" << all;
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutWalk,
                         ::testing::Values(Shape{1280, 720, true}, Shape{1024, 768, true},
                                           Shape{1280, 1024, true}, Shape{800, 600, true},
                                           Shape{2340, 1080, true}, Shape{1080, 2340, true},
                                           Shape{1280, 720, false}, Shape{1024, 768, false},
                                           Shape{1280, 1024, false}, Shape{800, 600, false},
                                           Shape{2340, 1080, false}, Shape{1080, 2340, false}),
                         Name);
