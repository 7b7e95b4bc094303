#pragma once
// A real race in a headless engine: the game's own assets and scenes, a Bullet world, the null
// mixer and the UI's layout and events, stepped at exactly 1/60 s a frame.

#include "app/components/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/SaveWriter.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/RenderComponents.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/GameServices.h"
#include "platform/services/OsBridge.h"
#include "platform/services/RecordingAdSdk.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UIModule.h"
#include "race/CarController.h"
#include "race/CarManager.h"
#include "race/GameCon.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

class RaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        RegisterAllComponents();
        // The process id keeps runs of the suite side by side (other checkouts) off each other's files.
        dataDir = ::testing::TempDir() + "/race-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dataDir);
        NewEngine();
    }
    void TearDown() override {
        engine.reset();
        Debug::SetEchoToStderr(true);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // A fresh process on the same data folder: what a player restarting the game gets.
    // drawsNothing: as the headless game runs, with the picture-only work skipped; audio: the
    // mixer (Loopback for a test that listens to what was played).
    void NewEngine(bool drawsNothing = false, AudioModule::Mode audio = AudioModule::Mode::Null) {
        engine.reset();
        EngineOptions o;
        o.drawsNothing = drawsNothing;
        o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
        o.dataPath = dataDir;
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        engine->AddModule(std::make_unique<InputModule>());
        engine->AddModule(std::make_unique<UIModule>());
        engine->AddModule(std::make_unique<PhysicsModule>());
        engine->AddModule(AudioModule::Create(audio));
        analytics = &RecordingAnalytics::InstallNew();
        services = &RecordingGameServices::InstallNew();
        os = &RecordingOsBridge::InstallNew();
        ads = RecordingAdSdk::InstallNew();
        GameData::Instance(); // the boot step
    }

    // Loads the race scene of a level and lets its set-up run.
    void StartLevel(int chapter, int level, int car = 6) {
        GameData& d = GameData::Instance();
        d.battleBigLv = chapter;
        d.battleSmallLv = level;
        d.SetBattleCar(car);
        engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(chapter));
        engine->RunFrames(2);
    }

    // The saves of the frames run so far, on disk (they are written on the writer thread).
    static void SavesOnDisk() { ASSERT_TRUE(SaveWriter::Flush(std::chrono::seconds(10))); }

    GameCon* gc() const { return GameCon::Instance(); }
    CarController* car() const {
        return gc() && gc()->carManager ? gc()->carManager->roleCar.Get() : nullptr;
    }

    std::unique_ptr<Engine> engine;
    std::string dataDir;
    RecordingAnalytics* analytics = nullptr;
    RecordingGameServices* services = nullptr;
    RecordingOsBridge* os = nullptr;
    std::shared_ptr<RecordingAdSdk> ads;
};
