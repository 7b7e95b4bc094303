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
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/services/HouseAdSdk.h"
#include "platform/ui/LayoutInspector.h"
#include "platform/ui/UIModule.h"
#include "services/DesktopServices.h"
#include "services/OrnAdmob.h"
#include "services/ToastUI.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Shape {
    int width, height;
    bool ads;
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
    const char* alsoShows = nullptr; // a second one, where a row of the screen comes and goes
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
        {false, "leaderboard", "Leaderboard/Screen/Panel",
         [](LayoutWalk& w) { w.Click("SetUI/Panel/Links/Rank"); }},
        {false, nullptr, nullptr, [](LayoutWalk& w) { w.Key(KeyCode::Escape), w.Click("SetUI/Panel/Back"); }},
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
        {false, "race waiting", "BattleUI/FirstRaceHint/Keys", [](LayoutWalk& w) { w.Frames(60); },
         "BattleUI/Clock/Gap"},
        {false, "map view", "BattleUI/Corner/Narrow",
         [](LayoutWalk& w) { w.Click("BattleUI/Corner/Enlarge"), w.Frames(30); }},
        {false, "race running", "BattleUI/Clock/Speed",
         [](LayoutWalk& w) {
             w.Click("BattleUI/Corner/Narrow");
             w.Drive(1.5f);
         },
         "BattleUI/Clock/Gap"},
        {false, "pause", "PauseUI/Panel", [](LayoutWalk& w) { w.Click("BattleUI/Corner/Pause"); }},
        {false, "garage", "CarUI/Panel/Body/Carousel",
         [](LayoutWalk& w) { w.Click("PauseUI/Panel/Garage"), w.Frames(20); }},
        {false, nullptr, nullptr,
         [](LayoutWalk& w) { w.Key(KeyCode::Escape), w.Click("PauseUI/Panel/Continue"); }},
        {false, "failure", "FailureUI/Touch/Card",
         [](LayoutWalk& w) { w.Post(OrnGameConfig::N_GameFailure), w.Frames(30); }},
        {false, nullptr, nullptr, [](LayoutWalk& w) { w.Click("FailureUI/Touch"), w.Frames(30); }},
        {false, "results, no star", "GameOverUI/Panel/MedalRow/MedalTip",
         [](LayoutWalk& w) { w.FinishWith(0, 2.4f); }, "GameOverUI/Panel/Ghost/Plot"},
        {false, nullptr, nullptr,
         [](LayoutWalk& w) { w.Click("GameOverUI/Panel/Buttons/Replay"), w.Frames(30); }},
        {false, "results, one star", "GameOverUI/Panel/MedalRow/MedalTip",
         [](LayoutWalk& w) { w.FinishWith(1, 2.2f); }, "GameOverUI/Panel/Ghost/Plot"},
        {false, nullptr, nullptr,
         [](LayoutWalk& w) { w.Click("GameOverUI/Panel/Buttons/Replay"), w.Frames(30); }},
        {false, "results, two stars", "GameOverUI/Panel/MedalRow/MedalTip",
         [](LayoutWalk& w) { w.FinishWith(2, 2.6f); }, "GameOverUI/Panel/Ghost/Plot"},
        {false, nullptr, nullptr,
         [](LayoutWalk& w) { w.Click("GameOverUI/Panel/Buttons/Replay"), w.Frames(30); }},
        // All three stars at the finish gate: car 6 on full throttle makes it in 25.7 s.
        {false, "results, three stars", "GameOverUI/Panel/MedalRow/Medal/Next",
         [](LayoutWalk& w) { w.Drive(32); }, "GameOverUI/Panel/Ghost/Plot"},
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
        {false, "race waiting, chapter 4", "BattleUI/Clock",
         [](LayoutWalk& w) {
             SetTouch(false);
             w.LoadRace(4, 8);
         },
         "BattleUI/Clock/Gap"},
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
        for (const char* shows : {step.shows, step.alsoShows}) {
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
