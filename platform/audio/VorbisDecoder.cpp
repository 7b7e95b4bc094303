/*
 * Decodes Ogg Vorbis held in memory to interleaved 16-bit samples through libvorbisfile. Open
 * takes over the bytes, and the library then pulls them through callbacks that move a cursor
 * inside Impl. Read and Rewind work on that shared state, so a successful Open must come first. A
 * failure while reading marks the stream spent, and Read then refuses until Rewind succeeds.
 */
#include "platform/audio/VorbisDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// Covers the library's error codes for Open, Read and Rewind. OV_HOLE has no case because Read
// handles it itself.
std::string Describe(long code) {
    switch (code) {
    case OV_EREAD:
        return "a read from the stream failed";
    case OV_ENOTVORBIS:
        return "not an Ogg Vorbis stream";
    case OV_EVERSION:
        return "an unsupported Vorbis version";
    case OV_EBADHEADER:
        return "a damaged Vorbis header";
    case OV_EFAULT:
        return "the decoder failed on a damaged stream";
    case OV_EBADLINK:
        return "a damaged link in the stream";
    case OV_ENOSEEK:
        return "the stream cannot seek";
    case OV_EINVAL:
        return "an invalid stream";
    case OV_EIMPL:
        return "a feature the decoder does not support";
    default:
        return "a damaged stream (error " + std::to_string(code) + ")";
    }
}
} // namespace

// cursor stays within 0 and bytes.size(), which the callbacks rely on. open tells the destructor
// whether there is a file to clear, and total is -1 when the length is unknown.
struct VorbisDecoder::Impl {
    std::string bytes;
    size_t cursor = 0;
    OggVorbis_File file{};
    bool open = false;
    bool spent = false;
    int channels = 0;
    int rate = 0;
    int64_t total = -1;

    ~Impl() {
        if (open)
            ov_clear(&file);
    }

    // libvorbisfile reads the stream only through these, over the bytes we hold.
    static size_t ReadCb(void* ptr, size_t size, size_t count, void* source) {
        auto* self = static_cast<Impl*>(source);
        if (size == 0)
            return 0;
        const size_t left = self->bytes.size() - self->cursor;
        // Hands out whole items only, as fread does: with 10 bytes left and a size of 4, at most 2
        // items are copied. At the end this gives 0, which the library takes as end of file.
        const size_t n = std::min(count, left / size);
        std::memcpy(ptr, self->bytes.data() + self->cursor, n * size);
        self->cursor += n * size;
        return n;
    }
    static int SeekCb(void* source, ogg_int64_t offset, int whence) {
        auto* self = static_cast<Impl*>(source);
        const auto size = static_cast<ogg_int64_t>(self->bytes.size());
        ogg_int64_t base = 0;
        if (whence == SEEK_CUR)
            base = static_cast<ogg_int64_t>(self->cursor);
        else if (whence == SEEK_END)
            base = size;
        else if (whence != SEEK_SET)
            return -1;
        // Compares by subtraction so that a large positive offset cannot overflow the sum. A
        // refused seek leaves the cursor where it was; seeking exactly to the end is allowed.
        if ((offset > 0 && base > size - offset) || base + offset < 0)
            return -1;
        const ogg_int64_t to = base + offset;
        if (to > size)
            return -1;
        self->cursor = static_cast<size_t>(to);
        return 0;
    }
    // The cast loses nothing, since Open refuses data larger than a long can count.
    static long TellCb(void* source) { return static_cast<long>(static_cast<Impl*>(source)->cursor); }
};

// Defaulted after Impl is defined, so that destroying or replacing it sees the complete type and
// runs its destructor.
VorbisDecoder::VorbisDecoder() = default;
VorbisDecoder::~VorbisDecoder() = default;
VorbisDecoder::VorbisDecoder(VorbisDecoder&&) noexcept = default;
VorbisDecoder& VorbisDecoder::operator=(VorbisDecoder&&) noexcept = default;

// Any earlier stream is dropped first, and m_impl is set only at the very end, so after a failure
// the decoder reads as not open.
bool VorbisDecoder::Open(std::string bytes, std::string& error) {
    m_impl.reset();
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<long>::max())) {
        error = "the file is too large";
        return false;
    }
    // The callbacks hold a pointer to Impl, so it is built in place and never moves.
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    // The close callback is null because Impl owns the bytes and there is nothing for the library
    // to close.
    const ov_callbacks callbacks{&Impl::ReadCb, &Impl::SeekCb, nullptr, &Impl::TellCb};
    const int rc = ov_open_callbacks(impl.get(), &impl->file, nullptr, 0, callbacks);
    if (rc != 0) {
        // ov_open_callbacks clears what it built on most failure paths, not on all: a damaged
        // stream leaked a few bytes each time. Clearing again is safe (it leaves the structure
        // zeroed, and a zeroed one clears to nothing).
        ov_clear(&impl->file);
        error = rc == OV_ENOTVORBIS ? "not a readable Ogg Vorbis stream"
                                    : "not a readable Ogg Vorbis stream: " + Describe(rc);
        return false;
    }
    // From here on the destructor of Impl clears the file, which also covers the early return
    // below.
    impl->open = true;
    const vorbis_info* info = ov_info(&impl->file, -1);
    if (!info || info->channels <= 0 || info->rate <= 0 || info->rate > 768000) {
        error = "not a readable Ogg Vorbis stream: bad channel count or sample rate";
        return false;
    }
    impl->channels = info->channels;
    impl->rate = static_cast<int>(info->rate);
    const ogg_int64_t total = ov_pcm_total(&impl->file, -1);
    impl->total = total >= 0 ? static_cast<int64_t>(total) : -1;
    m_impl = std::move(impl);
    return true;
}

bool VorbisDecoder::isOpen() const {
    return m_impl != nullptr;
}
int VorbisDecoder::channels() const {
    return m_impl ? m_impl->channels : 0;
}
int VorbisDecoder::sampleRate() const {
    return m_impl ? m_impl->rate : 0;
}
int64_t VorbisDecoder::totalFrames() const {
    return m_impl ? m_impl->total : -1;
}

// Fills out until the request is met or the stream ends, since one ov_read call may return far
// less than asked. Returns whole frames, 0 at the end or for a request of none, and -1 on damage;
// frames decoded earlier in a failing call are not reported.
long VorbisDecoder::Read(int16_t* out, long frames, std::string& error) {
    if (!m_impl || m_impl->spent) {
        error = m_impl ? "the stream failed earlier" : "no stream is open";
        return -1;
    }
    Impl& d = *m_impl;
    const long frameBytes = static_cast<long>(d.channels) * 2;
    if (frames <= 0)
        return 0;
    // ov_read takes its length as an int, so the request is capped: stereo has 4 bytes per frame,
    // giving at most 536,870,911 frames per call.
    const long maxFrames = std::numeric_limits<int>::max() / frameBytes;
    const long wantBytes = std::min(frames, maxFrames) * frameBytes;
    auto* dst = reinterpret_cast<char*>(out);
    long got = 0;
    // A hole (lost or damaged pages) is skipped once in a row; a stream that is only holes ends.
    int holes = 0;
    while (got < wantBytes) {
        int section = 0;
        const long n = ov_read(&d.file, dst + got, static_cast<int>(wantBytes - got), 0, 2, 1, &section);
        if (n == 0)
            break;
        if (n == OV_HOLE) {
            // Up to 64 holes in a row are skipped and the 65th fails the stream; decoded data
            // resets the count. Without the limit, a stream of nothing but holes could keep the
            // loop going.
            if (++holes > 64) {
                d.spent = true;
                error = "the stream is damaged (too many gaps)";
                return -1;
            }
            continue;
        }
        if (n < 0) {
            d.spent = true;
            error = "the stream is damaged: " + Describe(n);
            return -1;
        }
        const vorbis_info* info = ov_info(&d.file, section);
        // Chained streams may switch format between links, but the caller sized its buffer and
        // clip for the values found by Open.
        if (!info || info->channels != d.channels || info->rate != d.rate) {
            d.spent = true;
            error = "the stream changes its channels or sample rate part way through";
            return -1;
        }
        got += n;
        holes = 0;
    }
    return got / frameBytes;
}

// Seeks by raw byte position to the start of the data. Success also clears spent, so a stream that
// failed can be read again from its first frame.
bool VorbisDecoder::Rewind(std::string& error) {
    if (!m_impl) {
        error = "no stream is open";
        return false;
    }
    const int rc = ov_raw_seek(&m_impl->file, 0);
    if (rc != 0) {
        m_impl->spent = true;
        error = "the stream cannot go back to its start: " + Describe(rc);
        return false;
    }
    m_impl->spent = false;
    return true;
}
