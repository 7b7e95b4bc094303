/*
 * Synthesizes a looping piece from chord and lead tables held in memory. Render walks the bars
 * once, turning each bar's chord and lead entry into instrument and drum voices laid into a Mixer
 * by beat, and notes where the kicks fall. Those frames then shape the duck envelope, which has to
 * be set before Mix adds the reverb and echo; mastering comes last, on the finished clip. One
 * Random feeds the pads, drums and velocities, so the order of calls is part of the sound.
 */
#include "tools/soundgen/RaceTheme.h"

#include "tools/soundgen/Drums.h"
#include "tools/soundgen/Instruments.h"
#include "tools/soundgen/Mastering.h"
#include "tools/soundgen/Mixer.h"
#include "tools/soundgen/PingPongDelay.h"
#include "tools/soundgen/Random.h"
#include "tools/soundgen/Reverb.h"
#include "tools/soundgen/Score.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace soundgen {

namespace {

// Times are in beats, the start counted from the bar line. Render sounds a lead note for 90% of
// its length, which leaves a gap before the next.
struct Note {
    double beat;
    double length;
    int midi;
};

// Pad notes run low to high, which gives the arpeggio its shape when it picks them by index. The
// voicings are inverted to stay between 53 and 69, so chords change by small steps.
struct Chord {
    std::array<int, 4> pad; // voicing, MIDI
    int root;               // bass note, MIDI
};

const Chord kAm{{57, 60, 64, 69}, 45};
const Chord kF{{53, 57, 60, 65}, 41};
const Chord kC{{55, 60, 64, 67}, 36};
const Chord kG{{55, 59, 62, 67}, 43};
const Chord kDm{{53, 57, 62, 65}, 38};
const Chord kE{{56, 59, 64, 68}, 40};

// A A' | B | C (breakdown, turning on E back to A minor) | A''.
const std::array<Chord, 20> kChords{kAm, kF,  kC, kG, kAm, kF, kC,  kG, kDm, kG,
                                    kC,  kAm, kF, kG, kAm, kE, kAm, kF, kC,  kG};

// Values equal bar / 4, so each section lasts four bars and the order here is the order of play.
enum Section { kA = 0, kA2 = 1, kB = 2, kBreak = 3, kA3 = 4 };

// The lead, one bar per line, beats within the bar.
using Bar = std::vector<Note>;
const Bar kMotifAm{{0.0, 0.5, 76}, {0.5, 0.5, 81}, {1.0, 0.5, 79},
                   {1.5, 0.5, 76}, {2.0, 0.5, 74}, {2.5, 1.0, 76}};
const Bar kMotifF{{0.0, 0.5, 72}, {0.5, 0.5, 74}, {1.0, 0.5, 76},
                  {1.5, 0.5, 77}, {2.0, 1.0, 76}, {3.0, 1.0, 72}};
const Bar kMotifC{{0.0, 0.5, 76}, {0.5, 0.5, 79}, {1.0, 0.5, 76},
                  {1.5, 0.5, 74}, {2.0, 0.5, 72}, {2.5, 1.0, 74}};
const Bar kMotifG{{0.0, 1.0, 71}, {1.0, 0.5, 74}, {1.5, 1.5, 79}};
const Bar kLiftC{{0.0, 0.5, 76}, {0.5, 0.5, 79}, {1.0, 0.5, 81},
                 {1.5, 0.5, 84}, {2.0, 0.5, 83}, {2.5, 1.0, 79}};
const Bar kLiftG{{0.0, 1.0, 83}, {1.0, 0.5, 81}, {1.5, 0.5, 79}, {2.0, 1.0, 74}};
const Bar kBridgeDm{{0.0, 1.5, 81}, {1.5, 0.5, 77}, {2.0, 1.0, 74}, {3.0, 1.0, 77}};
const Bar kBridgeG{{0.0, 1.5, 79}, {1.5, 0.5, 74}, {2.0, 1.0, 71}, {3.0, 1.0, 74}};
const Bar kBridgeC{{0.0, 1.5, 76}, {1.5, 0.5, 79}, {2.0, 1.5, 84}, {3.5, 0.5, 83}};
const Bar kBridgeAm{{0.0, 3.0, 81}};
const Bar kRiseAm{{0.0, 1.0, 69}, {1.0, 1.0, 72}, {2.0, 1.0, 76}, {3.0, 1.0, 81}};
const Bar kRiseE{{0.0, 2.0, 80}, {2.0, 1.0, 83}};
const Bar kRest{};

// One entry per bar, in step with kChords: both are indexed by bar unchecked, so their 20 entries
// have to match the bar count given to Score.
const std::array<const Bar*, 20> kLead{&kMotifAm, &kMotifF,   &kMotifC, &kMotifG,   &kMotifAm,
                                       &kMotifF,  &kLiftC,    &kLiftG,  &kBridgeDm, &kBridgeG,
                                       &kBridgeC, &kBridgeAm, &kRest,   &kRest,     &kRiseAm,
                                       &kRiseE,   &kMotifAm,  &kMotifF, &kMotifC,   &kMotifG};

// Accents of the sixteenth hats: the off-beat eighth leans forward.
constexpr std::array<float, 4> kHatAccent{0.55f, 0.3f, 0.85f, 0.35f};

} // namespace

Clip RaceTheme::Render() {
    // 80 beats at 126 bpm last about 38.1 s; one beat is about 0.476 s.
    const Score score(126.0, 4, 20);
    Mixer mixer(score.Frames());
    // Voices draw from this in call order, so adding, removing or moving a draw changes the random
    // values of what follows.
    Random random(0x47616D654247ull);
    std::vector<std::size_t> kickFrames;

    for (int bar = 0; bar < score.Bars(); ++bar) {
        const Chord& chord = kChords[bar];
        const double b0 = bar * 4.0;
        const auto section = static_cast<Section>(bar / 4);
        // Bars 12 and 13 keep only soft hats from the drums; bars 14 and 15 bring the beat back
        // under a slightly softer bass.
        const bool breakdown = section == kBreak && bar < 14;
        const bool buildUp = section == kBreak && bar >= 14;

        // Pad, pumping under the kick.
        for (std::size_t k = 0; k < chord.pad.size(); ++k) {
            const auto voice =
                Instruments::Pad(Score::Hz(chord.pad[k]), score.Seconds(3.9), breakdown ? 0.85f : 0.7f,
                                 breakdown ? 1400.0f : 2200.0f, random);
            // Everything else goes through Add, so the kick pumps the pad alone.
            mixer.AddDucked(voice, score.FrameAt(b0), 0.13f, k % 2 == 0 ? -0.5f : 0.5f, 0.35f);
        }

        // Bass: driving eighths with octave jumps; long notes in the breakdown.
        if (breakdown) {
            mixer.Add(Instruments::SynthBass(Score::Hz(chord.root), score.Seconds(3.8), 0.6f),
                      score.FrameAt(b0), 0.4f, 0.0f, 0.1f, 0.0f);
        } else {
            for (int eighth = 0; eighth < 8; ++eighth) {
                // Eighths 2 and 6 fall on the second and fourth beats, together with the snare.
                const bool octave = eighth == 2 || eighth == 6;
                const float velocity = (eighth % 2 == 0 ? 0.95f : 0.7f) * (buildUp ? 0.85f : 1.0f);
                mixer.Add(Instruments::SynthBass(Score::Hz(chord.root + (octave ? 12 : 0)),
                                                 score.Seconds(0.4), velocity),
                          score.FrameAt(b0 + eighth * 0.5), 0.42f, 0.0f, 0.0f, 0.0f);
            }
        }

        // Sixteenth arpeggio over the chord, an octave up, swinging across the stereo field.
        if (section != kA) {
            // Indices into the pad voicing, run through twice a bar. Over kAm the notes are 69,
            // 72, 76, 81, 76, 72, 81, 72.
            const std::array<int, 8> order{0, 1, 2, 3, 2, 1, 3, 1};
            for (int s = 0; s < 16; ++s) {
                const int midi = chord.pad[order[s % 8]] + 12;
                const float velocity = (s % 4 == 0 ? 0.8f : 0.55f) * (breakdown ? 1.1f : 1.0f);
                mixer.Add(Instruments::Pluck(Score::Hz(midi), score.Seconds(0.2), velocity),
                          score.FrameAt(b0 + s * 0.25), 0.09f, s % 2 == 0 ? -0.4f : 0.4f, 0.2f, 0.25f);
            }
        }

        // Drums.
        if (!breakdown) {
            for (int beat = 0; beat < 4; ++beat) {
                // Kept for the duck envelope built after the loop; the breakdown adds none, so its
                // pad is not ducked.
                kickFrames.push_back(score.FrameAt(b0 + beat));
                mixer.Add(Drums::Kick(beat == 0 ? 1.0f : 0.9f, 0.2f, random), score.FrameAt(b0 + beat), 0.62f,
                          0.0f, 0.0f, 0.0f);
            }
            for (int beat : {1, 3}) {
                mixer.Add(Drums::Snare(0.85f, random), score.FrameAt(b0 + beat), 0.3f, -0.08f, 0.3f, 0.0f);
                mixer.Add(Drums::Clap(0.7f, random), score.FrameAt(b0 + beat), 0.16f, 0.12f, 0.4f, 0.0f);
            }
        }
        for (int s = 0; s < 16; ++s) {
            const bool open = (section == kB || section == kA3) && s % 4 == 2;
            // The draw comes before the breakdown's mute, so a skipped hat still advances the
            // generator.
            float velocity = kHatAccent[s % 4] + 0.06f * random.Bipolar();
            if (breakdown) {
                velocity *= s % 2 == 0 ? 0.5f : 0.0f;
            }
            // Odd sixteenths of the breakdown come to exactly 0 and are left out, leaving plain
            // eighths. Elsewhere the lowest velocity is about 0.24, so no other hat is dropped.
            if (velocity <= 0.0f) {
                continue;
            }
            mixer.Add(Drums::HiHat(velocity, open ? 0.14f : 0.03f, random), score.FrameAt(b0 + s * 0.25),
                      0.22f, 0.3f, 0.05f, 0.0f);
        }
        // Lands on bars 0, 4, 8 and 16.
        if (bar % 4 == 0 && section != kBreak) {
            mixer.Add(Drums::Crash(0.8f, random), score.FrameAt(b0), 0.2f, -0.35f, 0.3f, 0.0f);
        }
        if (bar == 15) {
            // Snare roll that swells into the last section.
            for (int s = 8; s < 16; ++s) {
                // Rises from 0.35 at step 8 to 0.95 at step 15; step 12 doubles the regular snare
                // on the last beat.
                const float velocity = 0.35f + 0.6f * (s - 8) / 7.0f;
                mixer.Add(Drums::Snare(velocity, random), score.FrameAt(b0 + s * 0.25), 0.3f, -0.1f, 0.3f,
                          0.0f);
            }
        }
        if (bar == 7 || bar == 19) {
            // Tom fill into the next section (and around the loop).
            const std::array<float, 4> toms{210.0f, 175.0f, 140.0f, 110.0f};
            // Pans of 0.45, 0.15, -0.15 and -0.45 carry the fill across the stereo field as the
            // pitch falls.
            for (int k = 0; k < 4; ++k) {
                mixer.Add(Drums::Tom(toms[k], 0.7f + 0.08f * k, random), score.FrameAt(b0 + 3.0 + 0.25 * k),
                          0.42f, 0.45f - 0.3f * k, 0.25f, 0.0f);
            }
        }

        // Lead; the last section doubles it an octave up for the lift.
        for (const Note& n : *kLead[bar]) {
            const float velocity = (section == kB ? 0.9f : 0.82f) + 0.04f * random.Bipolar();
            const std::size_t at = score.FrameAt(b0 + n.beat);
            mixer.Add(Instruments::PulseLead(Score::Hz(n.midi), score.Seconds(n.length * 0.9), velocity), at,
                      0.22f, 0.1f, 0.25f, 0.2f);
            // Under half the velocity and panned to the other side, so the octave colours the lead
            // without covering it.
            if (section == kA3) {
                mixer.Add(Instruments::PulseLead(Score::Hz(n.midi + 12), score.Seconds(n.length * 0.9),
                                                 velocity * 0.45f),
                          at, 0.22f, -0.15f, 0.25f, 0.2f);
            }
        }
    }

    // Side-chain pump: the pad ducks under every kick and swells back before the next beat.
    std::vector<float> duck(score.Frames(), 1.0f);
    // Shorter than the 0.476 s beat, so one kick's dip ends before the next begins. If a faster
    // tempo made them overlap, the min below would keep the deeper one.
    const auto duckFrames = static_cast<std::size_t>(0.4f * Clip::kSampleRate);
    for (std::size_t k : kickFrames) {
        for (std::size_t j = 0; j < duckFrames; ++j) {
            const float t = static_cast<float>(j) / Clip::kSampleRate;
            // The 4 ms ramp avoids the click of a sudden gain step. Depth peaks near 0.58, a gain
            // of about 0.42, and has decayed to about 0.016 at 0.4 s, so stopping there is barely
            // a step.
            const float depth = 0.6f * std::min(t / 0.004f, 1.0f) * std::exp(-t / 0.11f);
            float& g = duck[(k + j) % duck.size()];
            g = std::min(g, 1.0f - depth);
        }
    }
    mixer.SetDuckEnvelope(std::move(duck));

    Reverb reverb(0.7f, 0.45f);
    // Three sixteenths, about 0.357 s, so the repeats stay on the sixteenth grid.
    PingPongDelay delay(score.FrameAt(0.75), 0.35f, 3000.0f);
    Clip clip = mixer.Mix(reverb, 0.8f, delay, 0.3f);
    // Needs the full mix, since the wet returns add to its level.
    Mastering::FinishLoop(clip, Mastering::kMusicLufs, Mastering::kCeilingDbtp);
    return clip;
}

} // namespace soundgen
