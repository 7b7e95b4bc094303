#pragma once

#include <cstddef>

namespace soundgen {

// Musical time of a looping piece: a tempo and a whole number of bars. Beats map to frames
// by rounding, so the loop length is exact and every bar starts on a sample.
class Score {
public:
    Score(double beatsPerMinute, int beatsPerBar, int bars);

    std::size_t Frames() const;
    std::size_t FrameAt(double beat) const;
    float Seconds(double beats) const;
    double TotalBeats() const { return static_cast<double>(beatsPerBar) * bars; }
    int BeatsPerBar() const { return beatsPerBar; }
    int Bars() const { return bars; }

    // Equal-tempered pitch of a MIDI note (69 = A4 = 440 Hz).
    static float Hz(int midi);

private:
    double secondsPerBeat;
    int beatsPerBar;
    int bars;
};

} // namespace soundgen
