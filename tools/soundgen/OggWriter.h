#pragma once

#include "tools/soundgen/Clip.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundgen {

// Ogg Vorbis through the reference encoder (libvorbisenc), variable bit rate at a quality the
// music stays clean at. The same clip gives the same bytes every time (fixed stream serial).
class OggWriter {
public:
    OggWriter() = delete;

    static constexpr float kMusicQuality = 0.5f;

    // Empty with a reason in error when the encoder refuses the clip's shape.
    static std::vector<std::uint8_t> Encode(const Clip& clip, float quality, std::string& error);
    // Creates the parent folders. False with a readable reason when the file cannot be
    // written.
    static bool Write(const std::filesystem::path& path, const Clip& clip, float quality, std::string& error);
};

} // namespace soundgen
