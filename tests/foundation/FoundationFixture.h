#pragma once
// An engine on the foundation fixture assets: the game's own scene order with small probe
// components in the race scenes.

#include "app/components/GameComponents.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Stands in for a race scene's listeners: subscribes like the race controller and HUD do, once
// during its own set-up, and never unsubscribes.
class RaceProbe : public Component {
public:
    static inline std::vector<std::string> log;
    static inline int resumeRuns = 0;
    static inline int loads = 0;
    int id = 0;

    void Awake() override {
        id = ++loads;
        auto& bus = OrnEvents::Instance();
        bus.AddAction(OrnGameConfig::N_EatStar, this, &RaceProbe::OnEatStar);
        // The one shared handler of a race scene, added again on every load.
        bus.AddAction(OrnGameConfig::N_GameResume, &RaceProbe::SharedResume);
    }
    void OnEatStar() { log.push_back("star@" + std::to_string(id)); }
    static void SharedResume(const PelArg&) {
        ++resumeRuns;
        Time::SetTimeScale(1);
    }
    static void Reflect(Reflector&) {}
};

inline EngineOptions Options(const char* assets) {
    EngineOptions o;
    o.assetsPath = assets;
    o.openLogFile = false;
    return o;
}

class FoundationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        RaceProbe::log.clear();
        RaceProbe::resumeRuns = 0;
        RaceProbe::loads = 0;
        RegisterGameComponents();
        ComponentRegistry::Register<RaceProbe>("RaceProbe");
        engine = std::make_unique<Engine>(Options(GHOSTRIDGE_TEST_FIXTURES "/foundation"));
    }
    void TearDown() override {
        engine.reset();
        Debug::SetEchoToStderr(true);
    }
    std::string ActiveSceneName() const { return engine->activeScene()->name(); }

    std::unique_ptr<Engine> engine;
};
