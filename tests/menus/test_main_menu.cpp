// The main menu's controller, settings and keyboard habits on the real menu scene.

#include "tests/menus/MenuFixture.h"

#include "platform/core/Application.h"

#include "foundation/ClearSceneData.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGlobal.h"
#include "foundation/PrefKeys.h"
#include "menus/CarUILight.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/services/DesktopGameServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FocusPanel.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISprite.h"
#include "services/DesktopServices.h"
#include "services/LeaderboardUICon.h"
#include "services/NamePicker.h"
#include "services/PlayerNameField.h"
#include "services/ServicesSettings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
class MainMenuTest : public MenuTest {
protected:
    static bool MusicPlaying() {
        const OrnAudioManager* audio = OrnAudioManager::Existing();
        return audio && audio->audioSource && audio->audioSource->isPlaying();
    }
};
} // namespace

TEST_F(MainMenuTest, OpensOnTheCarScreenWithMusicAndStopsTheMusicWhenItGoes) {
    LoadMenu();
    EXPECT_TRUE(Active("CarUI"));
    for (const char* hidden : {"LevelUI", "SetUI", "HelpUI"})
        EXPECT_FALSE(Active(hidden)) << hidden;
    EXPECT_TRUE(MusicPlaying());
    // To a race: the clearing scene is silent from its first frame.
    ClearSceneData::LoadLevel(OrnGameConfig::S_Game1);
    engine->RunFrames(1);
    ASSERT_EQ(SceneManager::GetActiveScene()->name(), "Clear");
    EXPECT_FALSE(MusicPlaying());
}

TEST_F(MainMenuTest, TheReturnFlagsOpenTheirListOnceAndAreConsumed) {
    GameData& data = GameData::Instance();
    data.isShowSmallLevelUI = true;
    data.battleBigLv = 2; // a race started from the command line: no chapter name yet
    LoadMenu();
    EXPECT_TRUE(Active("LevelUI/SmallLevel"));
    EXPECT_EQ(TextAt("LevelUI/SmallLevel/Header/Name"), "Dust Canyon");
    EXPECT_FALSE(Active("LevelUI/BigLevel"));
    EXPECT_FALSE(data.isShowSmallLevelUI);

    data.isShowBigLevelUI = true;
    LoadMenu();
    EXPECT_TRUE(Active("LevelUI/BigLevel"));
    EXPECT_FALSE(Active("LevelUI/SmallLevel"));
    EXPECT_FALSE(data.isShowBigLevelUI);

    LoadMenu(); // nothing asked for: the car screen alone
    EXPECT_FALSE(Active("LevelUI"));
}

TEST_F(MainMenuTest, SettingsStartOnTheDefaultsAndSwitchMusicAndPostProcessing) {
    LoadMenu();
    PostProcessLayer* menuPost = main()->postProcessLayer.Get();
    ASSERT_NE(menuPost, nullptr);
    EXPECT_TRUE(menuPost->enabled());
    main()->ShowSetUI();
    engine->RunFrames(1);
    SetUICon* set = main()->setUICon.Get();
    EXPECT_TRUE(set->musicOnObj->activeSelf());
    EXPECT_FALSE(set->musicOffObj->activeSelf());
    EXPECT_TRUE(set->antiOnObj->activeSelf());
    EXPECT_FALSE(set->antiOffObj->activeSelf());

    set->OnClickAntiOn();
    EXPECT_FALSE(menuPost->enabled()); // at once, through N_ChangeAnti
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::EnableAnti, -1), 0);
    EXPECT_FALSE(GameData::Instance().isAnti);
    EXPECT_TRUE(set->antiOffObj->activeSelf());
    EXPECT_FALSE(set->antiOnObj->activeSelf());
    set->OnClickAntiOff();
    EXPECT_TRUE(menuPost->enabled());
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::EnableAnti, -1), 1);

    ASSERT_TRUE(MusicPlaying());
    set->OnClickMusicOn();
    EXPECT_FALSE(MusicPlaying());
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::IsMusicOn, -1), 0);
    EXPECT_TRUE(set->musicOffObj->activeSelf());
    EXPECT_FALSE(set->musicOnObj->activeSelf());
    set->OnClickMusicOff();
    EXPECT_TRUE(MusicPlaying());
    EXPECT_TRUE(set->musicOnObj->activeSelf());

    // A menu loaded with post-processing stored off starts with it off.
    set->OnClickAntiOn();
    LoadMenu();
    EXPECT_FALSE(main()->postProcessLayer->enabled());
}

TEST_F(MainMenuTest, RankRatingAndShareCallTheServices) {
    LoadMenu();
    main()->ShowSetUI();
    SetUICon* set = main()->setUICon.Get();
    set->OnClickEvalution();
    set->OnClickShare();
    set->OnClickRank();
    std::vector<std::string> names;
    for (const auto& e : analytics->events)
        names.push_back(e.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "Click_Review_Setting"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Click_Share_Setting"), names.end());
    bool shared = false;
    for (const std::string& call : os->calls)
        shared = shared || call.starts_with("ShareText");
    EXPECT_TRUE(shared);
}

TEST_F(MainMenuTest, EscapeClosesTheTopPanelDownToTheCarScreen) {
    LoadMenu();
    main()->ShowLevelUI();
    level()->bigLevelCon->items.front()->OnClickButton();
    main()->ShowSetUI();
    engine->RunFrames(1);
    struct Step {
        const char* open;
        const char* closed;
    };
    const Step steps[] = {
        {"LevelUI/SmallLevel", "SetUI"}, {"LevelUI/BigLevel", "LevelUI/SmallLevel"}, {"CarUI", "LevelUI"}};
    for (const Step& s : steps) {
        Tap(KeyCode::Escape);
        EXPECT_FALSE(Active(s.closed)) << s.closed;
        EXPECT_TRUE(Active(s.open)) << s.open;
    }
    // The gamepad's B goes back the same way.
    main()->ShowHelpUI(false);
    Tap(KeyCode::JoystickButton1);
    EXPECT_FALSE(Active("HelpUI"));
}

TEST_F(MainMenuTest, ArrowsMoveAVisibleFocusAndEnterPressesIt) {
    LoadMenu();
    FocusPanel* home = Find("CarUI")->GetComponent<FocusPanel>();
    ASSERT_EQ(FocusPanel::Top(), home);
    EXPECT_FALSE(home->markShown());
    // Left/Right turn the carousel on the car screen.
    CarContent* carousel = CarUICon::Instance()->carContent.Get();
    Tap(KeyCode::RightArrow);
    EXPECT_EQ(carousel->positionIndex, 2);
    EXPECT_TRUE(home->markShown());
    for (int i = 0; i < 60 && carousel->isInMove; ++i)
        engine->RunFrames(1);
    Tap(KeyCode::LeftArrow);
    for (int i = 0; i < 60 && carousel->isInMove; ++i)
        engine->RunFrames(1);
    EXPECT_EQ(carousel->positionIndex, 1);
    // The focus starts on Play; Up moves it to a button above, Down brings it back down to Play.
    Button* playButton = Find("CarUI/Body/Action/Play")->GetComponent<Button>();
    EXPECT_EQ(home->Focus(), playButton);
    const float playY = playButton->GetComponent<RectTransform>()->screenRect().center().y;
    Tap(KeyCode::UpArrow);
    ASSERT_NE(home->Focus(), playButton);
    EXPECT_GT(home->Focus()->GetComponent<RectTransform>()->screenRect().center().y, playY);
    EXPECT_NE(home->Focus()->transform()->Find("FocusMark"), nullptr)
        << "the mark sits on the focused button";
    for (int i = 0; i < 3 && home->Focus() != playButton; ++i)
        Tap(KeyCode::DownArrow);
    EXPECT_EQ(home->Focus(), playButton) << "on " << home->Focus()->gameObject()->name();
    // Enter presses it: Play opens the level selection, whose chapter list then takes the keys.
    Tap(KeyCode::Return);
    EXPECT_TRUE(Active("LevelUI/BigLevel"));
    EXPECT_EQ(FocusPanel::Top(), Find("LevelUI/BigLevel")->GetComponent<FocusPanel>());
    // Enter on the list's first button opens chapter 1; in its grid the first arrow shows the
    // focus on level 1, Right moves to level 2 and Down to the row below.
    Tap(KeyCode::Return);
    ASSERT_TRUE(Active("LevelUI/SmallLevel"));
    FocusPanel* grid = FocusPanel::Top();
    ASSERT_EQ(grid, Find("LevelUI/SmallLevel")->GetComponent<FocusPanel>());
    Tap(KeyCode::RightArrow);
    EXPECT_EQ(grid->Focus()->gameObject()->name(), "Level1");
    Tap(KeyCode::RightArrow);
    EXPECT_EQ(grid->Focus()->gameObject()->name(), "Level2");
    Tap(KeyCode::DownArrow);
    EXPECT_EQ(grid->Focus()->gameObject()->name(), "Level6");
}

// Quitting from the car screen asks first, by its button or by Escape: Escape (or No) stays,
// Enter takes the focused Yes and asks the engine to quit as closing the window does.
TEST_F(MainMenuTest, QuitAsksFirstAndEnterQuits) {
    LoadMenu();
    auto* ui = engine->FindModule<UIModule>();
    Tap(KeyCode::Escape);
    ASSERT_TRUE(Active("QuitUI"));
    EXPECT_EQ(TextAt("QuitUI/Panel/Question"), "Quit Ghost Ridge?");
    EXPECT_EQ(FocusPanel::Top(), Find("QuitUI")->GetComponent<FocusPanel>());
    Tap(KeyCode::Escape);
    EXPECT_FALSE(Active("QuitUI"));
    EXPECT_FALSE(Application::quitRequested());

    ASSERT_TRUE(ui->ClickPath("CarUI/Corner/Quit"));
    engine->RunFrames(1);
    ASSERT_TRUE(Active("QuitUI"));
    ASSERT_TRUE(ui->ClickPath("QuitUI/Panel/Buttons/No"));
    engine->RunFrames(1);
    EXPECT_FALSE(Active("QuitUI"));
    EXPECT_TRUE(Active("CarUI"));
    EXPECT_FALSE(Application::quitRequested());

    Tap(KeyCode::Escape);
    Tap(KeyCode::Return);
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_TRUE(engine->quitRequested());
}

// Both help pages show the keys and buttons as pictures inline with the words: every quad tag
// in their strings becomes a picture with a loaded sprite.
TEST_F(MainMenuTest, TheHelpPagesShowTheirKeysAsPictures) {
    LoadMenu();
    HelpUICon* help = main()->helpUICon.Get();
    ASSERT_NE(help, nullptr);
    const struct {
        bool touch;
        const char* page;
        std::vector<std::string> pictures;
    } pages[] = {
        {false, "HelpUI/Panel/Keyboard", {"key_up", "key_down", "key_left", "key_right", "key_x", "key_esc"}},
        {true, "HelpUI/Panel/Touch", {"arrow_right", "arrow_left", "pause"}}};
    const bool wasTouch = OrnGlobal::forceTouch;
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        OrnGlobal::forceTouch = p.touch;
        help->ShowUI(false);
        engine->RunFrames(2);
        ASSERT_TRUE(Active(p.page));
        std::vector<std::string> shown;
        for (Image* image : Find(p.page)->GetComponentsInChildren<Image>())
            if (image->gameObject() != Find(p.page) && image->sprite && image->sprite->textureSize.x > 0) {
                const std::string& path = image->sprite->resourcePath();
                shown.push_back(path.substr(path.rfind('/') + 1));
            }
        EXPECT_EQ(shown, p.pictures);
        help->OnClickClose();
    }
    OrnGlobal::forceTouch = wasTouch;
}

// The light that shows the cars adapts to the screen's shape: unchanged on 16:9, dimmer on wider
// screens, brighter on narrower ones, by 16/9 over the width-to-height ratio.
TEST_F(MainMenuTest, TheCarLightIsDimmerOnWiderScreensAndBrighterOnNarrowerOnes) {
    OrnGlobal* global = OrnGlobal::Instance();
    ASSERT_NE(global, nullptr);
    struct Case {
        float widthOverHeight, intensity;
    };
    for (const Case c : {Case{16.0f / 9.0f, 2.0f}, Case{21.0f / 9.0f, 2.0f * (16.0f / 21.0f)},
                         Case{4.0f / 3.0f, 2.0f * (16.0f / 12.0f)}}) {
        global->screenWH = c.widthOverHeight;
        GameObject* go = GameObject::Create("CarLight");
        auto* light = go->AddComponent<Light>();
        light->intensity = 2.0f;
        go->AddComponent<CarUILight>();
        engine->RunFrames(1);
        EXPECT_NEAR(light->intensity, c.intensity, 1e-4f) << c.widthOverHeight;
        DestroyImmediate(go);
    }
}

// A pad has no letters: its A on the settings' name field opens the letter picker, and the pad
// alone writes the name there. The D-pad moves the mark (round at the ends of rows and columns),
// A adds, B or Y deletes, Start keeps (the pad's Start also arrives as Escape: it must not close
// the settings), Back drops; a name keeps to its 20 characters and does not start with a space.
namespace {
// A pad's Start, which SDL also reports as an Escape in the same frame; then two frames more.
void PressPadStart(Engine& engine) {
    Input::PressKey(KeyCode::JoystickButton6);
    Input::PressKey(KeyCode::Escape);
    engine.RunFrames(1);
    Input::ReleaseKey(KeyCode::JoystickButton6);
    Input::ReleaseKey(KeyCode::Escape);
    engine.RunFrames(2);
}
} // namespace

// The leaderboard's name takes the pad's letters through the same picker, drawn over the board.
TEST_F(MainMenuTest, APadWritesTheLeaderboardsNameWithTheLetterPicker) {
    DesktopServices::InstallBackends(true);
    DesktopGameServices::Installed()->Authenticate(nullptr);
    LoadMenu();
    DesktopServices::AttachUI();
    ServicesSettings::SetPlayerName("Ann");
    main()->ShowSetUI();
    main()->setUICon.Get()->OnClickRank();
    engine->RunFrames(2);
    LeaderboardUICon* board = Find("Leaderboard")->GetComponent<LeaderboardUICon>();
    NamePicker* picker = NamePicker::Instance();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(board->isOpen());
    Tap(KeyCode::JoystickButton0);
    ASSERT_TRUE(picker->isOpen()) << "the pad's A on the board opens the picker";
    EXPECT_EQ(picker->draft(), "Ann");
    EXPECT_GT(Find("NamePicker")->GetComponent<Canvas>()->sortingOrder,
              Find("Leaderboard")->GetComponent<Canvas>()->sortingOrder)
        << "the picker is drawn over the board";
    Tap(KeyCode::JoystickButton1); // deletes a letter, and does not close the board
    EXPECT_TRUE(board->isOpen());
    EXPECT_EQ(picker->draft(), "An");
    Tap(KeyCode::JoystickButton0); // adds 'A', the marked cell
    // Start keeps the name; the Escape that comes with it leaves the board up.
    PressPadStart(*engine);
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(ServicesSettings::PlayerName(), "AnA");
    EXPECT_TRUE(board->isOpen());
    EXPECT_EQ(TextAt("Leaderboard/Screen/Panel/NameRow/Name"), "AnA");
}

TEST_F(MainMenuTest, APadWritesTheNameWithTheLetterPicker) {
    DesktopServices::InstallBackends(true); // the name lives with the desktop's profile
    DesktopGameServices::Installed()->Authenticate(nullptr);
    LoadMenu();
    ServicesSettings::SetPlayerName("Ann");
    main()->ShowSetUI();
    engine->RunFrames(2);
    NamePicker* picker = NamePicker::Instance();
    ASSERT_NE(picker, nullptr);
    PlayerNameField* field = Find("SetUI/Panel/Name")->GetComponent<PlayerNameField>();
    // Up from Back (the first press shows the focus) to the name's Edit, and A.
    for (int i = 0; i < 3; ++i)
        Tap(KeyCode::UpArrow);
    Tap(KeyCode::JoystickButton0);
    ASSERT_TRUE(picker->isOpen());
    EXPECT_FALSE(field->editing()) << "no text edit with a pad";
    EXPECT_EQ(picker->draft(), "Ann");
    EXPECT_EQ(TextAt("NamePicker/Screen/Panel/Draft"), "Ann_");
    for (int i = 0; i < 4; ++i)
        Tap(i % 2 ? KeyCode::JoystickButton1 : KeyCode::JoystickButton3); // B and Y delete
    EXPECT_EQ(picker->draft(), "");

    Tap(KeyCode::RightArrow); // 'B'
    const std::vector<std::string>& all = NamePicker::Characters();
    struct Step {
        KeyCode key;
        const char* draft; // after it
    } steps[] = {
        {KeyCode::LeftArrow, ""},  // back to the first cell, 'A'
        {KeyCode::UpArrow, ""},    // round to the last row: the digits' row, its first
        {KeyCode::RightArrow, ""}, // '1'
        {KeyCode::JoystickButton0, "1"},
        {KeyCode::DownArrow, "1"}, // round to the first row: 'B'
        {KeyCode::JoystickButton0, "1B"},
        {KeyCode::LeftArrow, "1B"}, // 'A'
        {KeyCode::LeftArrow, "1B"}, // round to the row's end: 'M'
        {KeyCode::JoystickButton0, "1BM"},
        {KeyCode::JoystickButton3, "1B"},
    };
    for (const Step& st : steps) {
        Tap(st.key);
        EXPECT_EQ(picker->draft(), st.draft) << "after key " << static_cast<int>(st.key) << ", marked "
                                             << all[static_cast<size_t>(picker->marked())];
    }
    for (int i = 0; i < 25; ++i)
        Tap(KeyCode::JoystickButton0);
    EXPECT_EQ(picker->draft(), "1BMMMMMMMMMMMMMMMMMM") << "at most 20 characters";

    // Start keeps the name; the Escape that comes with it leaves the settings up.
    PressPadStart(*engine);
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(ServicesSettings::PlayerName(), "1BMMMMMMMMMMMMMMMMMM");
    EXPECT_EQ(TextAt("SetUI/Panel/Name/Value"), "1BMMMMMMMMMMMMMMMMMM");
    EXPECT_TRUE(Active("SetUI"));

    // Back drops what was written; a name does not start with a space.
    Tap(KeyCode::JoystickButton0); // the focus is still on the name's Edit
    ASSERT_TRUE(picker->isOpen());
    for (int i = 0; i < 20; ++i)
        Tap(KeyCode::JoystickButton1);
    picker->OnClickLetter(static_cast<int>(all.size()) - 1); // the space's cell
    EXPECT_EQ(picker->draft(), "");
    Tap(KeyCode::JoystickButton4);
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(ServicesSettings::PlayerName(), "1BMMMMMMMMMMMMMMMMMM");
    EXPECT_TRUE(Active("SetUI"));
}
