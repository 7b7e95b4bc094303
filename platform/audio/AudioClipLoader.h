#pragma once
// Reads clips from files: RIFF WAVE (PCM 8/16/24/32-bit, float 32/64, mono or stereo) and
// Ogg Vorbis. A file that cannot be read gives null and one log line that says why.

#include "platform/audio/AudioClip.h"

#include <memory>
#include <string>
#include <string_view>

class AudioClipLoader {
public:
    AudioClipLoader() = delete;

    // Registers the ".wav" and ".ogg" loaders with Resources (again is harmless).
    static void RegisterLoaders();

    // Decoders over bytes in memory; on failure null, with the reason in error.
    static std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string name, std::string& error);
    static std::shared_ptr<AudioClip> DecodeOgg(std::string_view bytes, std::string name, std::string& error);
    // A streamed clip over the bytes: only the headers are read now, the samples as it plays.
    static std::shared_ptr<AudioClip> StreamOgg(std::string bytes, std::string name, std::string& error);

    // Music is streamed: an Ogg clip under this folder keeps its bytes, not its samples.
    static constexpr const char* kStreamedFolder = "Sounds/BGM/";
    static bool IsStreamedPath(const std::string& resourcePath);

    // By file name (".wav" or ".ogg"); logs "AudioClip 'label': reason" on failure. With
    // stream, an Ogg file becomes a streamed clip (a WAV file is read whole either way).
    static std::shared_ptr<AudioClip> LoadFile(const std::string& filePath, const std::string& label,
                                               bool stream = false);
    // The same without logging: the reason goes to error (safe on a worker thread).
    static std::shared_ptr<AudioClip> LoadFile(const std::string& filePath, std::string& error,
                                               bool stream = false);
};
