// Playback through the module: timing behaviour in the null mixer and the loopback device
// alike, and the mixed sound itself measured through the loopback device.

#include "AudioTestSupport.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"

#include <string>

namespace {

// Runs the same timing tests on the null mixer and the loopback device, then measures rendered
// sound on the loopback device alone. In both fixtures the engine exists before SetUp, which
// creates the module, hands it to the engine and only then adds the source. The timing tests move
// time on with engine frames and look at play state, position and voice counts. The measuring
// tests run no engine frames: playback moves on only as they render, so the frames each call
// consumes decide which part of a clip is heard.
class AudioModeTest : public ::testing::TestWithParam<AudioModule::Mode> {
protected:
    void SetUp() override {
        auto m = AudioModule::Create(GetParam());
        // Create can return a module in another mode than the one asked for. Skipping then keeps
        // the loopback run from repeating the null run under the wrong name.
        if (m->mode() != GetParam())
            GTEST_SKIP() << "OpenAL loopback device unavailable here (" << Debug::Lines().back() << ")";
        module = m.get();
        engine->AddModule(std::move(m));
        source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    std::unique_ptr<Engine> engine = MakeAudioEngine();
    // Borrowed: the engine owns the module once SetUp has moved it in. It stays null when SetUp
    // skips.
    AudioModule* module = nullptr;
    AudioSource* source = nullptr;
};

// Gives each run a readable suffix in place of an index. GoogleTest needs these names to be unique
// and free of punctuation.
std::string ModeName(const ::testing::TestParamInfo<AudioModule::Mode>& info) {
    return info.param == AudioModule::Mode::Null ? "Null" : "Loopback";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, AudioModeTest,
                         ::testing::Values(AudioModule::Mode::Null, AudioModule::Mode::Loopback), ModeName);

TEST_P(AudioModeTest, ClipEndsWhenItsLengthHasPassed) {
    source->clip = SineClip(440, 0.25f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    engine->RunSeconds(0.1);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.1f, 0.02f);
    // Brings the total to 0.3 s, past the 0.25 s clip.
    engine->RunSeconds(0.2);
    EXPECT_FALSE(source->isPlaying());
    // A clip that has ended reports position zero, not its length, and its voice is given back.
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_EQ(module->backend().activeVoices(), 0);

    // Twice the pitch, half the time.
    source->pitch = 2;
    source->Play();
    // At pitch 2 the 0.25 s clip lasts 0.125 s, so it must still sound at 0.1 s and be over at
    // 0.15 s.
    engine->RunSeconds(0.1);
    EXPECT_TRUE(source->isPlaying());
    engine->RunSeconds(0.05);
    EXPECT_FALSE(source->isPlaying());
}

TEST_P(AudioModeTest, LoopPauseRestartAndStop) {
    source->clip = SineClip(440, 0.25f);
    source->loop = true;
    source->Play();
    engine->RunSeconds(0.6);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.1f, 0.02f); // 0.6 s into a 0.25 s loop

    source->Pause();
    // A paused source counts as not playing, yet it keeps its position: the half second that
    // follows must not move it.
    EXPECT_FALSE(source->isPlaying());
    engine->RunSeconds(0.5);
    EXPECT_NEAR(source->time(), 0.1f, 0.02f);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());

    source->Play(); // from the beginning
    EXPECT_LT(source->time(), 0.005f);
    engine->RunSeconds(0.05);
    EXPECT_NEAR(source->time(), 0.05f, 0.02f);

    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // The count is read after one more frame, so a voice released during the frame rather than
    // inside Stop also passes.
    engine->RunFrames(1);
    EXPECT_EQ(module->backend().activeVoices(), 0);
}

TEST_P(AudioModeTest, StopLeavesOneShotsAndDestroyEndsEverything) {
    source->clip = SineClip(440, 1.0f);
    source->loop = true;
    source->Play();
    source->PlayOneShot(SineClip(660, 0.2f));
    source->PlayOneShot(SineClip(880, 0.4f));
    EXPECT_EQ(source->oneShotsPlaying(), 2);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->oneShotsPlaying(), 2);
    // 0.3 s falls between the two lengths: the 0.2 s one-shot is over and the 0.4 s one still
    // sounds.
    engine->RunSeconds(0.3);
    EXPECT_EQ(source->oneShotsPlaying(), 1);

    source->Play();
    source->PlayOneShot(SineClip(660, 1.0f));
    // Three voices: the restarted loop, the 0.4 s one-shot with about 0.1 s left, and the new one.
    EXPECT_EQ(module->backend().activeVoices(), 3);
    DestroyImmediate(source->gameObject());
    engine->RunFrames(1);
    EXPECT_EQ(module->backend().activeVoices(), 0);
}

TEST_P(AudioModeTest, OneShotsBeyondTheLimitReplaceTheOldest) {
    auto clip = SineClip(440, 1.0f);
    // No time passes between the calls and the clip lasts a second, so none ends by itself. The
    // count can stay at the limit only if later shots take the place of earlier ones.
    for (int i = 0; i < AudioSource::kMaxOneShots + 3; ++i)
        source->PlayOneShot(clip);
    EXPECT_EQ(source->oneShotsPlaying(), AudioSource::kMaxOneShots);
    EXPECT_EQ(module->backend().activeVoices(), AudioSource::kMaxOneShots);
}

TEST_P(AudioModeTest, TemplateNamesTheClipByResourcePathAndPlaysOnAwake) {
    auto tpl = Template::Parse(R"({"name": "Engine", "components": [{"type": "AudioSource",
        "clip": "Formats/tone", "loop": true, "volume": 0.25, "pitch": 1.5, "playOnAwake": true}]})",
                               "engine.json");
    ASSERT_NE(tpl, nullptr);
    GameObject* go = Instantiate(tpl);
    ASSERT_NE(go, nullptr);
    auto* s = go->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->clip, nullptr);
    // The clip takes its name from the last part of the resource path, without the folder.
    EXPECT_EQ(s->clip->name(), "tone");
    EXPECT_TRUE(s->loop);
    EXPECT_FLOAT_EQ(s->volume, 0.25f);
    EXPECT_FLOAT_EQ(s->pitch, 1.5f);
    // No frame has run yet, so playOnAwake must have started the sound during Instantiate.
    EXPECT_TRUE(s->isPlaying());
    engine->RunSeconds(1.0); // loops past the 0.2 s clip
    EXPECT_TRUE(s->isPlaying());

    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    // An inactive source cannot start sound that deactivation could no longer stop.
    s->Play();
    s->PlayOneShot(s->clip);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(module->backend().activeVoices(), 0);
    // The warning names the object by the template's "name" field, here 'Engine'.
    EXPECT_TRUE(Debug::HasLineContaining(
        "AudioSource.Play on 'Engine': the source is disabled or its object inactive"));
    go->SetActive(true); // plays on awake again
    EXPECT_TRUE(s->isPlaying());
}

// ---------------------------------------------------------------- measured sound

namespace {

// Measures samples read back from the mixer, so every test here is skipped when the loopback
// device cannot be opened.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto m = AudioModule::Create(AudioModule::Mode::Loopback);
        if (m->mode() != AudioModule::Mode::Loopback)
            GTEST_SKIP() << "OpenAL loopback device unavailable here (" << Debug::Lines().back() << ")";
        module = m.get();
        engine->AddModule(std::move(m));
        source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    // Lets gain changes settle (OpenAL fades them over a few samples), then measures.
    std::vector<float> Measure(int frames = 8820) {
        // These 2048 frames are thrown away but still move playback on: Measure(4410) uses up 6458
        // frames of a clip.
        module->Render(2048);
        auto s = module->Render(frames);
        // Copied out, so the result stays valid whatever later renders do.
        return {s.begin(), s.end()};
    }
    std::unique_ptr<Engine> engine = MakeAudioEngine();
    AudioModule* module = nullptr;
    AudioSource* source = nullptr;
};

} // namespace

TEST_F(LoopbackTest, LoopSoundsAtItsVolumeAndStopOrMuteIsSilence) {
    EXPECT_TRUE(AllZero(Measure())); // nothing playing yet
    source->clip = SineClip(440, 0.5f);
    source->loop = true;
    source->Play();
    // Later levels are compared with this one, so the checks don't depend on the mixer's absolute
    // gain.
    const double full = LeftRms(Measure());
    EXPECT_GT(full, 0.05);
    // Well past the clip's length: a loop without a seam keeps its level.
    module->Render(44100);
    EXPECT_NEAR(LeftRms(Measure()), full, full * 0.02);

    source->volume = 0.5f;
    // Volume scales the amplitude linearly, so half the volume gives half the RMS.
    EXPECT_NEAR(LeftRms(Measure()) / full, 0.5, 0.05);

    source->mute = true;
    EXPECT_TRUE(AllZero(Measure()));
    // No Play follows, so the sound can return only if muting left the loop running.
    source->mute = false;
    source->volume = 1;
    EXPECT_NEAR(LeftRms(Measure()), full, full * 0.02);

    source->Stop();
    EXPECT_TRUE(AllZero(Measure()));
}

TEST_F(LoopbackTest, PitchTwoDoublesTheFrequency) {
    source->clip = SineClip(440, 1.0f, 0.25f, 22050);
    source->loop = true;
    source->Play();
    // A sine changes sign twice per cycle, so 440 Hz gives 880 crossings per second. The clip's
    // own rate of 22050 must not alter the pitch heard.
    const double base = LeftCrossingsPerSecond(Measure(22050));
    EXPECT_NEAR(base, 880, 880 * 0.03);
    source->pitch = 2;
    EXPECT_NEAR(LeftCrossingsPerSecond(Measure(22050)) / base, 2.0, 0.05);
}

TEST_F(LoopbackTest, OverlappingOneShotsSum) {
    auto clip = SineClip(440, 0.5f);
    source->PlayOneShot(clip);
    const double one = LeftRms(Measure(4410));
    EXPECT_GT(one, 0.05);
    module->Render(44100); // let it end
    EXPECT_TRUE(AllZero(Measure(4410)));

    // Started together, the same clip twice adds up in phase: twice the amplitude.
    source->PlayOneShot(clip);
    source->PlayOneShot(clip);
    EXPECT_NEAR(LeftRms(Measure(4410)) / one, 2.0, 0.1);

    // And a one-shot over the looping main clip is heard over it.
    module->Render(44100);
    source->clip = SineClip(440, 0.5f);
    source->loop = true;
    source->Play();
    const double music = LeftRms(Measure(4410));
    source->PlayOneShot(SineClip(1000, 0.5f));
    const double both = LeftRms(Measure(4410));
    // Tones of different frequency add by power, not amplitude: two equal levels give about 1.41
    // times one, against 2 for the in-phase pair above.
    EXPECT_NEAR(both, std::sqrt(music * music + one * one), music * 0.1);
    // Stopping the music leaves the effect playing.
    source->Stop();
    // The effect has 22050 frames. The two measures since it started use 6458 + 4253 = 10711 of
    // them, so it is still sounding.
    EXPECT_NEAR(LeftRms(Measure(2205)), one, one * 0.1);
}

TEST_F(LoopbackTest, PlayRestartsFromTheBeginning) {
    // A tone for 0.2 s, then 0.8 s of silence.
    source->clip = SineClip(440, 0.2f, 0.25f, 44100, 0.8f);
    source->Play();
    EXPECT_GT(LeftRms(Measure(4410)), 0.05);
    module->Render(22050); // into the silent part
    EXPECT_TRUE(AllZero(Measure(4410)));
    EXPECT_TRUE(source->isPlaying());
    source->Play();
    EXPECT_LT(source->time(), 0.001f);
    EXPECT_GT(LeftRms(Measure(4410)), 0.05);
}

TEST_F(LoopbackTest, StereoClipKeepsItsChannels) {
    // Samples are interleaved, left at even indices. Only those are filled, so the right channel
    // stays zero.
    std::vector<int16_t> s(44100 * 2, 0);
    for (size_t i = 0; i < s.size(); i += 2)
        s[i] = static_cast<int16_t>(
            8000 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i / 2) / 44100));
    source->clip = AudioClip::FromPcm16("left", 2, 44100, std::move(s));
    source->loop = true;
    source->Play();
    const auto mix = Measure();
    double right = 0;
    // The peak is taken rather than the RMS, so even one leaked sample on the right counts.
    for (size_t i = 1; i < mix.size(); i += 2)
        right = std::max(right, static_cast<double>(std::fabs(mix[i])));
    EXPECT_GT(LeftRms(mix), 0.1);
    EXPECT_LT(right, 1e-4);
}
