/*
 * Builds sound clips from ready samples or from Ogg bytes. Each factory puts its input through one
 * shape check, returns null when that fails, and otherwise moves the buffers into a new clip that
 * takes the next serial. A clip with samples gets its frame count from its buffer in the
 * constructor, while a streamed clip has no samples and is given its count right after
 * construction.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Debug.h"

#include <atomic>
#include <limits>

namespace {
// Clips are also made on loading threads, so the serial is atomic.
std::atomic<uint64_t> s_nextId{1};

// The channel test comes first because later tests divide by channels. Five stereo samples fail,
// as 5 % 2 leaves 1. The length limit counts frames, not samples, since the clip keeps its frame
// count in an int.
bool CheckShape(const std::string& name, int channels, int frequency, size_t count) {
    const char* why = nullptr;
    if (channels != 1 && channels != 2)
        why = "only mono and stereo clips are supported";
    else if (frequency <= 0)
        why = "the frequency must be positive";
    else if (count == 0)
        why = "it has no samples";
    else if (count % static_cast<size_t>(channels) != 0)
        why = "the samples are not a whole number of frames";
    else if (count / static_cast<size_t>(channels) > static_cast<size_t>(std::numeric_limits<int>::max()))
        why = "it is too long";
    if (why)
        Debug::Log("AudioClip '" + name + "': " + why);
    return why == nullptr;
}
} // namespace

AudioClip::AudioClip(Key, std::string name, int channels, int frequency, std::vector<int16_t> pcm16,
                     std::vector<float> pcmFloat)
    : m_name(std::move(name)), m_channels(channels), m_frequency(frequency), m_pcm16(std::move(pcm16)),
      m_float(std::move(pcmFloat)), m_id(s_nextId.fetch_add(1)) {
    // The factories fill at most one of the two buffers. 88200 stereo samples give 44100 frames; a
    // streamed clip gets 0 here until FromOggStream sets the real count.
    const size_t count = m_float.empty() ? m_pcm16.size() : m_float.size();
    m_frames = static_cast<int>(count / static_cast<size_t>(m_channels));
}

std::shared_ptr<AudioClip> AudioClip::FromPcm16(std::string name, int channels, int frequency,
                                                std::vector<int16_t> interleaved) {
    if (!CheckShape(name, channels, frequency, interleaved.size()))
        return nullptr;
    return std::make_shared<AudioClip>(Key{}, std::move(name), channels, frequency, std::move(interleaved),
                                       std::vector<float>{});
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, int channels, int frequency,
                                                std::vector<float> interleaved) {
    if (!CheckShape(name, channels, frequency, interleaved.size()))
        return nullptr;
    return std::make_shared<AudioClip>(Key{}, std::move(name), channels, frequency, std::vector<int16_t>{},
                                       std::move(interleaved));
}

std::shared_ptr<AudioClip> AudioClip::FromOggStream(std::string name, int channels, int frequency,
                                                    int64_t frames, std::string oggBytes) {
    // The sign is tested before the cast, which would turn a negative count into a huge one.
    if (frames <= 0 || oggBytes.empty() ||
        !CheckShape(name, channels, frequency, static_cast<size_t>(frames) * static_cast<size_t>(channels)))
        return nullptr;
    auto clip = std::make_shared<AudioClip>(Key{}, std::move(name), channels, frequency,
                                            std::vector<int16_t>{}, std::vector<float>{});
    clip->m_frames = static_cast<int>(frames);
    clip->m_ogg = std::move(oggBytes);
    return clip;
}
