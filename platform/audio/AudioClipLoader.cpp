/*
 * Turns WAV and Ogg Vorbis bytes into AudioClip objects. The loader registered with Resources
 * calls the logging LoadFile, which wraps the one that reports through error; that one reads the
 * file and picks a decoder by extension. DecodeWav and DecodeOgg expand the samples into memory,
 * while StreamOgg checks the headers and hands the compressed bytes to the clip. A failure travels
 * back as null with a reason, which the logging LoadFile writes out. The code keeps no state of
 * its own between calls.
 */
#include "platform/audio/AudioClipLoader.h"

#include "platform/audio/VorbisDecoder.h"

#include "platform/core/Debug.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Resources.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {
// Applies to DecodeOgg alone; at 44100 Hz it allows 26,460,000 frames.
constexpr int64_t kMaxClipSeconds = 600;
constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;

// Builds the value byte by byte, low byte first, so it works at odd addresses and on hosts of
// either byte order: 0x44 0xAC gives 0xAC44, which is 44100.
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24 as an
// int would reach the sign bit.
uint32_t U32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// blockAlign is the bytes of one frame over all channels and decides the sample width; bits serves
// only the error text.
struct Format {
    uint16_t tag = 0;
    int channels = 0;
    int frequency = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Checks only that the fields are present; DecodeWav judges their values after its walk. The
// caller must already know that size bytes follow body.
bool ReadFormat(const unsigned char* body, uint32_t size, Format& f, std::string& error) {
    if (size < 16) {
        error = "the fmt chunk is too short";
        return false;
    }
    f.tag = U16(body);
    f.channels = U16(body + 2);
    // Capped so that a huge rate stays a positive int and fails the range check in DecodeWav
    // instead of wrapping to a negative number.
    f.frequency = static_cast<int>(std::min<uint32_t>(U32(body + 4), 0x7fffffff));
    f.blockAlign = U16(body + 12);
    f.bits = U16(body + 14);
    if (f.tag == kTagExtensible) {
        // The real format is the first two bytes of the sub-format GUID.
        if (size < 40) {
            error = "the extensible fmt chunk is too short";
            return false;
        }
        // The GUID starts at 24, after 16 basic bytes, 2 for the extension size, 2 for the valid
        // bits and 4 for the channel mask. With the tag replaced, the rest of the decoder needs no
        // case for extensible files.
        f.tag = U16(body + 24);
    }
    return true;
}

float NonFiniteToZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}
} // namespace

// First finds the fmt and data chunks, then checks the format, then converts. The checks wait
// until the walk is over because the data chunk may come before fmt.
std::shared_ptr<AudioClip> AudioClipLoader::DecodeWav(std::string_view bytes, std::string name,
                                                      std::string& error) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t end = bytes.size();
    if (end < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return nullptr;
    }
    // Walk every chunk: writers put LIST, fact, cue, bext ... anywhere, before or after the
    // samples. The RIFF size is not trusted; the file's own length bounds the walk.
    Format fmt;
    bool haveFmt = false;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    // Needs a whole 8-byte chunk header in range, so body never passes end and the subtraction for
    // remain cannot wrap.
    for (size_t pos = 12; pos + 8 <= end;) {
        const unsigned char* id = data + pos;
        const uint32_t size = U32(data + pos + 4);
        const size_t body = pos + 8;
        const size_t remain = end - body;
        if (std::memcmp(id, "fmt ", 4) == 0 && !haveFmt) {
            if (size > remain) {
                error = "the fmt chunk is cut short";
                return nullptr;
            }
            if (!ReadFormat(data + body, size, fmt, error))
                return nullptr;
            haveFmt = true;
        } else if (std::memcmp(id, "data", 4) == 0 && !samples) {
            // A short data chunk is an error, while an unknown chunk that overruns the file merely
            // ends the walk below.
            if (size > remain) {
                error = "the data chunk claims " + std::to_string(size) + " bytes but only " +
                        std::to_string(remain) + " follow (truncated file)";
                return nullptr;
            }
            // Points into the caller's bytes without copying, so the view must stay valid until
            // the conversion below is done.
            samples = data + body;
            sampleBytes = size;
        }
        // Chunks are padded to an even length.
        const size_t next = body + static_cast<size_t>(size) + (size & 1u);
        // Samples already found survive this: a final data chunk of 5 bytes without its pad byte
        // puts next one past end, and the walk stops with the chunk kept.
        if (next > end)
            break;
        pos = next;
    }
    if (!haveFmt) {
        error = "no fmt chunk";
        return nullptr;
    }
    if (!samples) {
        error = "no data chunk";
        return nullptr;
    }
    if (fmt.channels != 1 && fmt.channels != 2) {
        error = std::to_string(fmt.channels) + " channels (only mono and stereo are supported)";
        return nullptr;
    }
    if (fmt.frequency <= 0 || fmt.frequency > 768000) {
        error = "sample rate " + std::to_string(fmt.frequency) + " Hz is out of range";
        return nullptr;
    }
    // The container size comes from the block alignment, so 20-bit samples in 3 bytes and
    // 12-bit samples in 2 read like their containers.
    if (fmt.blockAlign <= 0 || fmt.blockAlign % fmt.channels != 0) {
        error = "block alignment " + std::to_string(fmt.blockAlign) + " does not fit " +
                std::to_string(fmt.channels) + " channels";
        return nullptr;
    }
    // Bytes per sample of one channel: a stereo file with a block alignment of 6 has 3-byte
    // samples.
    const int width = fmt.blockAlign / fmt.channels;
    const bool pcm = fmt.tag == kTagPcm && width >= 1 && width <= 4;
    const bool flt = fmt.tag == kTagFloat && (width == 4 || width == 8);
    if (!pcm && !flt) {
        error = "unsupported sample format (tag " + std::to_string(fmt.tag) + ", " +
                std::to_string(fmt.bits) + " bits in " + std::to_string(width) + " bytes)";
        return nullptr;
    }
    // The division drops an incomplete last frame: 10 bytes at 4 bytes per frame give 2 frames,
    // and the last 2 bytes are ignored.
    const size_t frames = sampleBytes / static_cast<size_t>(fmt.blockAlign);
    if (frames == 0) {
        error = "the data chunk holds no samples";
        return nullptr;
    }
    const size_t count = frames * static_cast<size_t>(fmt.channels);
    const unsigned char* p = samples;
    // Samples of 8 and 16 bits stay 16-bit; wider ones become float below to keep their extra
    // precision. WAV stores 8-bit samples unsigned around 128, so 0 becomes -32768, 128 becomes 0
    // and 255 becomes 32512.
    if (pcm && width <= 2) {
        std::vector<int16_t> out(count);
        for (size_t i = 0; i < count; ++i, p += width)
            out[i] = width == 1 ? static_cast<int16_t>((p[0] - 128) * 256) : static_cast<int16_t>(U16(p));
        return AudioClip::FromPcm16(std::move(name), fmt.channels, fmt.frequency, std::move(out));
    }
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i, p += width) {
        if (pcm && width == 3) {
            // Sign-extend through the top of a 32-bit word.
            const int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) |
                                                   (static_cast<uint32_t>(p[1]) << 16) |
                                                   (static_cast<uint32_t>(p[2]) << 24));
            // The sample sits in the top three bytes, so it shares the 32-bit divisor: bytes 00 00
            // 40 make 0x40000000, which is 0.5, and 00 00 80 make -1.0.
            out[i] = static_cast<float>(v) / 2147483648.0f;
        } else if (pcm) {
            out[i] = static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
        } else if (width == 4) {
            const uint32_t bitsValue = U32(p);
            float v;
            // Copying the bits reinterprets them as a float without breaking the aliasing rules or
            // needing an aligned source.
            std::memcpy(&v, &bitsValue, sizeof v);
            out[i] = NonFiniteToZero(v);
        } else {
            const uint64_t bitsValue =
                static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
            double v;
            std::memcpy(&v, &bitsValue, sizeof v);
            out[i] = NonFiniteToZero(static_cast<float>(v));
        }
    }
    return AudioClip::FromFloat(std::move(name), fmt.channels, fmt.frequency, std::move(out));
}

// Reads chunk after chunk until the decoder returns 0, so it needs no frame count from the stream,
// unlike StreamOgg.
std::shared_ptr<AudioClip> AudioClipLoader::DecodeOgg(std::string_view bytes, std::string name,
                                                      std::string& error) {
    VorbisDecoder decoder;
    if (!decoder.Open(std::string(bytes), error))
        return nullptr;
    const int channels = decoder.channels();
    if (channels != 1 && channels != 2) {
        error = std::to_string(channels) + " channels (only mono and stereo are supported)";
        return nullptr;
    }
    // A clip is decoded whole into memory; a stream claiming more than this is refused
    // rather than allowed to take the machine's memory (music streams instead).
    const int64_t maxFrames = static_cast<int64_t>(decoder.sampleRate()) * kMaxClipSeconds;
    std::vector<int16_t> out;
    constexpr long kChunkFrames = 4096;
    for (;;) {
        const size_t at = out.size();
        // Grows by a full chunk for the decoder to write into; the resize after the read cuts it
        // back to what arrived. That cut must come before the end test, or the clip would end in
        // up to 4096 frames of silence.
        out.resize(at + static_cast<size_t>(kChunkFrames) * static_cast<size_t>(channels));
        const long got = decoder.Read(out.data() + at, kChunkFrames, error);
        if (got < 0)
            return nullptr;
        out.resize(at + static_cast<size_t>(got) * static_cast<size_t>(channels));
        if (got == 0)
            break;
        // Tested after each chunk, so out exceeds the limit by at most one chunk before the stream
        // is refused.
        if (static_cast<int64_t>(out.size() / static_cast<size_t>(channels)) > maxFrames) {
            error = "the stream is longer than " + std::to_string(kMaxClipSeconds) + " s";
            return nullptr;
        }
    }
    if (out.empty()) {
        error = "the stream holds no samples";
        return nullptr;
    }
    return AudioClip::FromPcm16(std::move(name), channels, decoder.sampleRate(), std::move(out));
}

std::shared_ptr<AudioClip> AudioClipLoader::StreamOgg(std::string bytes, std::string name,
                                                      std::string& error) {
    VorbisDecoder decoder;
    // The decoder gets a copy, since the original bytes move into the clip at the end. This
    // decoder only inspects the stream and is dropped on return.
    if (!decoder.Open(bytes, error))
        return nullptr;
    const int channels = decoder.channels();
    if (channels != 1 && channels != 2) {
        error = std::to_string(channels) + " channels (only mono and stereo are supported)";
        return nullptr;
    }
    // Loops and the clip's length need the frame count; a stream that cannot tell it (no
    // granule on its last page) is refused rather than played with a wrong length.
    const int64_t frames = decoder.totalFrames();
    if (frames <= 0) {
        error = "the stream does not tell its length";
        return nullptr;
    }
    // AudioClip counts its frames in an int.
    if (frames > std::numeric_limits<int>::max()) {
        error = "the stream is too long";
        return nullptr;
    }
    return AudioClip::FromOggStream(std::move(name), channels, decoder.sampleRate(), frames,
                                    std::move(bytes));
}

// True only when the path starts with the folder, matched with its case and closing slash:
// "Sounds/BGM/x" streams, "Sounds/Effect/E_Star" does not.
bool AudioClipLoader::IsStreamedPath(const std::string& resourcePath) {
    return resourcePath.rfind(kStreamedFolder, 0) == 0;
}

// The file is read before its type is judged, so a missing file with an unknown extension reports
// the read failure. The extension is lowercased first, so ".WAV" works too.
std::shared_ptr<AudioClip> AudioClipLoader::LoadFile(const std::string& filePath, std::string& error,
                                                     bool stream) {
    const std::filesystem::path path(filePath);
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string bytes;
    std::string why;
    const bool ok =
        OutsideFile::Read(filePath, OutsideFile::kAudioBytes, &bytes, &why) == OutsideFile::Status::Ok;
    // Old text from the caller must go, because an empty error is what triggers the fallback
    // below.
    error.clear();
    std::shared_ptr<AudioClip> clip;
    if (!ok)
        error = "the file cannot be read (" + why + ")";
    else if (ext == ".wav")
        clip = DecodeWav(bytes, path.stem().string(), error);
    else if (ext == ".ogg" && stream)
        clip = StreamOgg(std::move(bytes), path.stem().string(), error);
    else if (ext == ".ogg")
        clip = DecodeOgg(bytes, path.stem().string(), error);
    else
        error = "unknown sound file type '" + ext + "'";
    // The AudioClip factories return null without filling error, so a refused clip gets its reason
    // here.
    if (!clip && error.empty())
        error = "unreadable";
    return clip;
}

std::shared_ptr<AudioClip> AudioClipLoader::LoadFile(const std::string& filePath, const std::string& label,
                                                     bool stream) {
    std::string error;
    // error is a non-const string, which selects the overload that does not log; a const one would
    // make this function call itself.
    std::shared_ptr<AudioClip> clip = LoadFile(filePath, error, stream);
    if (!clip)
        Debug::Log("AudioClip '" + label + "': " + error);
    return clip;
}

void AudioClipLoader::RegisterLoaders() {
    if (Resources::HasLoader(typeid(AudioClip)))
        return;
    Resources::RegisterLoader(
        typeid(AudioClip), {".wav", ".ogg"},
        [](const std::string& file, const std::string& resourcePath) -> std::shared_ptr<Asset> {
            // The label gets the extension of the file found, because resourcePath alone decides
            // streaming and the log should tell a .wav from an .ogg. The joined string is a
            // temporary, so this call picks the logging overload.
            const std::string ext = std::filesystem::path(file).extension().string();
            return LoadFile(file, resourcePath + ext, IsStreamedPath(resourcePath));
        });
}
