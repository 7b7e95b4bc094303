// Sound clips are files anyone can swap: whatever the bytes, the WAV and the Ogg Vorbis
// readers either refuse them with a reason or give a whole clip; the streaming decoder reads,
// rewinds and reads again without a fault, and a streamed clip loops until its end or damage.
#include "platform/audio/AudioClipLoader.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/VorbisDecoder.h"
#include "platform/core/Debug.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Debug::SetEchoToStderr(false), true);
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    for (auto decode : {&AudioClipLoader::DecodeWav, &AudioClipLoader::DecodeOgg}) {
        error.clear();
        auto clip = decode(bytes, "fuzz", error);
        if (!clip && error.empty())
            std::abort(); // a refusal must say why
        if (clip && (clip->samples() <= 0 || (clip->channels() != 1 && clip->channels() != 2)))
            std::abort();
    }
    VorbisDecoder decoder;
    if (decoder.Open(std::string(bytes), error)) {
        int16_t buffer[4096];
        const long frames = static_cast<long>(sizeof buffer / sizeof buffer[0]) / decoder.channels();
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < 64 && decoder.Read(buffer, frames, error) > 0; ++i) {
            }
            if (!decoder.Rewind(error))
                break;
        }
    }
    // As music: a streamed clip read in chunks and looped must stop at damage, never fault.
    if (auto streamed = AudioClipLoader::StreamOgg(std::string(bytes), "fuzz", error)) {
        AudioStream stream;
        if (stream.Open(streamed, error)) {
            int16_t buffer[4096];
            const long frames = static_cast<long>(sizeof buffer / sizeof buffer[0]) / stream.channels();
            for (int i = 0; i < 128 && stream.Read(buffer, frames, true, error) >= 0; ++i) {
            }
        }
    }
    Debug::ClearLines();
    return 0;
}
