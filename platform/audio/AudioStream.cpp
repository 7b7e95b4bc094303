/*
 * Fills each request for PCM by reading the decoder into the rest of the buffer until it is full.
 * A zero-frame read marks the end, where a looping request rewinds and carries on in the same
 * buffer.
 */
#include "platform/audio/AudioStream.h"

#include "platform/audio/AudioClip.h"

bool AudioStream::Open(std::shared_ptr<const AudioClip> clip, std::string& error) {
    if (!clip || !clip->isStreamed()) {
        error = "the clip is not streamed";
        return false;
    }
    if (!m_decoder.Open(clip->oggBytes(), error))
        return false;
    m_clip = std::move(clip);
    return true;
}

long AudioStream::Read(int16_t* out, long frames, bool loop, std::string& error) {
    const long channels = m_decoder.channels();
    long done = 0;
    // Two ends in a row with nothing between means a stream with no samples: stop, not spin.
    bool emptyPass = false;
    while (done < frames) {
        const long got = m_decoder.Read(out + done * channels, frames - done, error);
        if (got < 0)
            return -1;
        if (got > 0) {
            done += got;
            emptyPass = false;
            continue;
        }
        // With 5000 frames left, a looping request for 8192 takes those, rewinds, and takes 3192
        // from the start.
        if (!loop || emptyPass)
            break;
        emptyPass = true;
        if (!m_decoder.Rewind(error))
            return -1;
    }
    return done;
}
