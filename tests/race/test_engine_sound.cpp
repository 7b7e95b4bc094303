// The engine note heard through the loopback mixer: silent before the start, rising in pitch
// with the throttle. And the whole mix of a race, music, engine and effects together, recorded
// and read with a loudness meter: it never comes within 1 dB of full scale.

#include "RaceFixture.h"

#include "foundation/OrnEvents.h"
#include "foundation/PrefKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/physics/Rigidbody.h"
#include "race/CarSound.h"
#include "tools/InputTrack.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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

// What a meter reads from a recording of the mix (interleaved stereo float).
struct MixLevels {
    double seconds = 0;
    double integrated = -200; // LUFS
    double truePeak = -200;   // dBTP
    double samplePeak = -200; // dBFS
};
MixLevels Meter(const std::vector<float>& mix) {
    MixLevels m;
    const size_t frames = mix.size() / 2;
    m.seconds = static_cast<double>(frames) / 44100.0;
    ebur128_state* st = ebur128_init(2, 44100, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float(st, mix.data(), frames);
    const std::vector<float> flush(2 * 2205, 0.0f); // the oversampling filter's tail
    ebur128_add_frames_float(st, flush.data(), flush.size() / 2);
    ebur128_loudness_global(st, &m.integrated);
    double tp = 0, sp = 0;
    for (unsigned c = 0; c < 2; ++c) {
        double v = 0;
        ebur128_true_peak(st, c, &v);
        tp = std::max(tp, v);
        ebur128_sample_peak(st, c, &v);
        sp = std::max(sp, v);
    }
    ebur128_destroy(&st);
    m.truePeak = 20 * std::log10(std::max(tp, 1e-10));
    m.samplePeak = 20 * std::log10(std::max(sp, 1e-10));
    return m;
}

class RaceMixTest : public RaceTest {
protected:
    // A player's game: music and sound on, mixed by the loopback device, everything recorded.
    void SetUp() override {
        RaceTest::SetUp();
        NewEngine(false, AudioModule::Mode::Loopback);
        if (AudioModule::Current()->mode() != AudioModule::Mode::Loopback)
            GTEST_SKIP() << "OpenAL has no loopback device here";
        AudioModule::Current()->backend().Record(&recording);
    }
    void TearDown() override {
        if (AudioModule* audio = AudioModule::Current())
            audio->backend().Record(nullptr);
        RaceTest::TearDown();
    }
    std::vector<float> recording;
};
} // namespace

// The loudest moments of a race: the star chimes and the finish fanfare over the race music
// and the engine at full throttle, the results screen's stars, and a crash.
TEST_F(RaceMixTest, ARecordedRaceNeverComesWithinOneDecibelOfFullScale) {
    InputTrack track;
    std::string error;
    ASSERT_TRUE(track.LoadFile(std::string(GHOSTRIDGE_SOURCE_ASSETS) + "/MapObject/Map/Map1_1.inputs", error))
        << error;
    StartLevel(1, 1, track.carId);
    for (int f = 0; f < track.FrameCount() && (f == 0 || gc()->isStartGame); ++f) {
        Input::SetAnalogAxis("Vertical", track.At(f).throttle);
        Input::SetAnalogAxis("Horizontal", track.At(f).pitch);
        engine->RunFrames(1);
    }
    Input::SetAnalogAxis("Vertical", 0.0f);
    Input::SetAnalogAxis("Horizontal", 0.0f);
    ASSERT_FALSE(gc()->isFailed);
    ASSERT_EQ(gc()->starNumber, 3) << "the three star chimes are part of the mix";
    engine->RunFrames(5 * 60); // the fanfare and the results screen's stars

    // Then a crash: on its roof onto the road a second into the next try.
    StartLevel(1, 1, track.carId);
    Input::SetAnalogAxis("Vertical", 1.0f);
    engine->RunFrames(60);
    const Vector3 p = car()->CarPosition();
    car()->body()->SetRotation(Quaternion::Euler(180, 0, 0));
    car()->body()->SetPosition(p + Vector3(0, 0.3f, 0));
    engine->RunFrames(3 * 60);
    Input::SetAnalogAxis("Vertical", 0.0f);
    EXPECT_TRUE(gc()->isFailed) << "the crash sound is part of the mix";

    const MixLevels m = Meter(recording);
    std::printf(
        "[figure] race mix: %.1f s, %.1f LUFS integrated, true peak %.2f dBTP, sample peak %.2f dBFS\n",
        m.seconds, m.integrated, m.truePeak, m.samplePeak);
    EXPECT_GT(m.seconds, 20.0) << "the whole race was recorded";
    EXPECT_GT(m.integrated, -24.0) << "the music and the engine are heard";
    EXPECT_LE(m.truePeak, -1.0);
}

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
