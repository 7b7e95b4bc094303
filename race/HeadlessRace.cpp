/*
 * Runs a race without a window by building an engine, loading a level's scene into it and
 * advancing it frame by frame. Open has to succeed before Step or Drive has any effect, and each
 * Open drops the engine of the one before. The choice of level and car travels through the shared
 * GameData, and the outcome is read back from the scene's GameCon. Every failure in Open closes
 * the engine again, so a half-built race is not left behind.
 */
#include "race/HeadlessRace.h"

#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/ui/UIModule.h"
#include "race/CarController.h"
#include "race/CarManager.h"
#include "race/GameCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"

HeadlessRace::HeadlessRace() = default;

HeadlessRace::~HeadlessRace() {
    Close();
}

void HeadlessRace::Close() {
    m_engine.reset();
}

std::string HeadlessRace::MapPath(int chapter, int level) {
    return "MapObject/Map/Map" + std::to_string(chapter) + "_" + std::to_string(level);
}

std::string HeadlessRace::CarPath(int car) {
    return "RoleCar/RoleCar" + std::to_string(car);
}

bool HeadlessRace::Open(int chapter, int level, int car, const std::string& dataDir, std::string& error,
                        const std::function<bool(std::string& error)>& prepare) {
    Close();
    EngineOptions o;
    o.dataPath = dataDir;
    o.openLogFile = false;
    o.drawsNothing = true;
    m_engine = std::make_unique<Engine>(o);
    m_engine->AddModule(std::make_unique<InputModule>());
    auto ui = std::make_unique<UIModule>();
    ui->buildDrawListEachFrame = false; // nothing is drawn
    m_engine->AddModule(std::move(ui));
    m_engine->AddModule(std::make_unique<PhysicsModule>());
    m_engine->AddModule(AudioModule::Create(AudioModule::Mode::Null));
    // Runs before the lookups below, so a map it puts in place is found by them.
    if (prepare && !prepare(error)) {
        Close();
        return false;
    }
    const std::string map = MapPath(chapter, level);
    if (chapter < 1 || level < 1 || !Resources::TryLoad<Template>(map)) {
        error =
            "no level " + std::to_string(chapter) + "-" + std::to_string(level) + " (no map \"" + map + "\")";
        Close();
        return false;
    }
    if (!Resources::TryLoad<Template>(CarPath(car))) {
        error = "no car " + std::to_string(car) + " (no template \"" + CarPath(car) + "\")";
        Close();
        return false;
    }
    // Has to be set before the scene loads, because GroundManager builds the map's path from these
    // numbers.
    GameData& d = GameData::Instance();
    d.battleBigLv = chapter;
    d.battleSmallLv = level;
    d.battleCar = car;
    // The axes are not part of the engine object built here, so they are put to rest for the new
    // race.
    Input::SetAnalogAxis("Vertical", 0.0f);
    Input::SetAnalogAxis("Horizontal", 0.0f);
    m_engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(chapter));
    m_engine->RunFrames(2);
    const GameCon* gc = race();
    // A scene can load and still lack its map or car; Drive needs the car, so that counts as a
    // failure.
    if (!gc || !gc->groundManager || !gc->groundManager->GetMapInfo() || !gc->carManager ||
        !gc->carManager->roleCar) {
        error = "the race of " + std::to_string(chapter) + "-" + std::to_string(level) + " did not set up";
        Close();
        return false;
    }
    return true;
}

void HeadlessRace::Step() {
    if (m_engine)
        m_engine->RunFrames(1);
}

GameCon* HeadlessRace::race() const {
    return m_engine ? GameCon::Instance() : nullptr;
}

DrivenRun HeadlessRace::Drive(const RunInputs& inputs, int graceSteps) {
    DrivenRun r;
    GameCon* gc = race();
    CarManager* manager = gc ? gc->carManager.Get() : nullptr;
    CarController* car = manager ? manager->roleCar.Get() : nullptr;
    // Without an open race the result keeps its defaults: neither finished nor failed, 0 steps.
    if (!car)
        return r;
    // The car holds a plain pointer to the caller's inputs, so it is taken back before returning.
    car->playInputs = &inputs;
    // The start as a press between two steps makes it (a touch button): the throttle first,
    // which also sets the exhaust the first sample shows, then the race.
    car->UpdateInputeVertical(inputs.At(0).throttle);
    manager->StartGame();
    car->StartRun();
    // Inputs of 600 steps with 120 grace steps give at most 720 steps, 12 seconds at 1/60 s each.
    const int limit = inputs.StepCount() + graceSteps;
    while (r.steps < limit && gc->isStartGame && !gc->isFailed) {
        Step();
        ++r.steps;
    }
    r.failed = gc->isFailed;
    // A run stopped by the limit still has isStartGame set, so it comes out as neither finished
    // nor failed.
    r.finished = !gc->isFailed && !gc->isStartGame;
    r.stars = gc->starNumber;
    r.time = gc->gameTime;
    car->playInputs = nullptr;
    return r;
}
