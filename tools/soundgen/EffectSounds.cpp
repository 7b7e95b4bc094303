/*
 * Renders each effect from nothing but arithmetic: a method makes a mono clip of fixed length,
 * sums decaying tones and filtered noise into it, and in some cases adds a small room.
 * Mastering::FinishOneShot comes last in each, with the effect's loudness target, so gains inside
 * a method mainly set the balance between its layers. Noise comes from a Random with a constant
 * seed local to the method. Adding or reordering draws therefore changes every later sound in that
 * method, but not the other effects.
 */
#include "tools/soundgen/EffectSounds.h"

#include "tools/soundgen/Drums.h"
#include "tools/soundgen/Instruments.h"
#include "tools/soundgen/Mastering.h"
#include "tools/soundgen/Oscillator.h"
#include "tools/soundgen/Random.h"
#include "tools/soundgen/Reverb.h"
#include "tools/soundgen/Score.h"
#include "tools/soundgen/Svf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace soundgen {

namespace {

// Kept as a float so that `i / kRate` below gives seconds; dividing by the integer rate would give
// whole numbers.
constexpr float kRate = static_cast<float>(Clip::kSampleRate);

// How loud each effect sounds at its loudest (its loudest 400 ms, in LUFS) against the music
// under it: the race's cues a little over the music so they stand out of it without jumping
// at the player, the crash the loudest, the menu's ticks well under it.
constexpr float kMusic = Mastering::kMusicLufs;
constexpr float kCrash = kMusic + 2.0f;
constexpr float kFanfare = kMusic;
constexpr float kStar = kMusic;
constexpr float kResultsStar = kMusic - 2.0f;
constexpr float kLanding = kMusic - 3.0f;
constexpr float kButton = kMusic - 12.0f;
constexpr float kCarouselTick = kMusic - 15.0f;

// Converts seconds to a frame count or index, dropping the fraction: 0.035 s is 1543.5 frames and
// gives 1543. The time must not be negative, since the result is unsigned.
std::size_t At(float seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

// Adds `wet` of a small room to a mono clip, folded back to mono.
void AddRoom(Clip& clip, float wet, float roomSize) {
    // The whole tail is rendered before anything is mixed in, so the room never hears its own
    // output. The dry sound keeps its level, and the clip doesn't grow: what rings past its end is
    // lost, so callers leave spare time after the last note.
    Reverb reverb(roomSize, 0.4f);
    const Clip tail = reverb.RenderOneShot(clip.Samples(), 0);
    for (std::size_t i = 0; i < clip.Frames(); ++i) {
        clip.At(i, 0) += wet * 0.5f * (tail.At(i, 0) + tail.At(i, 1));
    }
}

} // namespace

// A tone and its octave, each with its own oscillator, drop from 1400 Hz towards 900 Hz and are
// down to about 1084 Hz after 12 ms. The noise tick fades in 2 ms, and the 1.5 ms ramp lets the
// clip start from zero without a click.
Clip EffectSounds::Button() {
    Clip clip(1, At(0.12f));
    Oscillator tone;
    Oscillator overtone;
    Random random(0xB077);
    Svf soft(4000.0f, 0.7f);
    for (std::size_t i = 0; i < clip.Frames(); ++i) {
        const float t = i / kRate;
        const float hz = 900.0f + 500.0f * std::exp(-t / 0.012f);
        const float body = tone.Sine(hz) + 0.25f * overtone.Sine(hz * 2.0f);
        const float tick = soft.Low(random.Bipolar()) * std::exp(-t / 0.002f) * 0.4f;
        clip.At(i, 0) = (body * std::exp(-t / 0.022f) + tick) * std::min(t / 0.0015f, 1.0f);
    }
    Mastering::FinishOneShot(clip, kButton, Mastering::kCeilingDbtp);
    return clip;
}

// Three sines that die at different speeds: the ring in 10 ms, the wood in 25 ms, the thump in 40
// ms. At the end of the clip the thump is down to about 1% (exp(-4.5)), so no fade-out is needed.
Clip EffectSounds::CarUIMoveEnd() {
    Clip clip(1, At(0.18f));
    Oscillator wood;
    Oscillator ring;
    Oscillator thump;
    for (std::size_t i = 0; i < clip.Frames(); ++i) {
        const float t = i / kRate;
        const float v = wood.Sine(640.0f) * std::exp(-t / 0.025f) * 0.6f +
                        ring.Sine(1710.0f) * std::exp(-t / 0.01f) * 0.3f +
                        thump.Sine(150.0f + 60.0f * std::exp(-t / 0.01f)) * std::exp(-t / 0.04f) * 0.5f;
        clip.At(i, 0) = v * std::min(t / 0.001f, 1.0f);
    }
    Mastering::FinishOneShot(clip, kCarouselTick, Mastering::kCeilingDbtp);
    return clip;
}

Clip EffectSounds::CarBroken() {
    Clip clip(1, At(1.3f));
    Random random(0xC4A5);

    // Impact: a heavy low thump with a falling pitch.
    double phase = 0.0;
    // Debris: noise whose brightness falls as the crunch settles.
    Svf debris;
    for (std::size_t i = 0; i < clip.Frames(); ++i) {
        const float t = i / kRate;
        // Counts cycles by adding frequency / rate per frame. The pitch falls from 128 Hz to 38
        // Hz, and a sine of frequency times time would bend it wrongly while it moves.
        phase += (38.0f + 90.0f * std::exp(-t / 0.05f)) / kRate;
        const float thump =
            static_cast<float>(std::sin(2.0 * 3.14159265358979 * phase)) * std::exp(-t / 0.16f) * 0.9f;
        // Retuning every 16 frames, about 0.36 ms, follows the falling brightness closely enough
        // without setting the filter for each sample. Frame 0 is included, so the filter is tuned
        // before its first use.
        if (i % 16 == 0) {
            debris.Set(400.0f + 7000.0f * std::exp(-t / 0.12f), 0.8f);
        }
        const float noise =
            debris.Low(random.Bipolar()) * (std::exp(-t / 0.09f) + 0.25f * std::exp(-t / 0.4f));
        // tanh keeps the sum of thump and noise within -1 to 1 and thickens it where they are
        // loudest.
        clip.At(i, 0) = std::tanh(1.3f * (thump + noise * 0.9f)) * std::min(t / 0.0008f, 1.0f);
    }

    // Clatter: loose metal parts hitting the ground, dense at first, then sparse.
    const std::array<float, 4> ratios{1.0f, 2.32f, 4.25f, 6.63f};
    float when = 0.01f;
    // Ends after 16 hits or once the next would start at 1 s or later, leaving the last ones time
    // to ring in the 1.3 s clip.
    for (int hit = 0; hit < 16 && when < 1.0f; ++hit) {
        const float base = random.Range(400.0f, 1800.0f);
        const float tau = random.Range(0.03f, 0.12f);
        const float gain = 0.45f * std::exp(-when / 0.45f) * random.Range(0.5f, 1.0f);
        // Six time constants: the slowest partial has fallen to about 0.25% where the voice stops.
        // Higher partials are weaker and fade sooner, the fourth at a quarter of the gain and 2.8
        // times as fast.
        std::vector<float> voice(At(tau * 6.0f));
        for (std::size_t k = 0; k < ratios.size(); ++k) {
            Oscillator osc(random.Uniform());
            const float partialGain = 1.0f / (1.0f + k);
            for (std::size_t i = 0; i < voice.size(); ++i) {
                const float t = i / kRate;
                voice[i] +=
                    osc.Sine(base * ratios[k]) * partialGain * std::exp(-t / (tau / (1.0f + 0.6f * k)));
            }
        }
        // The partials start at random phases, so the voice would begin with a jump; a ramp of 64
        // frames, about 1.5 ms, hides it.
        for (std::size_t i = 0; i < std::min<std::size_t>(voice.size(), 64); ++i) {
            voice[i] *= i / 64.0f;
        }
        clip.AddVoice(voice, At(when), gain, gain, false);
        // The gap grows with the time already passed: 16.5 to 51.5 ms after the hit at 0.01 s, but
        // 90 to 125 ms after one at 0.5 s.
        when += random.Range(0.015f, 0.05f) + when * 0.15f;
    }
    AddRoom(clip, 0.5f, 0.5f);
    Mastering::FinishOneShot(clip, kCrash, Mastering::kCeilingDbtp);
    return clip;
}

Clip EffectSounds::GameOverStar() {
    Clip clip(1, At(1.1f));
    // G6 struck, the octave a breath later for shimmer, a little sparkle noise on top.
    clip.AddVoice(Instruments::Bell(Score::Hz(91), 1.05f, 1.0f), 0, 1.0f, 1.0f, false);
    clip.AddVoice(Instruments::Bell(Score::Hz(103), 1.0f, 0.45f), At(0.035f), 1.0f, 1.0f, false);
    Random random(0x57A2);
    Svf air(9000.0f, 1.0f);
    // Stops at 0.3 s, where the 60 ms decay has brought the noise below 1% of its start.
    for (std::size_t i = 0; i < At(0.3f); ++i) {
        const float t = i / kRate;
        clip.At(i, 0) +=
            air.Band(random.Bipolar()) * std::exp(-t / 0.06f) * 0.15f * std::min(t / 0.002f, 1.0f);
    }
    AddRoom(clip, 0.35f, 0.6f);
    Mastering::FinishOneShot(clip, kResultsStar, Mastering::kCeilingDbtp);
    return clip;
}

Clip EffectSounds::Star() {
    Clip clip(1, At(0.75f));
    // C6 E6 G6 C7 E7, a fast run upward.
    const std::array<int, 5> notes{84, 88, 91, 96, 100};
    for (std::size_t k = 0; k < notes.size(); ++k) {
        // Rises from 0.6 on the first note to 1.0 on the fifth, which starts at 0.18 s.
        const float velocity = 0.6f + 0.1f * k;
        clip.AddVoice(Instruments::Bell(Score::Hz(notes[k]), 0.45f, velocity), At(0.045f * k), 1.0f, 1.0f,
                      false);
    }
    Random random(0x5747);
    // Glitter: tiny high grains scattered over the run.
    for (int grain = 0; grain < 14; ++grain) {
        const float start = random.Range(0.0f, 0.35f);
        const float hz = random.Range(5000.0f, 9000.0f);
        std::vector<float> voice(At(0.03f));
        Oscillator osc;
        for (std::size_t i = 0; i < voice.size(); ++i) {
            const float t = i / kRate;
            // The half sine is zero at both ends of the 30 ms grain, so it needs no separate fade.
            // The latest grain ends by 0.38 s, well inside the clip.
            voice[i] = osc.Sine(hz) * std::sin(3.14159265f * t / 0.03f);
        }
        clip.AddVoice(voice, At(start), 0.08f, 0.08f, false);
    }
    AddRoom(clip, 0.4f, 0.55f);
    Mastering::FinishOneShot(clip, kStar, Mastering::kCeilingDbtp);
    return clip;
}

Clip EffectSounds::LevelComplete() {
    Clip clip(1, At(2.2f));
    // Triplet pickup into a held C major chord: G4 C5 E5 | G5 . E5 | C major.
    struct Hit {
        // Start and length are in seconds. Hits with the same start sound together: the last five,
        // all at 0.67 s, are the chord, which is held until 1.82 s and leaves the rest of the 2.2
        // s to the room.
        float at;
        float length;
        int midi;
        float velocity;
    };
    const std::array<Hit, 10> hits{{{0.0f, 0.1f, 67, 0.75f},
                                    {0.11f, 0.1f, 72, 0.8f},
                                    {0.22f, 0.1f, 76, 0.85f},
                                    {0.33f, 0.22f, 79, 0.95f},
                                    {0.56f, 0.1f, 76, 0.8f},
                                    {0.67f, 1.15f, 79, 1.0f},
                                    {0.67f, 1.15f, 72, 0.8f},
                                    {0.67f, 1.15f, 76, 0.8f},
                                    {0.67f, 1.15f, 84, 0.7f},
                                    {0.67f, 1.15f, 60, 0.7f}}};
    for (const Hit& h : hits) {
        clip.AddVoice(Instruments::Brass(Score::Hz(h.midi), h.length, h.velocity), At(h.at), 0.3f, 0.3f,
                      false);
    }
    Random random(0xFA2E);
    // Timpani-like low hits on the downbeat and the chord, a cymbal on the chord.
    for (float at : {0.33f, 0.67f}) {
        // Doubling the frequency of note 36 raises it an octave, to note 48. Both hits draw from
        // the same Random, before the cymbal does.
        clip.AddVoice(Drums::Tom(Score::Hz(36) * 2.0f, 0.8f, random), At(at), 0.5f, 0.5f, false);
    }
    clip.AddVoice(Drums::Crash(0.5f, random), At(0.67f), 0.1f, 0.1f, false);
    AddRoom(clip, 0.5f, 0.65f);
    Mastering::FinishOneShot(clip, kFanfare, Mastering::kCeilingDbtp);
    return clip;
}

Clip EffectSounds::CarLuoDi() {
    Clip clip(1, At(0.45f));
    Random random(0x1A4D);
    double phase = 0.0;
    Svf dull(320.0f, 0.7f);
    for (std::size_t i = 0; i < clip.Frames(); ++i) {
        const float t = i / kRate;
        // Cycles are summed as in CarBroken, here for a pitch falling from 95 Hz to 40 Hz.
        phase += (40.0f + 55.0f * std::exp(-t / 0.04f)) / kRate;
        const float body =
            static_cast<float>(std::sin(2.0 * 3.14159265358979 * phase)) * std::exp(-t / 0.11f);
        const float dirt = dull.Low(random.Bipolar()) * std::exp(-t / 0.04f) * 1.5f;
        clip.At(i, 0) = std::tanh(1.4f * (body + dirt)) * std::min(t / 0.001f, 1.0f);
    }
    // Suspension knock: two short rattles just after the tyres hit.
    for (float at : {0.025f, 0.06f}) {
        std::vector<float> knock(At(0.05f));
        Oscillator osc;
        for (std::size_t i = 0; i < knock.size(); ++i) {
            const float t = i / kRate;
            knock[i] = osc.Sine(230.0f) * std::exp(-t / 0.012f) * std::min(t / 0.0005f, 1.0f);
        }
        // Added after the tanh above, so the knocks are not squashed together with the thud. The
        // second starts at 60 ms, while the first, which lasts until 75 ms, is still fading.
        clip.AddVoice(knock, At(at), 0.25f, 0.25f, false);
    }
    Mastering::FinishOneShot(clip, kLanding, Mastering::kCeilingDbtp);
    return clip;
}

} // namespace soundgen
