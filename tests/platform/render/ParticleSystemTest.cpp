// Particle simulation, headless: emission, bursts, lifetimes, gravity and spaces.

#include "RenderTestFixture.h"

#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"

#include <cmath>
#include <limits>

namespace {
ParticleSystem* MakeSystem() {
    auto* ps = GameObject::Create("Particles")->AddComponent<ParticleSystem>();
    ps->randomSeed = 7;
    ps->rateOverTime = 0;
    ps->startLifetime = 10;
    return ps;
}
} // namespace

TEST_F(HeadlessRenderTest, EmissionRateAndBursts) {
    ParticleSystem* ps = MakeSystem();
    ps->rateOverTime = 10;
    ps->burstTimes = {0.0f, 0.5f};
    ps->burstCounts = {5, 3};
    ps->duration = 1;
    ps->loop = false;
    engine->RunFrames(1); // Start and the first step
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 5);
    engine->RunSeconds(1.0);
    // Ten from the rate over the one-second cycle, plus both bursts; then the cycle ends.
    EXPECT_EQ(ps->particleCount(), 18);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isAlive());
    engine->RunSeconds(1.0);
    EXPECT_EQ(ps->particleCount(), 18);
}

// Whatever a scene or code asks for (two billion particles, a rate of 1e30, NaN), a system holds
// at most kMaxParticles and never works through more than it has room for.
TEST_F(HeadlessRenderTest, AbsurdCountsAndRatesAreHeldToTheSystemsCapacity) {
    constexpr int kAll = ParticleSystem::kMaxParticles;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        int maxParticles;
        float rate;
        int burst;
        int held; // particles after three frames
    };
    for (const Case c : {Case{2147483647, 1e9f, 0, kAll}, Case{2147483647, 3.07e17f, 2147483647, kAll},
                         Case{2147483647, kInf, 0, 0}, Case{2147483647, std::nanf(""), 2147483647, kAll},
                         Case{-5, 1e9f, 10, 0}}) {
        ParticleSystem* ps = MakeSystem();
        ps->maxParticles = c.maxParticles;
        ps->rateOverTime = c.rate;
        ps->burstTimes = {0.0f};
        ps->burstCounts = {c.burst};
        engine->RunFrames(3);
        EXPECT_EQ(ps->particleCount(), c.held) << c.rate << " " << c.burst;
        ps->gameObject()->SetActive(false);
    }
}

TEST_F(HeadlessRenderTest, LoopingBurstsRepeatEachCycle) {
    ParticleSystem* ps = MakeSystem();
    ps->burstTimes = {0.25f};
    ps->burstCounts = {2};
    ps->duration = 1;
    engine->RunSeconds(3.0);
    EXPECT_EQ(ps->particleCount(), 6);
}

TEST_F(HeadlessRenderTest, ParticlesDieAndStopEndsEmission) {
    ParticleSystem* ps = MakeSystem();
    ps->startLifetime = 0.5f;
    ps->rateOverTime = 20;
    engine->RunSeconds(2.0);
    // Only the last half second's particles are alive.
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    engine->RunSeconds(0.6);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isAlive());
    ps->Play();
    engine->RunSeconds(0.25);
    EXPECT_GT(ps->particleCount(), 0);
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(HeadlessRenderTest, PausedTimeStopsTheSimulation) {
    ParticleSystem* ps = MakeSystem();
    ps->rateOverTime = 10;
    engine->RunSeconds(1.0);
    const int n = ps->particleCount();
    Time::SetTimeScale(0);
    engine->RunSeconds(1.0);
    EXPECT_EQ(ps->particleCount(), n);
    Time::SetTimeScale(1);
}

TEST_F(HeadlessRenderTest, GravityCapAndSimulationSpace) {
    ParticleSystem* ps = MakeSystem();
    ps->playOnAwake = false;
    ps->startSpeed = 0;
    ps->gravityModifier = 1;
    ps->maxParticles = 3;
    engine->RunFrames(1);
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 3); // capped
    ps->Simulate(1.0f);
    EXPECT_NEAR(ps->particles()[0].position.y, -9.81f, 1e-3f);

    // Moving the emitter drags local particles along; world ones stay where they were born.
    ParticleSystem* local = MakeSystem();
    ParticleSystem* world = MakeSystem();
    world->simulationSpace = ParticleSystemSimulationSpace::World;
    for (ParticleSystem* p : {local, world}) {
        p->playOnAwake = false;
        p->startSpeed = 0;
    }
    engine->RunFrames(1);
    local->Emit(1);
    world->Emit(1);
    local->transform()->SetPosition({5, 0, 0});
    world->transform()->SetPosition({5, 0, 0});
    EXPECT_EQ(local->bounds().center, Vector3(5, 0, 0));
    EXPECT_EQ(world->bounds().center, Vector3(0, 0, 0));
}

// With nothing to draw them, systems hold no particles, but a system that does not loop still
// ends its cycle on time.
TEST(ParticlesNothingDraws, KeepOnlyTheirClock) {
    EngineOptions o;
    o.assetsPath = RenderFixtures();
    o.drawsNothing = true;
    Engine engine(o);
    RegisterRenderComponents();
    ParticleSystem* ps = MakeSystem();
    ps->rateOverTime = 10;
    ps->burstTimes = {0.0f};
    ps->burstCounts = {5};
    ps->duration = 1;
    ps->loop = false;
    engine.RunSeconds(0.5);
    EXPECT_TRUE(ps->isPlaying());
    ps->Emit(3);
    engine.RunFrames(1);
    EXPECT_EQ(ps->particleCount(), 0);
    engine.RunSeconds(0.6);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isAlive());
}
