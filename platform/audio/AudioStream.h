#pragma once
// One voice's decoder over a streamed clip: hands out the clip's frames in chunks, going back
// to the first frame at the end when looping, so a loop has no seam and no gap. Each voice
// has its own, so two voices playing the same track never share a read position.

#include "platform/audio/VorbisDecoder.h"

#include <cstdint>
#include <memory>
#include <string>

class AudioClip;

class AudioStream {
public:
    // False, with the reason, when the clip is not streamed or its bytes cannot be opened.
    bool Open(std::shared_ptr<const AudioClip> clip, std::string& error);

    // Writes up to frames frames of interleaved 16-bit PCM (frames × channels samples). With
    // loop, the stream wraps at its end and fills the whole request; without, fewer frames
    // (0 once finished) come back at the end. -1 when the stream is damaged (reason in error;
    // the stream is then spent).
    long Read(int16_t* out, long frames, bool loop, std::string& error);

    int channels() const { return m_decoder.channels(); }

private:
    std::shared_ptr<const AudioClip> m_clip;
    VorbisDecoder m_decoder;
};
