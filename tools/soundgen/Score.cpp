/*
 * Converts beats to frames and seconds, and MIDI notes to frequencies, from a fixed tempo.
 */
#include "tools/soundgen/Score.h"

#include "tools/soundgen/Clip.h"

#include <cmath>

namespace soundgen {

Score::Score(double beatsPerMinute, int beatsPerBar_, int bars_)
    : secondsPerBeat(60.0 / beatsPerMinute), beatsPerBar(beatsPerBar_), bars(bars_) {}

std::size_t Score::Frames() const {
    return FrameAt(TotalBeats());
}

std::size_t Score::FrameAt(double beat) const {
    // Rounds from the absolute beat, so errors do not build up over the bars.
    return static_cast<std::size_t>(std::llround(beat * secondsPerBeat * Clip::kSampleRate));
}

float Score::Seconds(double beats) const {
    return static_cast<float>(beats * secondsPerBeat);
}

float Score::Hz(int midi) {
    // Twelve semitones double the pitch: 81 gives 880 Hz.
    return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

} // namespace soundgen
