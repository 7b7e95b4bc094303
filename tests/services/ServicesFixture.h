#pragma once
// An engine on the game's own assets with every game component registered, for the tests that
// drive a service wrapper against a recording double. A test's own SetUp calls this one first,
// then installs its doubles.

#include "app/components/GameComponents.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"

#include <gtest/gtest.h>

#include <memory>

class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        RegisterGameComponents();
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
    }
    void TearDown() override { Debug::SetEchoToStderr(true); }

    std::unique_ptr<Engine> engine;
};
