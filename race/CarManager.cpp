#include "race/CarManager.h"

#include "foundation/GameData.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OwnLevels.h"
#include "foundation/PrefKeys.h"
#include "platform/core/Application.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/JSONBinary.h"
#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/SaveWriter.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "race/CarController.h"
#include "race/CarReplay.h"
#include "race/FinishPointCon.h"
#include "race/GameCon.h"
#include "race/GhostTag.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "race/ReplayCheck.h"
#include "services/OrnRecords.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

void CarManager::Reflect(Reflector& /*r*/) {}

std::string CarManager::FilePath() {
    return Application::persistentDataPath() + "/Editor/Replay/";
}

std::string CarManager::DefaultFilePath() {
    return Application::streamingAssetsPath() + "/Replay/";
}

std::string CarManager::CurLvReplayJsonPath() const {
    const GameData& d = GameData::Instance();
    if (d.IsOwnLevel())
        return OwnLevels::GhostFile(d.ownLevel);
    return FilePath() + "Replay_" + std::to_string(d.battleBigLv) + "_" + std::to_string(d.battleSmallLv) +
           ".json";
}

std::string CarManager::CurLvInputsPath() const {
    // Beside the player's replay, whichever level it is of (a shipped one or one of their own).
    std::string path = CurLvReplayJsonPath();
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0)
        path.resize(path.size() - 5);
    return path + ".inputs";
}

std::string CarManager::DefaultLvReplayJsonPath() const {
    const GameData& d = GameData::Instance();
    if (d.IsOwnLevel())
        return OwnLevels::DefaultGhostFile(d.ownLevel);
    return DefaultFilePath() + "Replay_" + std::to_string(d.battleBigLv) + "_" +
           std::to_string(d.battleSmallLv) + ".json";
}

void CarManager::InitData() {
    tipIsYou = Ref<GameObject>(InstantiatePath("GameUI/TipYou", transform()));
    CreatCar();
    isStartGame = false;
    auto& bus = OrnEvents::Instance();
    bus.AddAction(OrnGameConfig::N_CarOil, this, &CarManager::CarOil);
    bus.AddAction(OrnGameConfig::N_CarRotationForce, this, &CarManager::CarRotationForce);
    bus.AddAction(OrnGameConfig::N_CarBrake, this, &CarManager::CarBrake);

    replayDatas.clear();
    oldReplayDatas.clear();
    isSaveReplayData = false;
    replayData = JSONNode::Object();
    replayData.Add("CarID", JSONNode::Int(GameData::Instance().battleCar));

    // A file that cannot be read (damaged, or without samples) counts as absent: the player's
    // own then gets replaced by the next finish, and a shipped one is simply not raced.
    std::error_code ec;
    const std::string user = CurLvReplayJsonPath();
    const std::string shipped = DefaultLvReplayJsonPath();
    // Without a player data folder (a race driven again by a tool or the records server) there
    // is no player's replay to read, and none is written.
    isUserReplayExists = Application::hasPersistentDataPath() && std::filesystem::is_regular_file(user, ec) &&
                         ReadReplay(user);
    userReplayTime = isUserReplayExists ? oldReplayData["GameTime"].AsFloat() : 0.0f;
    isReplayExists =
        isUserReplayExists || (std::filesystem::is_regular_file(shipped, ec) && ReadReplay(shipped));
    // "Race the record": the world record's replay is the ghost; the player's own file still
    // decides whether this run is saved.
    if (const OrnRecords* records = OrnRecords::Existing()) {
        const GameData& d = GameData::Instance();
        const std::string world =
            d.IsOwnLevel() ? "" : records->RecordGhostFile(d.battleBigLv, d.battleSmallLv);
        if (!world.empty() && ReadReplay(world)) {
            isReplayExists = true;
            racingWorldRecord = true;
            Debug::LogDeveloper("CarManager: the ghost is the world record of " +
                                std::to_string(d.battleBigLv) + "-" + std::to_string(d.battleSmallLv));
        }
    }

    if (isReplayExists) {
        if (GameCon* gc = GameCon::Instance(); gc && gc->groundManager)
            gc->groundManager->ReplayCar();
        const int carId = oldReplayData["CarID"].AsInt();
        GameObject* ghost = InstantiatePath("RoleCar/RoleCar" + std::to_string(carId), transform());
        if (ghost) {
            carReplay = Ref<CarReplay>(ghost->AddComponent<CarReplay>());
            if (roleCar)
                carReplay->UpdatePosition(roleCar->CarPosition());
            GameObject* tag = GameObject::Create("GhostTag", transform());
            tag->SetLayer(ghost->layer());
            ghostTag = Ref<GhostTag>(tag->AddComponent<GhostTag>());
            ghostTag->target = Ref<Transform>(ghost->transform());
            ghostTag->text = GhostTag::TextFor(isUserReplayExists, oldReplayData["GameTime"].AsFloat());
            ghostGap.SetGhost(oldReplayDatas, roleCar ? roleCar->CarPosition() : oldReplayDatas.front().pos,
                              oldReplayData["GameTime"].AsFloat());
        } else {
            // No template for the recorded car: race without a ghost rather than half of one.
            isReplayExists = false;
            oldReplayDatas.clear();
        }
        oldReplayIndex = 0;
    }
    bus.AddAction(OrnGameConfig::N_ChangeCar_InGame, this, &CarManager::OnChangeCar);
    bus.AddAction(OrnGameConfig::N_EatStar, this, &CarManager::OnEatStar);
}

void CarManager::OnEatStar() {
    if (GameCon* gc = GameCon::Instance(); gc && roleCar && ghostGap.HasGhost())
        ghostGap.AtStar(gc->GameTime(), roleCar->CarPosition());
}

bool CarManager::ReadReplay(const std::string& path) {
    JSONParseResult r = JSONBinary::LoadFile(path);
    if (!r.ok()) {
        Debug::Log("CarManager: replay not used: " + r.error);
        return false;
    }
    const JSONNode& samples = r.node["PosData"];
    if (!samples.IsArray() || samples.Count() == 0) {
        Debug::Log("CarManager: replay not used: " + path + " holds no samples");
        return false;
    }
    std::vector<ReplayData> read;
    read.reserve(static_cast<size_t>(samples.Count()));
    for (int i = 0; i < samples.Count(); ++i) {
        const JSONNode& s = samples[i];
        ReplayData d;
        d.pos = Vector3(s["pos_x"].AsFloat(), s["pos_y"].AsFloat(), s["pos_z"].AsFloat());
        d.rotation = Vector3(s["rot_x"].AsFloat(), s["rot_y"].AsFloat(), s["rot_z"].AsFloat());
        d.showTail = s["showTail"].AsBool();
        d.time = s["time"].AsFloat();
        read.push_back(d);
    }
    // A run that cannot have happened on this level (a finishing time no run can beat, NaN
    // positions, a clock running backwards) would be kept as the best run for ever: such a file
    // counts as absent too, and the next finish replaces it.
    GameCon* gc = GameCon::Instance();
    const MapInfo* map = gc && gc->groundManager ? gc->groundManager->GetMapInfo() : nullptr;
    float finishZ = std::numeric_limits<float>::quiet_NaN();
    if (gc && gc->groundManager && gc->groundManager->firstRoad)
        if (const auto* finish = gc->groundManager->firstRoad->GetComponentInChildren<FinishPointCon>(true))
            finishZ = finish->transform()->position().z;
    std::string why;
    if (!ReplayCheck::Plausible(read, r.node["GameTime"].AsFloat(), Time::fixedDeltaTime(), map, finishZ,
                                &why)) {
        Debug::Log("CarManager: replay not used: " + path + ": " + why);
        return false;
    }
    oldReplayDatas = std::move(read);
    oldReplayData = std::move(r.node);
    return true;
}

void CarManager::CreatCar() {
    GameData& data = GameData::Instance();
    // The stored car may name a car this build does not have (an edited or newer store): race
    // the default car rather than no car.
    if (data.battleCar != PrefKeys::DefaultBattleCar &&
        Resources::FindFile(typeid(Template), "RoleCar/RoleCar" + std::to_string(data.battleCar)).empty()) {
        Debug::Log("CarManager: no car template \"RoleCar/RoleCar" + std::to_string(data.battleCar) +
                   "\"; racing the default car " + std::to_string(PrefKeys::DefaultBattleCar));
        data.battleCar = PrefKeys::DefaultBattleCar;
    }
    const int car = data.battleCar;
    const std::string path = "RoleCar/RoleCar" + std::to_string(car);
    loadError.clear();
    GameObject* go = InstantiatePath(path, transform());
    if (!go) {
        Debug::Log("CarManager: no car template \"" + path + "\"");
        loadError = "there is no car template \"" + path + "\"";
        return;
    }
    if (!go->GetComponent<CarController>()) {
        loadError = "the car template \"" + path + "\" has no CarController on its root";
        Destroy(go);
        return;
    }
    GameCon* gc = GameCon::Instance();
    if (gc && gc->groundManager && gc->groundManager->GetMapInfo())
        go->transform()->SetPosition(gc->groundManager->GetMapInfo()->startPosition);
    roleCar = Ref<CarController>(go->GetComponent<CarController>());
    if (roleCar) {
        roleCar->InitData();
        roleCar->recordInputs = &runInputs;
    }
    if (gc)
        gc->UpdateCameraTarget(go->transform());
    if (tipIsYou)
        tipIsYou->transform()->SetPosition(go->transform()->position());
}

void CarManager::StartGame() {
    isStartGame = true;
    // One sample a physics step: room for twice the level's slowest medal time, so recording
    // never grows the buffer during a normal run (a slower one still just grows it).
    float limit = 60.0f;
    if (GameCon* gc = GameCon::Instance(); gc && gc->groundManager)
        if (const MapInfo* info = gc->groundManager->GetMapInfo(); info && !info->levelTime.empty())
            limit = *std::max_element(info->levelTime.begin(), info->levelTime.end());
    const float seconds = std::clamp(2.0f * limit, 30.0f, 1200.0f);
    const size_t steps = static_cast<size_t>(seconds / Time::fixedDeltaTime()) + 1;
    replayDatas.reserve(steps);
    runInputs.Clear();
    runInputs.car = GameData::Instance().battleCar;
    runInputs.spans.reserve(steps);
    runInputsWhole = true;
    if (GameCon* gc = GameCon::Instance())
        gc->StartGame();
    // Started inside a physics step whose FixedUpdate already passed here: that step moves the
    // car, so it gets its sample too (one sample per physics step from the start).
    if (Time::inFixedTimeStep() && lastFixedStep == Time::timeAsDouble())
        StepRace();
    if (roleCar)
        roleCar->StartGame();
    if (tipIsYou)
        tipIsYou->SetActive(false);
}

void CarManager::CarOil(const PelArg& _oil) {
    if (!std::holds_alternative<float>(_oil)) {
        Debug::Log("CarManager: N_CarOil needs a float");
        return;
    }
    const float value = std::get<float>(_oil);
    if (!roleCar)
        return;
    roleCar->UpdateInputeVertical(value);
    if (!isStartGame && std::fabs(value) > 0.5f) {
        StartGame();
        roleCar->StartRun();
    }
}

void CarManager::CarRotationForce(const PelArg& _force) {
    if (!std::holds_alternative<float>(_force)) {
        Debug::Log("CarManager: N_CarRotationForce needs a float");
        return;
    }
    if (roleCar)
        roleCar->inputHorizontal = std::get<float>(_force);
}

void CarManager::CarBrake(const PelArg& _isBrake) {
    if (!std::holds_alternative<bool>(_isBrake)) {
        Debug::Log("CarManager: N_CarBrake needs a bool");
        return;
    }
    const bool value = std::get<bool>(_isBrake);
    if (!roleCar)
        return;
    roleCar->isBrake = value;
    if (!isStartGame && value) {
        StartGame();
        roleCar->StartRun();
    }
}

void CarManager::OnChangeCar() {
    if (isStartGame)
        runInputsWhole = false;
    if (roleCar)
        roleCar->DestroyCar();
    CreatCar();
    // The saved run must name the car that drives it, or its ghost would come back as another.
    replayData.Add("CarID", JSONNode::Int(GameData::Instance().battleCar));
}

void CarManager::GapAtFinish() {
    if (GameCon* gc = GameCon::Instance(); gc && roleCar && ghostGap.HasGhost())
        ghostGap.AtFinish(gc->GameTime(), roleCar->CarPosition());
}

void CarManager::GameCompelete() {
    isStartGame = false;
    GapAtFinish();
    SaveReplayFile();
}

void CarManager::GameFailure() {
    isStartGame = false;
    if (isReplayExists && carReplay)
        carReplay->FinishReplay();
}

float CarManager::RoleSpeed() const {
    return roleCar ? roleCar->Speed() : 0.0f;
}

Vector3 CarManager::RolePosition() const {
    return roleCar ? roleCar->CarPosition() : Vector3::zero;
}

bool CarManager::IsRunFoward() const {
    return roleCar && roleCar->IsRunFoward();
}

void CarManager::FixedUpdate() {
    lastFixedStep = Time::timeAsDouble();
    if (isStartGame)
        StepRace();
}

void CarManager::StepRace() {
    GameCon* gc = GameCon::Instance();
    const float clock = gc ? gc->GameTime() : 0.0f;
    if (roleCar) {
        ReplayData s;
        s.showTail = roleCar->isShowTail;
        s.time = clock;
        s.pos = roleCar->CarPosition();
        s.rotation = roleCar->CarRotation();
        replayDatas.push_back(s);
        ghostGap.Step(clock, s.pos);
    }
    if (!isReplayExists || !carReplay || carReplay->isFinish || oldReplayDatas.empty())
        return;
    const int count = static_cast<int>(oldReplayDatas.size());
    if (oldReplayIndex < count) {
        const int i = oldReplayIndex;
        ++oldReplayIndex;
        // The cursor moves one sample a step; the clock only decides whether this step shows
        // the sample just reached or holds the one before.
        if (oldReplayIndex < count && oldReplayDatas[static_cast<size_t>(oldReplayIndex)].time < clock)
            ShowSample(oldReplayDatas[static_cast<size_t>(oldReplayIndex)]);
        else
            ShowSample(oldReplayDatas[static_cast<size_t>(i)]);
    } else {
        carReplay->FinishReplay();
        ShowSample(oldReplayDatas.back());
    }
}

void CarManager::ShowSample(const ReplayData& s) {
    carReplay->UpdatePosition(s.pos);
    carReplay->UpdateAngle(s.rotation);
    carReplay->EnableTailEffect(s.showTail);
}

void CarManager::SaveReplayFile() {
    if (isSaveReplayData)
        return;
    isSaveReplayData = true;
    GameCon* gc = GameCon::Instance();
    const float clock = gc ? gc->GameTime() : 0.0f;
    if (isUserReplayExists) {
        // The file keeps the time rounded to 7 significant digits: compare the clock as it
        // would be stored, or a run of the same step count would count as faster.
        if (JSONNode::Float(clock).AsFloat() < userReplayTime) {
            Debug::LogDeveloper("新的记录~~~~");
            SaveJson();
        }
        return;
    }
    Debug::LogDeveloper("保存记录~~~~");
    SaveJson();
}

bool CarManager::ReplayBytes(const JSONNode& root, const std::vector<ReplayData>& samples, float gameTime,
                             std::string& bytes, std::string& error) {
    JSONNode file = root;
    JSONNode list = JSONNode::Array();
    list.Reserve(static_cast<int>(samples.size()));
    for (const ReplayData& d : samples) {
        JSONNode s = JSONNode::Object();
        s.Reserve(8);
        s.AppendEntry("pos_x", JSONNode::Float(d.pos.x));
        s.AppendEntry("pos_y", JSONNode::Float(d.pos.y));
        s.AppendEntry("pos_z", JSONNode::Float(d.pos.z));
        s.AppendEntry("rot_x", JSONNode::Float(d.rotation.x));
        s.AppendEntry("rot_y", JSONNode::Float(d.rotation.y));
        s.AppendEntry("rot_z", JSONNode::Float(d.rotation.z));
        s.AppendEntry("showTail", JSONNode::Bool(d.showTail));
        s.AppendEntry("time", JSONNode::Float(d.time));
        list.Append(std::move(s));
    }
    file.Add("PosData", std::move(list));
    file.Add("GameTime", JSONNode::Float(gameTime));
    return JSONBinary::SaveToBinary(file, &bytes, &error);
}

void CarManager::SaveJson() {
    // Without a player data folder (a race driven again by a tool or the records server) no
    // player's replay is written.
    if (!Application::hasPersistentDataPath())
        return;
    GameCon* gc = GameCon::Instance();
    const float gameTime = gc ? gc->GameTime() : 0.0f;
    // The file is made and written on the writer thread, after the records this finish queued:
    // the finish frame hands over a copy of the samples and goes on (a long run is thousands of
    // samples, each seven numbers formatted to their stored precision).
    const std::string path = CurLvReplayJsonPath();
    JSONNode root = replayData;
    std::vector<ReplayData> samples = replayDatas;
    replayData.Add("GameTime", JSONNode::Float(gameTime));
    AtomicFile::RemoveStaleTemps(path);
    // The player's new best goes to the world's boards too (when online records are on); its
    // submission is made on the records worker, from copies, like the file on the writer.
    if (OrnRecords* records = OrnRecords::Existing();
        records && runInputsWhole && !GameData::Instance().IsOwnLevel()) {
        const GameData& d = GameData::Instance();
        OrnRecords::FinishedRun run;
        run.chapter = d.battleBigLv;
        run.level = d.battleSmallLv;
        run.car = root["CarID"].AsInt();
        run.stars = gc ? gc->starNumber : 0;
        run.time = gameTime;
        run.inputs = runInputs;
        run.root = root;
        run.samples = samples;
        records->OfferRun(std::move(run));
    }
    SaveWriter::QueueMade(path, [root = std::move(root), samples = std::move(samples),
                                 gameTime](std::string& bytes, std::string& error) {
        return ReplayBytes(root, samples, gameTime, bytes, error);
    });
    // The inputs go beside the replay they drive, after it; a run whose car was changed midway
    // has none, and an older file there no longer belongs to the replay.
    const std::string inputs = CurLvInputsPath();
    if (runInputsWhole) {
        SaveWriter::Queue(inputs, runInputs.ToJson());
    } else {
        std::error_code ec;
        std::filesystem::remove(inputs, ec);
    }
}
