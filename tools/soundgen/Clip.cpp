/*
 * Mixes mono voices into an interleaved buffer by adding, so overlapping voices sum with no limit
 * applied here.
 */
#include "tools/soundgen/Clip.h"

namespace soundgen {

Clip::Clip(int channels_, std::size_t frames_)
    : channels(channels_), frames(frames_), samples(frames_ * static_cast<std::size_t>(channels_), 0.0f) {}

void Clip::AddVoice(const std::vector<float>& voice, std::size_t start, float gainLeft, float gainRight,
                    bool wrap) {
    if (frames == 0) {
        return;
    }
    // The modulo relies on the zero check above. In a 1000-frame clip, start 1200 becomes frame
    // 200 when wrapping; otherwise the next test drops the voice.
    std::size_t frame = start % frames;
    if (!wrap && start >= frames) {
        return;
    }
    for (std::size_t i = 0; i < voice.size(); ++i) {
        if (frame >= frames) {
            if (!wrap) {
                return;
            }
            frame = 0;
        }
        const float v = voice[i];
        if (channels == 1) {
            samples[frame] += v * gainLeft;
        } else {
            samples[frame * channels] += v * gainLeft;
            samples[frame * channels + 1] += v * gainRight;
        }
        ++frame;
    }
}

} // namespace soundgen
