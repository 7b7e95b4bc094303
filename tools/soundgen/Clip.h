#pragma once

#include <cstddef>
#include <vector>

namespace soundgen {

// A block of float samples in [-1, 1], interleaved by channel. Loops are rendered into a
// clip whose length is the loop, and writes past the end wrap to the start, so the tails
// of the last notes ring on over the first ones exactly as they do when the clip repeats.
class Clip {
public:
    static constexpr int kSampleRate = 44100;

    Clip(int channels, std::size_t frames);

    int Channels() const { return channels; }
    std::size_t Frames() const { return frames; }
    float Seconds() const { return static_cast<float>(frames) / kSampleRate; }

    float& At(std::size_t frame, int channel) { return samples[frame * channels + channel]; }
    float At(std::size_t frame, int channel) const { return samples[frame * channels + channel]; }
    std::vector<float>& Samples() { return samples; }
    const std::vector<float>& Samples() const { return samples; }

    // Adds a mono voice starting at `start` with per-channel gains (left, right; mono uses
    // left). With `wrap` the voice continues at frame 0 past the end; without, it is cut.
    void AddVoice(const std::vector<float>& voice, std::size_t start, float gainLeft, float gainRight,
                  bool wrap);

private:
    int channels;
    std::size_t frames;
    std::vector<float> samples;
};

} // namespace soundgen
