// The engine note heard through the loopback mixer: silent before the start, rising in pitch
// with the throttle.

#include "RaceFixture.h"

#include "foundation/OrnEvents.h"
#include "foundation/PrefKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/PlayerPrefs.h"
#include "race/CarSound.h"

#include <cmath>

namespace {
// Upward zero crossings a second of the left channel, and the level, of a stretch of the mix.
struct Heard {
    float crossingsPerSecond = 0;
    float rms = 0;
};
Heard Listen(int frames) {
    const auto mix = AudioModule::Current()->Render(frames);
    Heard h;
    int crossings = 0;
    double sum = 0;
    for (size_t i = 2; i < mix.size(); i += 2) {
        if (mix[i - 2] < 0 && mix[i] >= 0)
            ++crossings;
        sum += static_cast<double>(mix[i]) * mix[i];
    }
    h.crossingsPerSecond = static_cast<float>(crossings) * 44100.0f / static_cast<float>(frames);
    h.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(mix.size() / 2)));
    return h;
}
} // namespace

TEST_F(RaceTest, TheEnginesPitchRisesWithTheThrottle) {
    engine.reset();
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    o.dataPath = dataDir;
    o.openLogFile = false;
    engine = std::make_unique<Engine>(o);
    PlayerPrefs::SetInt(PrefKeys::IsMusicOn, 0); // the engine alone
    PlayerPrefs::SetInt(PrefKeys::IsSoundOn, 0);
    engine->AddModule(std::make_unique<InputModule>());
    engine->AddModule(std::make_unique<PhysicsModule>());
    engine->AddModule(AudioModule::Create(AudioModule::Mode::Loopback));
    GameData::Instance();
    StartLevel(1, 1);
    ASSERT_EQ(AudioModule::Current()->mode(), AudioModule::Mode::Loopback);
    CarSound* sound = car()->GetComponentInChildren<CarSound>();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->carAudioSource && sound->carAudioSource->clip) << "the car's engine clip";

    engine->RunFrames(10);
    EXPECT_LT(Listen(2205).rms, 1e-4f) << "the engine is silent before the start";

    // The keyboard drives the race on the desktop: the HUD posts the throttle axis every step.
    Input::PressKey(KeyCode::UpArrow);
    engine->RunFrames(30); // the race starts and the volume eases up
    Input::ReleaseKey(KeyCode::UpArrow);
    engine->RunFrames(90); // off the throttle: the note falls back to the bottom of its range
    const float idlePitch = sound->carAudioSource->pitch;
    const Heard idle = Listen(4410);
    Input::PressKey(KeyCode::UpArrow);
    engine->RunFrames(60);
    const Heard revving = Listen(4410);
    EXPECT_GT(idle.rms, 0.01f);
    EXPECT_LT(idlePitch, sound->pitchMin + 0.1f);
    EXPECT_GT(sound->carAudioSource->pitch, sound->pitchMin + 0.8f * sound->deltaPitch);
    EXPECT_GT(revving.crossingsPerSecond, idle.crossingsPerSecond * 1.6f)
        << idle.crossingsPerSecond << " -> " << revving.crossingsPerSecond;
    std::printf("[figure] engine note: %.0f crossings/s at pitch %.2f, %.0f at full throttle (pitch %.2f)\n",
                idle.crossingsPerSecond, idlePitch, revving.crossingsPerSecond, sound->carAudioSource->pitch);
}
