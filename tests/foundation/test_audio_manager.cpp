// The music and effect switches, heard through the loopback mixer.

#include "FoundationFixture.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/PrefKeys.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/PlayerPrefs.h"

#include <cmath>

namespace {
// Gives its tests an engine whose mixer can be read back as samples, so they can check what is
// heard as well as what the manager reports.
class AudioManagerTest : public FoundationTest {
protected:
    // Adds the loopback module before the manager is asked for, then runs Initial() by hand. A
    // test that needs a stored switch has to write it to PlayerPrefs before calling this.
    OrnAudioManager* Boot() {
        engine->AddModule(AudioModule::Create(AudioModule::Mode::Loopback));
        OrnAudioManager* a = OrnAudioManager::Instance();
        a->Initial();
        return a;
    }
    // Root mean square over the rendered mix: samples 0.3 and -0.3 give 0.3, where a plain average
    // would cancel to 0. An empty mix counts as silence instead of dividing by zero.
    static float Rms(int frames = 2205) {
        const auto mix = AudioModule::Current()->Render(frames);
        double sum = 0;
        for (float s : mix)
            sum += static_cast<double>(s) * s;
        return mix.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(mix.size())));
    }
};
} // namespace

TEST_F(AudioManagerTest, FirstStartHasBothSwitchesOnAndLoadsBothFolders) {
    OrnAudioManager* a = Boot();
    EXPECT_TRUE(a->IsMusicOn());
    EXPECT_TRUE(a->IsSoundOn());
    EXPECT_EQ(a->dicBGM.count("GameBG"), 1u);
    EXPECT_EQ(a->dicBGM.count("MainBg"), 1u);
    EXPECT_EQ(a->dicEffect.count("E_Star"), 1u);
    ASSERT_TRUE(a->audioSource);
    EXPECT_TRUE(a->audioSource->loop);
}

TEST_F(AudioManagerTest, MusicOffSelectsButPlaysNothingAndSwitchingOnPlaysFromTheStart) {
    PlayerPrefs::SetInt(PrefKeys::IsMusicOn, 0);
    OrnAudioManager* a = Boot();
    a->PlayBgm(OrnGameConfig::E_BGM_GAME);
    engine->RunFrames(3);
    // The clip is chosen even while music is off, which is what lets the switch start it later
    // without another PlayBgm.
    EXPECT_EQ(a->audioSource->clip, a->dicBGM["GameBG"]);
    // The shipped music is Ogg and streams: its samples are never held whole.
    ASSERT_TRUE(a->dicBGM["GameBG"]);
    EXPECT_TRUE(a->dicBGM["GameBG"]->isStreamed());
    EXPECT_FALSE(a->audioSource->isPlaying());
    EXPECT_EQ(Rms(), 0.0f);

    a->OnOffMusic();
    // The fallback -1 tells a key that was never written from a stored 0 or 1.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::IsMusicOn, -1), 1);
    EXPECT_TRUE(a->audioSource->isPlaying());
    // Three frames have run since PlayBgm, so a position this near zero shows that no time was
    // counted while music was off.
    EXPECT_LT(a->audioSource->time(), 0.02f);
    EXPECT_GT(Rms(), 0.05f);

    a->OnOffMusic(); // off again stops at once
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::IsMusicOn, -1), 0);
    EXPECT_FALSE(a->audioSource->isPlaying());
    EXPECT_EQ(Rms(), 0.0f);
}

TEST_F(AudioManagerTest, SoundOffPlaysNoEffectAndUnknownNamesAreHarmless) {
    OrnAudioManager* a = Boot();
    a->PlayEffect(OrnGameConfig::E_Star);
    EXPECT_EQ(a->audioSource->oneShotsPlaying(), 1);
    EXPECT_GT(Rms(441), 0.05f);

    a->OnOffSound();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::IsSoundOn, -1), 0);
    // Without these frames the star from before the switch could still be counted below, and a
    // count of 0 could not prove that the new calls were refused.
    engine->RunFrames(10); // the first star has ended
    a->PlayEffect(OrnGameConfig::E_Star);
    a->PlayEffect("NoSuchClip");
    EXPECT_EQ(a->audioSource->oneShotsPlaying(), 0);
    EXPECT_FALSE(Debug::HasLineContaining("NoSuchClip")); // with sound off the name is not even looked up
}

TEST_F(AudioManagerTest, StopBgmIsSafeOnceTheSourceIsGone) {
    OrnAudioManager* a = Boot();
    a->PlayBgm(OrnGameConfig::E_BGM_MAIN);
    EXPECT_TRUE(a->audioSource->isPlaying());
    a->StopBGM();
    EXPECT_FALSE(a->audioSource->isPlaying());
    // Only the source component is destroyed and the manager stays. The two calls after it have no
    // expectation of their own: returning without a crash is the result.
    DestroyImmediate(a->audioSource.Get());
    a->StopBGM();
    a->PlayBgm(OrnGameConfig::E_BGM_MAIN);
}
