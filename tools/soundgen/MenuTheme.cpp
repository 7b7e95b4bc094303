#include "tools/soundgen/MenuTheme.h"

#include "tools/soundgen/Drums.h"
#include "tools/soundgen/Instruments.h"
#include "tools/soundgen/Mastering.h"
#include "tools/soundgen/Mixer.h"
#include "tools/soundgen/PingPongDelay.h"
#include "tools/soundgen/Random.h"
#include "tools/soundgen/Reverb.h"
#include "tools/soundgen/Score.h"

#include <array>
#include <vector>

namespace soundgen {

namespace {

struct Note {
    double beat;
    double length;
    int midi;
};

struct Chord {
    std::array<int, 4> pad; // voicing, MIDI
    int root;               // bass note, MIDI
    int fifth;
};

// D major: I vi IV V, and in the middle section ii iii IV V.
const Chord kD{{50, 57, 61, 66}, 38, 45};
const Chord kBm{{54, 57, 59, 62}, 35, 42};
const Chord kG{{55, 59, 62, 66}, 43, 38};
const Chord kA{{57, 61, 64, 67}, 45, 40};
const Chord kEm{{52, 55, 59, 62}, 40, 47};
const Chord kFsm{{54, 57, 61, 64}, 42, 37};

const std::array<Chord, 16> kChords{kD, kBm, kG, kA, kD, kBm, kG, kA, kEm, kFsm, kG, kA, kD, kBm, kG, kA};

// Melody, beats from the start of the piece. The motif (bars 1-2) comes back in every A.
const std::vector<Note> kMelody{
    // A
    {0.0, 0.5, 69},
    {0.5, 0.5, 74},
    {1.0, 0.5, 76},
    {1.5, 1.5, 78},
    {3.0, 1.0, 81},
    {4.0, 1.0, 78},
    {5.0, 0.5, 76},
    {5.5, 1.5, 74},
    {7.0, 1.0, 71},
    {8.0, 0.5, 74},
    {8.5, 0.5, 76},
    {9.0, 0.5, 78},
    {9.5, 1.0, 79},
    {10.5, 0.5, 78},
    {11.0, 1.0, 76},
    {12.0, 1.5, 76},
    {13.5, 0.5, 73},
    {14.0, 2.0, 69},
    // A': the motif again, reaching higher, then settling home
    {16.0, 0.5, 69},
    {16.5, 0.5, 74},
    {17.0, 0.5, 76},
    {17.5, 1.5, 78},
    {19.0, 0.5, 83},
    {19.5, 0.5, 81},
    {20.0, 1.0, 78},
    {21.0, 0.5, 76},
    {21.5, 1.5, 74},
    {23.0, 1.0, 71},
    {24.0, 1.0, 83},
    {25.0, 0.5, 81},
    {25.5, 0.5, 79},
    {26.0, 1.0, 78},
    {27.0, 1.0, 76},
    {28.0, 1.0, 76},
    {29.0, 0.5, 78},
    {29.5, 0.5, 76},
    {30.0, 2.0, 74},
    // B: longer, higher phrases over the new chords
    {32.0, 1.5, 83},
    {33.5, 0.5, 81},
    {34.0, 1.0, 79},
    {35.0, 1.0, 76},
    {36.0, 1.5, 81},
    {37.5, 0.5, 79},
    {38.0, 1.0, 78},
    {39.0, 1.0, 73},
    {40.0, 0.5, 74},
    {40.5, 0.5, 79},
    {41.0, 1.0, 83},
    {42.0, 0.5, 81},
    {42.5, 0.5, 79},
    {43.0, 1.0, 78},
    {44.0, 1.0, 74},
    {45.0, 1.0, 76},
    {46.0, 1.0, 73},
    {47.0, 1.0, 76},
    // A'': the motif once more, ending open so the loop can begin again
    {48.0, 0.5, 69},
    {48.5, 0.5, 74},
    {49.0, 0.5, 76},
    {49.5, 1.5, 78},
    {51.0, 1.0, 81},
    {52.0, 1.0, 78},
    {53.0, 0.5, 76},
    {53.5, 1.5, 74},
    {55.0, 1.0, 71},
    {56.0, 0.5, 74},
    {56.5, 0.5, 76},
    {57.0, 0.5, 78},
    {57.5, 1.0, 79},
    {58.5, 0.5, 78},
    {59.0, 1.0, 76},
    {60.0, 1.0, 76},
    {61.0, 1.0, 73},
    {62.0, 1.5, 69},
};

constexpr double kSwing = 0.08; // off-beat eighths come this many beats late

} // namespace

Clip MenuTheme::Render() {
    const Score score(100.0, 4, 16);
    Mixer mixer(score.Frames());
    Random random(0x4D61696E4267ull);

    for (int bar = 0; bar < score.Bars(); ++bar) {
        const Chord& chord = kChords[bar];
        const double b0 = bar * 4.0;
        const int section = bar / 4; // 0 A, 1 A', 2 B, 3 A''
        const bool firstA = section == 0;

        // Pad: whole-bar chords, a little quieter in the opening section.
        for (std::size_t k = 0; k < chord.pad.size(); ++k) {
            const float velocity = firstA ? 0.55f : 0.7f;
            const auto voice = Instruments::Pad(Score::Hz(chord.pad[k]), score.Seconds(3.9), velocity,
                                                firstA ? 900.0f : 1300.0f, random);
            mixer.Add(voice, score.FrameAt(b0), 0.16f, k % 2 == 0 ? -0.45f : 0.45f, 0.5f, 0.0f);
        }

        // Bass: held roots to start, then a gentle walking pattern.
        if (firstA) {
            mixer.Add(Instruments::RoundBass(Score::Hz(chord.root), score.Seconds(3.6), 0.8f),
                      score.FrameAt(b0), 0.55f, 0.0f, 0.0f, 0.0f);
        } else {
            const std::array<Note, 4> pattern{{{0.0, 1.6, chord.root},
                                               {2.0, 0.9, chord.fifth},
                                               {3.0, 0.4, chord.root},
                                               {3.5 + kSwing, 0.35, chord.root + 12}}};
            for (const Note& n : pattern) {
                const float velocity = n.beat == 0.0 ? 0.9f : 0.7f;
                mixer.Add(Instruments::RoundBass(Score::Hz(n.midi), score.Seconds(n.length), velocity),
                          score.FrameAt(b0 + n.beat), 0.55f, 0.0f, 0.0f, 0.0f);
            }
        }

        // Electric piano stabs answer the melody from the second section on.
        if (!firstA) {
            const std::array<double, 3> hits{0.0, 1.5 + kSwing, 2.5 + kSwing};
            for (double h : hits) {
                for (int k = 1; k < 4; ++k) {
                    const float velocity = (h == 0.0 ? 0.55f : 0.42f) + 0.05f * random.Bipolar();
                    mixer.Add(
                        Instruments::EPiano(Score::Hz(chord.pad[k] + 12), score.Seconds(0.45), velocity),
                        score.FrameAt(b0 + h), 0.07f, -0.3f, 0.35f, 0.1f);
                }
            }
        }

        // Drums: just hats and a rim click in the opening, the full groove afterwards.
        for (int eighth = 0; eighth < 8; ++eighth) {
            const bool offBeat = eighth % 2 == 1;
            const double at = b0 + eighth * 0.5 + (offBeat ? kSwing : 0.0);
            const bool openHat = section == 2 && eighth == 7;
            const float velocity =
                (offBeat ? 0.5f : 0.8f) * (firstA ? 0.7f : 1.0f) + 0.08f * random.Bipolar();
            mixer.Add(Drums::HiHat(velocity, openHat ? 0.18f : 0.035f, random), score.FrameAt(at), 0.22f,
                      0.35f, 0.1f, 0.0f);
        }
        if (firstA) {
            mixer.Add(Drums::Kick(0.6f, 0.25f, random), score.FrameAt(b0), 0.5f, 0.0f, 0.0f, 0.0f);
            for (double beat : {1.0, 3.0}) {
                mixer.Add(Drums::Rim(0.7f, random), score.FrameAt(b0 + beat), 0.22f, -0.2f, 0.3f, 0.0f);
            }
        } else {
            std::vector<double> kicks{0.0, 2.5 + kSwing};
            if (section == 2) {
                kicks.push_back(1.5 + kSwing);
            }
            for (double k : kicks) {
                mixer.Add(Drums::Kick(k == 0.0 ? 0.9f : 0.75f, 0.25f, random), score.FrameAt(b0 + k), 0.6f,
                          0.0f, 0.0f, 0.0f);
            }
            for (double beat : {1.0, 3.0}) {
                mixer.Add(Drums::Snare(0.75f, random), score.FrameAt(b0 + beat), 0.3f, -0.1f, 0.35f, 0.0f);
            }
        }
        if (bar == 8) {
            mixer.Add(Drums::Crash(0.6f, random), score.FrameAt(b0), 0.18f, -0.4f, 0.3f, 0.0f);
        }
        if (bar == 15) {
            // A short tom run leads back to the top of the loop.
            const std::array<float, 4> toms{220.0f, 185.0f, 150.0f, 120.0f};
            for (int k = 0; k < 4; ++k) {
                mixer.Add(Drums::Tom(toms[k], 0.55f + 0.1f * k, random), score.FrameAt(b0 + 3.0 + 0.25 * k),
                          0.35f, 0.5f - 0.33f * k, 0.3f, 0.0f);
            }
        }
    }

    // Melody, with a quieter first statement so the piece grows.
    for (const Note& n : kMelody) {
        const int section = static_cast<int>(n.beat / 16.0);
        const float velocity = (section == 0   ? 0.7f
                                : section == 2 ? 0.95f
                                               : 0.85f) +
                               0.04f * random.Bipolar();
        const double swing = (n.beat - static_cast<long>(n.beat)) == 0.5 ? kSwing : 0.0;
        mixer.Add(Instruments::SoftLead(Score::Hz(n.midi), score.Seconds(n.length * 0.95), velocity),
                  score.FrameAt(n.beat + swing), 0.3f, 0.15f, 0.35f, 0.25f);
        if (section == 3) {
            // The last A is doubled an octave down on the piano.
            mixer.Add(Instruments::EPiano(Score::Hz(n.midi - 12), score.Seconds(n.length), velocity * 0.6f),
                      score.FrameAt(n.beat + swing), 0.1f, -0.2f, 0.3f, 0.0f);
        }
    }

    Reverb reverb(0.82f, 0.35f);
    PingPongDelay delay(score.FrameAt(0.75), 0.4f, 2500.0f);
    Clip clip = mixer.Mix(reverb, 1.0f, delay, 0.35f);
    Mastering::FinishLoop(clip, Mastering::kMusicLufs, Mastering::kCeilingDbtp);
    return clip;
}

} // namespace soundgen
