#include "platform/audio/openal/OpenALAudioBackend.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioStream.h"
#include "platform/core/Debug.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {
// ALSA's error handler type; declared here so the ALSA headers (and a link to ALSA) stay out.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card OpenAL and the ALSA it loads each print their own error
// lines before we say in one line that sound is off. Their log level and handler are set once,
// before the first device is opened; a player's own ALSOFT_LOGLEVEL is kept.
void QuietAudioLibraries() {
    static const bool done = [] {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        // OpenAL loads libasound itself; loading it first here hands both the same library, so
        // the handler set now is the one OpenAL's ALSA calls report through. Never unloaded.
        if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
            using SetHandler = int (*)(AlsaErrorHandler);
            if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(&SilentAlsaError);
        }
        return true;
    }();
    (void)done;
}

// Loopback mixing in slices of this many frames keeps the scratch buffer small and fixed.
constexpr int kSliceFrames = 2048;
// A streamed voice keeps this many buffers of this many frames queued (0.74 s at 44.1 kHz),
// refilled as they play out, so a late frame of a few hundred ms never starves it.
constexpr int kStreamBuffers = 4;
constexpr int kStreamBufferFrames = 8192;
} // namespace

struct OpenALAudioBackend::Impl {
    struct Voice {
        ALuint source = 0;
        std::shared_ptr<const AudioClip> clip; // null when the slot is free
        uint32_t generation = 1;
        // Streamed clips only: the voice's decoder, its queue and the frames already played
        // out of buffers that left the queue (the time of the voice starts there).
        std::unique_ptr<AudioStream> stream;
        std::array<ALuint, kStreamBuffers> streamBuffers{};
        bool loop = false;
        bool streamEnded = false;
        int64_t playedFrames = 0;
    };
    struct Upload {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };

    Target target = Target::Device;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool floatBuffers = false;
    bool directChannels = false;
    bool reportedFull = false;
    bool reportedUpload = false;
    std::string deviceName;
    std::array<Voice, kMaxVoices> voices;
    std::unordered_map<uint64_t, Upload> uploads;
    std::vector<float> scratch;
    std::vector<float>* recording = nullptr; // Advance's mix goes here too when set
    std::vector<int16_t> streamScratch;
    double pendingFrames = 0; // loopback frames owed to elapsed time, below one

    ~Impl() {
        if (context) {
            MakeCurrent();
            for (Voice& v : voices) {
                if (v.source) {
                    alSourceStop(v.source);
                    alSourcei(v.source, AL_BUFFER, 0);
                    alDeleteSources(1, &v.source);
                }
                if (v.streamBuffers[0])
                    alDeleteBuffers(kStreamBuffers, v.streamBuffers.data());
            }
            for (auto& [id, u] : uploads)
                alDeleteBuffers(1, &u.buffer);
            if (alcGetCurrentContext() == context)
                alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device)
            alcCloseDevice(device);
    }

    // OpenAL's current context is process-wide; a test may have made another one since.
    void MakeCurrent() const {
        if (alcGetCurrentContext() != context)
            alcMakeContextCurrent(context);
    }

    Voice* Find(VoiceId id) {
        const int slot = SlotOf(id);
        if (slot < 0)
            return nullptr;
        Voice& v = voices[static_cast<size_t>(slot)];
        return v.clip && v.generation == GenerationOf(id) ? &v : nullptr;
    }

    ALint SourceState(const Voice& v) const {
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state;
    }

    void Release(Voice& v) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0); // also empties a stream's queue
        v.clip.reset();
        v.stream.reset();
        v.generation = NextGeneration(v.generation);
    }

    // Decodes the next chunk of a streamed voice into buffer and queues it. False when nothing
    // was queued: the stream ended (unlooped) or is damaged, which stops the voice with a line.
    bool QueueChunk(Voice& v, ALuint buffer) {
        if (v.streamEnded)
            return false;
        const int channels = v.clip->channels();
        streamScratch.resize(static_cast<size_t>(kStreamBufferFrames) * static_cast<size_t>(channels));
        std::string error;
        const long got = v.stream->Read(streamScratch.data(), kStreamBufferFrames, v.loop, error);
        if (got < 0) {
            Debug::Log("Audio: the music '" + v.clip->name() + "' stops: " + error);
            Release(v);
            return false;
        }
        if (got < kStreamBufferFrames)
            v.streamEnded = true;
        if (got == 0)
            return false;
        alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, streamScratch.data(),
                     static_cast<ALsizei>(got * channels * static_cast<long>(sizeof(int16_t))),
                     v.clip->frequency());
        alSourceQueueBuffers(v.source, 1, &buffer);
        return true;
    }

    // Tops up every streamed voice's queue with the buffers that have played out. A voice that
    // ran dry (a long stall) is started again where its sound continues.
    void RefillStreams() {
        for (Voice& v : voices) {
            if (!v.clip || !v.stream)
                continue;
            ALint processed = 0;
            alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
            const ALint state = SourceState(v);
            for (ALint i = 0; i < processed && v.clip; ++i) {
                ALuint buffer = 0;
                alSourceUnqueueBuffers(v.source, 1, &buffer);
                ALint bytes = 0;
                alGetBufferi(buffer, AL_SIZE, &bytes);
                v.playedFrames += bytes / static_cast<ALint>(sizeof(int16_t) * v.clip->channels());
                QueueChunk(v, buffer);
            }
            if (!v.clip)
                continue;
            ALint queued = 0;
            alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
            if (state == AL_STOPPED && queued > 0)
                alSourcePlay(v.source);
        }
    }

    // Frees voices whose sound has ended, then the buffers of clips nobody holds any more.
    void Reclaim() {
        RefillStreams();
        for (Voice& v : voices)
            if (v.clip && SourceState(v) == AL_STOPPED)
                Release(v);
        for (auto it = uploads.begin(); it != uploads.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = uploads.erase(it);
            } else {
                ++it;
            }
        }
    }

    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
        if (auto it = uploads.find(clip->id()); it != uploads.end())
            return it->second.buffer;
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR)
            return 0;
        const bool stereo = clip->channels() == 2;
        std::vector<int16_t> converted;
        if (clip->isFloat() && floatBuffers) {
            const auto& s = clip->pcmFloat();
            alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, s.data(),
                         static_cast<ALsizei>(s.size() * sizeof(float)), clip->frequency());
        } else {
            const std::vector<int16_t>* s = &clip->pcm16();
            if (clip->isFloat()) {
                // Without AL_EXT_FLOAT32 the samples go up as 16-bit.
                converted.resize(clip->pcmFloat().size());
                std::transform(
                    clip->pcmFloat().begin(), clip->pcmFloat().end(), converted.begin(), [](float f) {
                        return static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
                    });
                s = &converted;
            }
            alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s->data(),
                         static_cast<ALsizei>(s->size() * sizeof(int16_t)), clip->frequency());
        }
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            if (!reportedUpload) {
                reportedUpload = true;
                Debug::Log("Audio: OpenAL refused the samples of clip '" + clip->name() + "'");
            }
            return 0;
        }
        uploads[clip->id()] = Upload{clip, buffer};
        return buffer;
    }

    void ApplyTo(Voice& v, const VoiceSettings& s) const {
        alSourcef(v.source, AL_GAIN, ClampGain(s.gain));
        alSourcef(v.source, AL_PITCH, ClampPitch(s.pitch));
        // A stream loops by rewinding its decoder; OpenAL's flag would replay the queue.
        v.loop = s.loop;
        alSourcei(v.source, AL_LOOPING, s.loop && !v.stream ? AL_TRUE : AL_FALSE);
    }

    // Starts a streamed clip on v with its first chunks queued. False when nothing can play.
    bool StartStream(Voice& v, std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) {
        if (!v.streamBuffers[0]) {
            alGetError();
            alGenBuffers(kStreamBuffers, v.streamBuffers.data());
            if (alGetError() != AL_NO_ERROR) {
                v.streamBuffers = {};
                return false;
            }
        }
        auto stream = std::make_unique<AudioStream>();
        std::string error;
        if (!stream->Open(clip, error)) {
            Debug::Log("Audio: the music '" + clip->name() + "' stops: " + error);
            return false;
        }
        alSourcei(v.source, AL_BUFFER, 0);
        v.clip = std::move(clip);
        v.stream = std::move(stream);
        v.streamEnded = false;
        v.playedFrames = 0;
        ApplyTo(v, settings);
        for (ALuint buffer : v.streamBuffers)
            if (!QueueChunk(v, buffer))
                break;
        if (!v.clip)
            return false; // damaged in its first chunks; already logged
        alSourcePlay(v.source);
        return true;
    }
};

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::Open(Target target, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->target = target;
    QuietAudioLibraries();
    if (target == Target::Loopback) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            error = "OpenAL has no ALC_SOFT_loopback";
            return nullptr;
        }
        impl->device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (!impl->device) {
            error = "the loopback device cannot be opened";
            return nullptr;
        }
        if (!alcIsRenderFormatSupportedSOFT(impl->device, kRenderFrequency, ALC_STEREO_SOFT,
                                            ALC_FLOAT_SOFT)) {
            error = "the loopback device cannot render 44100 Hz stereo float";
            return nullptr;
        }
        // No HRTF and no output limiter: what tests read back is the plain sum of the voices.
        const ALCint attrs[] = {ALC_FREQUENCY,
                                kRenderFrequency,
                                ALC_FORMAT_CHANNELS_SOFT,
                                ALC_STEREO_SOFT,
                                ALC_FORMAT_TYPE_SOFT,
                                ALC_FLOAT_SOFT,
                                ALC_HRTF_SOFT,
                                ALC_FALSE,
                                ALC_OUTPUT_LIMITER_SOFT,
                                ALC_FALSE,
                                0};
        impl->context = alcCreateContext(impl->device, attrs);
        impl->scratch.resize(static_cast<size_t>(kSliceFrames) * kRenderChannels);
    } else {
        impl->device = alcOpenDevice(nullptr);
        if (!impl->device) {
            error = "no sound device can be opened";
            return nullptr;
        }
        impl->context = alcCreateContext(impl->device, nullptr);
    }
    if (!impl->context) {
        error = "OpenAL cannot create a context on the device";
        return nullptr;
    }
    impl->MakeCurrent();
    if (const ALCchar* n = alcGetString(impl->device, ALC_DEVICE_SPECIFIER))
        impl->deviceName = n;
    impl->floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32");
    impl->directChannels = alIsExtensionPresent("AL_SOFT_direct_channels");
    alGetError();
    for (Impl::Voice& v : impl->voices) {
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) {
            v.source = 0;
            error = "OpenAL gave fewer than " + std::to_string(kMaxVoices) + " sources";
            return nullptr;
        }
        // 2D sound: every source sits on the listener, untouched by distance.
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v.source, AL_POSITION, 0, 0, 0);
        alSourcef(v.source, AL_ROLLOFF_FACTOR, 0);
        if (impl->directChannels)
            alSourcei(v.source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    return std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend(std::move(impl)));
}

OpenALAudioBackend::OpenALAudioBackend(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
OpenALAudioBackend::~OpenALAudioBackend() = default;

const char* OpenALAudioBackend::name() const {
    return m_impl->target == Target::Loopback ? "openal-loopback" : "openal";
}

const std::string& OpenALAudioBackend::deviceName() const {
    return m_impl->deviceName;
}

VoiceId OpenALAudioBackend::Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) {
    if (!clip)
        return 0;
    Impl& s = *m_impl;
    s.MakeCurrent();
    s.RefillStreams(); // a stream that ran dry is not an ended voice to take over
    for (size_t i = 0; i < s.voices.size(); ++i) {
        Impl::Voice& v = s.voices[i];
        if (v.clip && s.SourceState(v) == AL_STOPPED)
            s.Release(v);
        if (v.clip)
            continue;
        if (clip->isStreamed()) {
            if (!s.StartStream(v, std::move(clip), settings))
                return 0;
            return MakeVoiceId(static_cast<int>(i), v.generation);
        }
        const ALuint buffer = s.BufferFor(clip);
        if (!buffer)
            return 0;
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
        s.ApplyTo(v, settings);
        alSourcePlay(v.source);
        v.clip = std::move(clip);
        return MakeVoiceId(static_cast<int>(i), v.generation);
    }
    if (!s.reportedFull) {
        s.reportedFull = true;
        Debug::Log("Audio: all " + std::to_string(kMaxVoices) + " voices are busy; a sound was dropped");
    }
    return 0;
}

void OpenALAudioBackend::Stop(VoiceId voice) {
    m_impl->MakeCurrent();
    if (Impl::Voice* v = m_impl->Find(voice))
        m_impl->Release(*v);
}

void OpenALAudioBackend::SetPaused(VoiceId voice, bool paused) {
    m_impl->MakeCurrent();
    Impl::Voice* v = m_impl->Find(voice);
    if (!v)
        return;
    const ALint state = m_impl->SourceState(*v);
    if (paused && state == AL_PLAYING)
        alSourcePause(v->source);
    else if (!paused && state == AL_PAUSED)
        alSourcePlay(v->source); // resumes where it was paused
}

void OpenALAudioBackend::Apply(VoiceId voice, const VoiceSettings& settings) {
    m_impl->MakeCurrent();
    if (Impl::Voice* v = m_impl->Find(voice))
        m_impl->ApplyTo(*v, settings);
}

VoiceState OpenALAudioBackend::State(VoiceId voice) const {
    m_impl->MakeCurrent();
    Impl::Voice* v = m_impl->Find(voice);
    if (!v)
        return VoiceState::Stopped;
    switch (m_impl->SourceState(*v)) {
    case AL_PLAYING:
        return VoiceState::Playing;
    case AL_PAUSED:
        return VoiceState::Paused;
    default:
        return VoiceState::Stopped;
    }
}

double OpenALAudioBackend::Time(VoiceId voice) const {
    m_impl->MakeCurrent();
    Impl::Voice* v = m_impl->Find(voice);
    if (!v || m_impl->SourceState(*v) == AL_STOPPED)
        return 0.0;
    ALint offset = 0;
    alGetSourcei(v->source, AL_SAMPLE_OFFSET, &offset);
    if (v->stream) {
        // The offset counts from the oldest buffer still queued.
        const int64_t frames = v->playedFrames + offset;
        return static_cast<double>(v->loop ? frames % v->clip->samples() : frames) / v->clip->frequency();
    }
    return static_cast<double>(offset) / v->clip->frequency();
}

int OpenALAudioBackend::activeVoices() const {
    m_impl->MakeCurrent();
    int n = 0;
    for (const Impl::Voice& v : m_impl->voices)
        if (v.clip && m_impl->SourceState(v) != AL_STOPPED)
            ++n;
    return n;
}

void OpenALAudioBackend::Advance(double seconds) {
    Impl& s = *m_impl;
    s.MakeCurrent();
    if (s.target == Target::Loopback && seconds > 0) {
        // A real device mixes as time passes; the loopback one does the same, into scratch.
        s.pendingFrames += seconds * kRenderFrequency;
        auto frames = static_cast<long long>(s.pendingFrames);
        s.pendingFrames -= static_cast<double>(frames);
        while (frames > 0) {
            const int n = static_cast<int>(std::min<long long>(frames, kSliceFrames));
            alcRenderSamplesSOFT(s.device, s.scratch.data(), n);
            if (s.recording)
                s.recording->insert(s.recording->end(), s.scratch.begin(),
                                    s.scratch.begin() + static_cast<std::ptrdiff_t>(n) * kRenderChannels);
            frames -= n;
            s.RefillStreams();
        }
    }
    s.Reclaim();
}

void OpenALAudioBackend::Record(std::vector<float>* into) {
    m_impl->recording = m_impl->target == Target::Loopback ? into : nullptr;
}

bool OpenALAudioBackend::Render(float* out, int frames) {
    Impl& s = *m_impl;
    if (s.target != Target::Loopback)
        return false;
    s.MakeCurrent();
    // In slices, with the streams topped up between them, as a device's mixer thread would.
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, kSliceFrames);
        alcRenderSamplesSOFT(s.device, out + static_cast<size_t>(done) * kRenderChannels, n);
        done += n;
        s.RefillStreams();
    }
    return true;
}
