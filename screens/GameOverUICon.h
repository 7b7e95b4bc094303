#pragma once
// The results screen: the level, the stars one by one, the time and medal, the best time; and
// the one place where a level's records and the running totals are saved.

#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "screens/CanvasCon.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GapPlot;
class GhostGap;
class Image;
class Reflector;
class Text;
class UIAnimation;
class UISprite;

class GameOverUICon : public CanvasCon {
public:
    Ref<Text> levelText;
    std::vector<Ref<GameObject>> starsObj;
    int starNum = 0;
    std::vector<std::shared_ptr<UISprite>> medals;
    Ref<Image> curMedal;
    Ref<Image> nextMedal;
    // What is shown or hidden with the next medal (its label, picture and time); the picture's
    // own object when not set.
    Ref<GameObject> nextMedalObj;
    Ref<Text> curMedalTime;
    Ref<Text> nextMedalTime;
    Ref<GameObject> medalTipObj;
    Ref<GameObject> medalRootObj;
    Ref<UIAnimation> medalAni;
    std::string medalAniName;
    Ref<GameObject> isNewTime;
    Ref<Text> bestTime;
    std::uint64_t savesTicket = 0;
    // Shown once this run's records and replay are on disk (optional; the saves are written on
    // the writer thread after the finish frame).
    Ref<GameObject> savedMark;
    bool savesSafe = false;
    // The race against the ghost: the gap at the finish and its plot along the track, in a row
    // shown only when a ghost raced.
    Ref<GameObject> ghostRow;
    Ref<Text> ghostGapText;
    Ref<GapPlot> gapPlot;

    void GameOver(int _starNum, bool isMedal, float lvTime, int curM, int nextM, float nextTime);
    // The gap to the ghost as the run left it (taken at the finish line), or no ghost.
    void ShowGhostGap(const GhostGap& gap);
    void SaveLevelStarNumber(int starNumber);
    void SaveLevelMedal(int newMedal);
    void CheckLevelComplete();
    Coroutine ShowStar();
    void OnClickNextLevel();
    void OnClickReplay();
    void OnClickBack();
    void OnClickShare();
    void OnClickEvalution();

    // The saves of this finish end with `ticket` (SaveWriter): savesSafe turns true, and
    // savedMark shows, once it is done.
    void WatchSaves(std::uint64_t ticket);
    void Update() override;
    void OnDestroy() override;
    static void Reflect(Reflector& r);

private:
    Ref<GameObject> NextMedalGroup() const;
};
