#pragma once
// A sound in memory: interleaved 16-bit or float frames, mono or stereo. Clips are assets
// shared by everything that plays them; a backend uploads each clip once and keeps the upload
// for as long as the clip lives. A streamed clip (music) keeps its Ogg Vorbis bytes instead
// and every voice playing it decodes them in chunks through its own AudioStream.

#include "platform/core/Asset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioClip final : public Asset {
    // Keeps construction to the factories, which check their input ({} cannot make one).
    struct Key {
        explicit Key() = default;
    };

public:
    // Null (and a log line) when channels is not 1 or 2, frequency is not positive, or the
    // samples are empty or not a whole number of frames.
    static std::shared_ptr<AudioClip> FromPcm16(std::string name, int channels, int frequency,
                                                std::vector<int16_t> interleaved);
    static std::shared_ptr<AudioClip> FromFloat(std::string name, int channels, int frequency,
                                                std::vector<float> interleaved);

    // A streamed clip over Ogg Vorbis bytes whose headers were already read: channels, rate
    // and frames as the decoder reported them. Null (and a log line) on a bad shape.
    static std::shared_ptr<AudioClip> FromOggStream(std::string name, int channels, int frequency,
                                                    int64_t frames, std::string oggBytes);

    AudioClip(Key, std::string name, int channels, int frequency, std::vector<int16_t> pcm16,
              std::vector<float> pcmFloat);

    // The file name without folder and extension ("E_Star" for "Sounds/Effect/E_Star").
    const std::string& name() const { return m_name; }
    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    // Frames: samples per channel.
    int samples() const { return m_frames; }
    // Seconds.
    float length() const { return static_cast<float>(m_frames) / static_cast<float>(m_frequency); }
    bool isFloat() const { return !m_float.empty(); }
    // True for a clip that holds Ogg bytes and no samples (pcm16 and pcmFloat are empty).
    bool isStreamed() const { return !m_ogg.empty(); }
    const std::string& oggBytes() const { return m_ogg; }
    const std::vector<int16_t>& pcm16() const { return m_pcm16; }
    const std::vector<float>& pcmFloat() const { return m_float; }
    // Unique for the process, never reused: backends key their uploads by it.
    uint64_t id() const { return m_id; }

private:
    std::string m_name;
    int m_channels = 1;
    int m_frequency = 44100;
    int m_frames = 0;
    std::vector<int16_t> m_pcm16;
    std::vector<float> m_float;
    std::string m_ogg;
    uint64_t m_id = 0;
};
