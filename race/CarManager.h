#pragma once
// Owns the player's car: creates it at the level's start, hands it the driver's input, starts
// the race on the first decisive input, records one sample per physics step, saves the run as
// the level's replay when it is the first or a faster finish, and plays the best earlier run
// back as a ghost on the second road.

#include "foundation/PelArg.h"
#include "platform/core/Component.h"
#include "platform/core/JSONNode.h"
#include "platform/core/Ref.h"
#include "race/GhostGap.h"
#include "race/ReplayData.h"
#include "race/RunInputs.h"

#include <string>
#include <vector>

class CarController;
class CarReplay;
class GhostTag;
class Reflector;

class CarManager : public Component {
public:
    Ref<CarController> roleCar;
    bool isStartGame = false;
    Ref<CarReplay> carReplay;
    JSONNode replayData;
    bool isSaveReplayData = false;
    std::vector<ReplayData> replayDatas;
    bool isUserReplayExists = false;
    bool isReplayExists = false;
    JSONNode oldReplayData;
    std::vector<ReplayData> oldReplayDatas;
    int oldReplayIndex = 0;
    Ref<GameObject> tipIsYou;
    // What the car drove with, step by step, since the start (saved beside the replay). Not
    // whole once the car was changed during the run: such a run cannot be driven again.
    RunInputs runInputs;
    bool runInputsWhole = true;
    // The finishing time in the player's own replay (0 without one): a run is saved when faster.
    float userReplayTime = 0;
    // The ghost is the world record's replay ("Race the record").
    bool racingWorldRecord = false;
    // The tag floating over the ghost, and the time gap to it along the track.
    Ref<GhostTag> ghostTag;
    GhostGap ghostGap;

    void InitData();
    void CreatCar();
    void StartGame();
    void CarOil(const PelArg& _oil);
    void CarRotationForce(const PelArg& _force);
    void CarBrake(const PelArg& _isBrake);
    void GameCompelete();
    void GameFailure();
    // The last gap to the ghost, taken at the finish line.
    void GapAtFinish();
    void SaveReplayFile();
    // Queues the run as the level's replay file on the writer thread (SaveWriter).
    void SaveJson();
    // The replay file of `samples` under `root` (which holds "CarID"): "PosData", then "GameTime".
    static bool ReplayBytes(const JSONNode& root, const std::vector<ReplayData>& samples, float gameTime,
                            std::string& bytes, std::string& error);

    float RoleSpeed() const;
    Vector3 RolePosition() const;
    bool IsRunFoward() const;
    std::string CurLvReplayJsonPath() const;
    std::string DefaultLvReplayJsonPath() const;
    // The inputs file beside the player's replay: "Replay_{c}_{l}.inputs" (a level of the
    // player's own: beside its ghost).
    std::string CurLvInputsPath() const;
    static std::string FilePath();
    static std::string DefaultFilePath();

    void FixedUpdate() override;

    // Why the player's car cannot race ("" when it can): no template, or no CarController on it.
    std::string loadError;

    static void Reflect(Reflector& r);

private:
    void OnChangeCar();
    void OnEatStar();
    // Reads a replay file into the ghost's samples; false when it cannot serve as one.
    bool ReadReplay(const std::string& path);
    void ShowSample(const ReplayData& s);
    // One physics step of the race: a sample recorded, the ghost moved on.
    void StepRace();
    // The fixed time of the last physics step whose FixedUpdate ran here (-1 before any).
    double lastFixedStep = -1;
};
