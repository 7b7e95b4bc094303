#pragma once
// Ogg Vorbis through the reference decoder (libvorbisfile), reading from bytes in memory.
// Clips are outside bytes: every failure of the stream is an error message, never a crash.
// The decoder's own state stays behind Impl so no Vorbis header reaches a caller.

#include <cstdint>
#include <memory>
#include <string>

class VorbisDecoder {
public:
    VorbisDecoder();
    ~VorbisDecoder();
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;
    VorbisDecoder(VorbisDecoder&&) noexcept;
    VorbisDecoder& operator=(VorbisDecoder&&) noexcept;

    // Opens the stream held in bytes (kept by the decoder). False, with the reason in error,
    // when the bytes are not an Ogg Vorbis stream the game can play; a later Read or Rewind on
    // a decoder that failed to open reads nothing.
    bool Open(std::string bytes, std::string& error);
    bool isOpen() const;

    // Of the stream's first link; a chained stream whose later links differ is an error.
    int channels() const;
    int sampleRate() const;
    // Frames (samples per channel) in the stream as its headers claim, or -1 when unknown.
    int64_t totalFrames() const;

    // Decodes up to frames frames of interleaved signed 16-bit PCM into out, which holds at
    // least frames × channels() samples. Returns the frames written: 0 at the end of the
    // stream, -1 on a damaged stream (reason in error; the decoder is then spent).
    long Read(int16_t* out, long frames, std::string& error);

    // Back to the first frame (for looping music). False, with the reason, when it fails.
    bool Rewind(std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
