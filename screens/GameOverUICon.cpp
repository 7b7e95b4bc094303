/*
 * Fills the results screen and writes the run's records to PlayerPrefs. GameOver sets the texts
 * and pictures and calls the SaveLevel methods and CheckLevelComplete, which leave a record alone
 * unless the run improves on it. ShowStar plays out over the following moments and reads starNum
 * and medalAniName, which GameOver and SaveLevelMedal leave for it. Levels of the player's own
 * keep records but feed no totals. WatchSaves begins a wait that Update polls until the writer is
 * done. Buttons that change level or return to the menu set GameData before loading.
 */
#include "screens/GameOverUICon.h"

#include "foundation/ClearSceneData.h"
#include "foundation/GameData.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OwnLevels.h"
#include "foundation/PrefKeys.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"
#include "platform/core/SaveWriter.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"
#include "race/GameCon.h"
#include "race/GhostGap.h"
#include "screens/GapPlot.h"
#include "screens/RaceScreens.h"
#include "services/OrnAdmob.h"
#include "services/OrnAnalysis.h"
#include "services/OrnGameCenter.h"
#include "services/PelNative.h"

#include <algorithm>
#include <cmath>
#include <limits>

void GameOverUICon::Reflect(Reflector& r) {
    r.Field("levelText", &GameOverUICon::levelText);
    r.Field("starsObj", &GameOverUICon::starsObj);
    r.Field("medals", &GameOverUICon::medals);
    r.Field("curMedal", &GameOverUICon::curMedal);
    r.Field("nextMedal", &GameOverUICon::nextMedal);
    r.Field("nextMedalObj", &GameOverUICon::nextMedalObj);
    r.Field("curMedalTime", &GameOverUICon::curMedalTime);
    r.Field("nextMedalTime", &GameOverUICon::nextMedalTime);
    r.Field("medalTipObj", &GameOverUICon::medalTipObj);
    r.Field("medalRootObj", &GameOverUICon::medalRootObj);
    r.Field("medalAni", &GameOverUICon::medalAni);
    r.Field("isNewTime", &GameOverUICon::isNewTime);
    r.Field("bestTime", &GameOverUICon::bestTime);
    r.Field("savedMark", &GameOverUICon::savedMark);
    r.Field("ghostRow", &GameOverUICon::ghostRow);
    r.Field("ghostGapText", &GameOverUICon::ghostGapText);
    r.Field("gapPlot", &GameOverUICon::gapPlot);
    r.Method("OnClickNextLevel", &GameOverUICon::OnClickNextLevel);
    r.Method("OnClickReplay", &GameOverUICon::OnClickReplay);
    r.Method("OnClickBack", &GameOverUICon::OnClickBack);
    r.Method("OnClickShare", &GameOverUICon::OnClickShare);
    r.Method("OnClickEvalution", &GameOverUICon::OnClickEvalution);
}

namespace {
// Lets callers pass references that a scene leaves unset; those are skipped.
void SetActive(const Ref<GameObject>& go, bool active) {
    if (go)
        go->SetActive(active);
}

// Totals come from the store, which anyone can edit: a huge one stops at the int range instead
// of wrapping to a negative number that would then be saved.
int SaturatingTotal(long long stored, long long add) {
    // The sum is made in 64 bits, so it cannot wrap before the clamp: a stored 2147483647 plus 1
    // gives 2147483648 and is cut back to 2147483647.
    const long long sum = stored + add;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

// curM, nextM and nextTime are read only when isMedal is true; the star, best time and completion
// records are handled either way.
void GameOverUICon::GameOver(int _starNum, bool isMedal, float lvTime, int curM, int nextM, float nextTime) {
    starNum = _starNum;
    for (const auto& s : starsObj)
        SetActive(s, false);
    const PrefKeys::LevelKeys keys = GameData::Instance().RaceKeys();
    RaceScreens::SetText(levelText.Get(), keys.label);
    // ShowStar waits before it does anything else, so medalAniName, chosen further down, is in
    // place by the time it is read.
    if (starNum > 0)
        StartCoroutine(ShowStar());
    if (isMedal) {
        if (curMedal && curM >= 0 && static_cast<size_t>(curM) < medals.size())
            curMedal->sprite = medals[static_cast<size_t>(curM)];
        RaceScreens::SetText(curMedalTime.Get(), RaceScreens::Fixed(lvTime, 1) + "s");
        // An index outside the pictures, such as -1 or the size of medals, means there is no
        // further medal to aim for, and the whole group is hidden.
        if (nextM >= 0 && static_cast<size_t>(nextM) < medals.size()) {
            if (nextMedal)
                nextMedal->sprite = medals[static_cast<size_t>(nextM)];
            SetActive(NextMedalGroup(), true);
            RaceScreens::SetText(nextMedalTime.Get(), RaceScreens::Fixed(nextTime, 1) + "s");
        } else {
            SetActive(NextMedalGroup(), false);
        }
        SaveLevelMedal(curM);
    } else {
        SetActive(NextMedalGroup(), false);
        RaceScreens::SetText(curMedalTime.Get(), RaceScreens::Fixed(lvTime, 1) + "s");
        SetActive(medalTipObj, true);
        const std::string& key = keys.medal;
        // The first run without a medal stores a 0 and picks MedalAni0. On later ones the key
        // exists, so medalAniName keeps what it had, and ShowStar plays nothing if that is empty.
        if (!PlayerPrefs::HasKey(key)) {
            medalAniName = "MedalAni0";
            PlayerPrefs::SetInt(key, 0);
        }
    }
    SaveLevelStarNumber(starNum);

    const std::string& bestKey = keys.bestTime;
    float stored = PlayerPrefs::GetFloat(bestKey, 1000.0f);
    // A stored time no run can beat (not a number, infinite, zero or less) counts as none.
    if (!std::isfinite(stored) || stored <= 0.0f)
        stored = 1000.0f;
    float shown = stored;
    // The comparison is strict: equalling a stored 31.5 keeps the record and hides the new-time
    // sign, while 30.2 is saved and becomes the time shown.
    if (lvTime < stored) {
        PlayerPrefs::SetFloat(bestKey, lvTime);
        SetActive(isNewTime, true);
        shown = lvTime;
    } else {
        SetActive(isNewTime, false);
    }
    RaceScreens::SetText(bestTime.Get(), RaceScreens::Fixed(shown, 1) + "s");
    CheckLevelComplete();
}

void GameOverUICon::ShowGhostGap(const GhostGap& gap) {
    SetActive(ghostRow, gap.HasGhost());
    if (!gap.HasGhost())
        return;
    // With a ghost but no gap measured, the row reads as level at 0 instead of keeping old text.
    const float shown = gap.hasGap() ? gap.gap() : 0.0f;
    RaceScreens::SetText(ghostGapText.Get(), GhostGap::LabelText(shown));
    if (ghostGapText)
        ghostGapText->color = GhostGap::LabelColor(shown);
    if (gapPlot)
        gapPlot->Draw(gap.series());
}

// Callers need not check the result: when neither reference is set it is empty, and SetActive
// ignores it.
Ref<GameObject> GameOverUICon::NextMedalGroup() const {
    if (nextMedalObj)
        return nextMedalObj;
    return nextMedal ? Ref<GameObject>(nextMedal->gameObject()) : Ref<GameObject>();
}

void GameOverUICon::SaveLevelMedal(int newMedal) {
    const PrefKeys::LevelKeys keys = GameData::Instance().RaceKeys();
    const std::string& key = keys.medal;
    const bool existed = PlayerPrefs::HasKey(key);
    const int old = PlayerPrefs::GetInt(key, 0);
    // An equal or lower medal changes neither the record nor the total. Going from 1 to 3 stores 3
    // and adds one to the total; a second 3 adds nothing.
    if (old < newMedal) {
        // A level of the player's own adds to no total: the totals open chapters and cars.
        if (newMedal > 2 && !keys.own) {
            const int total = SaturatingTotal(PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0), 1);
            PlayerPrefs::SetInt(PrefKeys::TotalGlodMedalNum, total);
            if (OrnGameCenter* gc = OrnGameCenter::Instance())
                gc->ReportScore(OrnGameConfig::R_Medal(), total);
        }
        PlayerPrefs::SetInt(key, newMedal);
        medalAniName = "MedalAni";
    } else if (!existed) {
        medalAniName = "MedalAni0";
    }
    SetActive(medalTipObj, false);
}

void GameOverUICon::SaveLevelStarNumber(int starNumber) {
    const PrefKeys::LevelKeys keys = GameData::Instance().RaceKeys();
    const std::string& key = keys.star;
    const int old = PlayerPrefs::GetInt(key, 0);
    if (old >= starNumber)
        return;
    if (keys.own) {
        PlayerPrefs::SetInt(key, starNumber);
        return;
    }
    // Adds just the improvement: a level that held 1 star and now has 3 raises a total of 10 to
    // 12. The difference is taken in 64 bits because old comes from the store and may lie near the
    // int limits.
    const int total = SaturatingTotal(PlayerPrefs::GetInt(PrefKeys::TotalStarNum, 0),
                                      static_cast<long long>(starNumber) - old);
    PlayerPrefs::SetInt(PrefKeys::TotalStarNum, total);
    PlayerPrefs::SetInt(key, starNumber);
    if (OrnGameCenter* gc = OrnGameCenter::Instance())
        gc->ReportScore(OrnGameConfig::R_Star(), total);
}

void GameOverUICon::CheckLevelComplete() {
    const PrefKeys::LevelKeys keys = GameData::Instance().RaceKeys();
    const std::string& key = keys.complete;
    // This flag keeps a level from being counted twice: finishing it again returns here, with the
    // total unchanged and no score reported.
    if (PlayerPrefs::GetInt(key, 0) >= 1)
        return;
    if (keys.own) {
        PlayerPrefs::SetInt(key, 1);
        return;
    }
    const int total = SaturatingTotal(PlayerPrefs::GetInt(PrefKeys::TotalCompleteLvNum, 0), 1);
    PlayerPrefs::SetInt(PrefKeys::TotalCompleteLvNum, total);
    if (OrnGameCenter* gc = OrnGameCenter::Instance())
        gc->ReportScore(OrnGameConfig::R_Level(), total);
    PlayerPrefs::SetInt(key, 1);
}

// Paces the reveal. With three stars they appear about 0.3, 0.8 and 1.3 seconds in, and the medal
// follows at 1.8, after the last star's own pause. The sound plays once per star earned, even when
// there is no icon for it.
Coroutine GameOverUICon::ShowStar() {
    co_await WaitForSeconds{0.3f};
    for (int i = 0; i < starNum; ++i) {
        if (static_cast<size_t>(i) < starsObj.size())
            SetActive(starsObj[static_cast<size_t>(i)], true);
        if (OrnAudioManager* audio = OrnAudioManager::Instance())
            audio->PlayEffect(OrnGameConfig::E_GameOverStar, 1.0f);
        co_await WaitForSeconds{0.5f};
    }
    SetActive(medalRootObj, true);
    if (!medalAniName.empty() && medalAni)
        medalAni->Play(medalAniName);
}

void GameOverUICon::OnClickNextLevel() {
    GameData& data = GameData::Instance();
    if (data.IsOwnLevel()) {
        // The next map of the folder, in the grid's order; after the last, the grid again.
        const std::string next = OwnLevels::After(data.ownLevel);
        if (next.empty()) {
            data.isShowSmallLevelUI = true;
            ClearSceneData::LoadLevel(OrnGameConfig::S_Main);
            return;
        }
        // Taken from the next map, not the current one, because the two may use the scenery of
        // different chapters.
        const int scene = OrnGameConfig::RaceSceneOfChapter(OwnLevels::SceneChapter(next));
        // RaceKeys and the level choice live in GameData, so the new level has to be stored before
        // either way of loading below.
        data.ownLevel = next;
        GameCon* gc = GameCon::Instance();
        const Scene* active = SceneManager::GetActiveScene();
        if (gc && active && active->buildIndex() == scene)
            gc->ReplayGame(); // the same scenery: reloaded directly, as a shipped next level is
        else
            ClearSceneData::LoadLevel(scene);
        return;
    }
    // Level 7 still moves on to 8 and reloads the race; from 8 there is no next number, so the
    // menu opens with isShowBigLevelUI set instead of isShowSmallLevelUI.
    if (data.battleSmallLv > 7) {
        data.isShowBigLevelUI = true;
        ClearSceneData::LoadLevel(OrnGameConfig::S_Main);
        return;
    }
    data.battleSmallLv += 1;
    if (GameCon* gc = GameCon::Instance())
        gc->ReplayGame();
}

void GameOverUICon::OnClickReplay() {
    if (GameCon* gc = GameCon::Instance())
        gc->ReplayGame();
}

void GameOverUICon::OnClickBack() {
    GameData::Instance().isShowSmallLevelUI = true;
    ClearSceneData::LoadLevel(OrnGameConfig::S_Main);
}

// The two services are independent: the click is logged even when there is no native sharing to
// call.
void GameOverUICon::OnClickShare() {
    if (PelNative* n = PelNative::Instance())
        n->NativeShare(OrnGameConfig::ShareText_android());
    if (OrnAnalysis* a = OrnAnalysis::Instance())
        a->EventCustom("Click_Share_GameOver");
}

void GameOverUICon::OnClickEvalution() {
    if (PelNative* n = PelNative::Instance())
        n->AppEvalution(OrnGameConfig::android_AppID());
    if (OrnAnalysis* a = OrnAnalysis::Instance())
        a->EventCustom("Click_Review_GameOver");
}

void GameOverUICon::WatchSaves(std::uint64_t ticket) {
    savesTicket = ticket;
    savesSafe = false;
    SetActive(savedMark, false);
    // Checks at once, so a ticket that is already done shows its mark now and not a frame later.
    Update();
}

void GameOverUICon::Update() {
    // Ticket 0 means there is nothing to wait for. Once savesSafe is set, later frames leave here
    // without asking the writer, so the mark and the log line come once per watched ticket.
    if (savesSafe || savesTicket == 0 || !SaveWriter::IsDone(savesTicket))
        return;
    savesSafe = true;
    SetActive(savedMark, true);
    Debug::Log("Results: the run is saved");
}

void GameOverUICon::OnDestroy() {
    // Tied to the screen's destruction and not to one button, so replay, next level and back need
    // no ad call of their own.
    if (OrnAdmob* ad = OrnAdmob::Existing())
        ad->ShowInterstitialRandom(0.8f);
}
