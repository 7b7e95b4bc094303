#pragma once

#include "tools/soundgen/Clip.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundgen {

// 16-bit PCM RIFF/WAVE at the clip's rate and channel count.
class WavWriter {
public:
    WavWriter() = delete;

    static std::vector<std::uint8_t> Encode(const Clip& clip);
    // Creates the parent folders. False with a readable reason when the file cannot be
    // written.
    static bool Write(const std::filesystem::path& path, const Clip& clip, std::string& error);
    // Writes encoded bytes to a file, making its folder first (the Ogg writer's too).
    static bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                           std::string& error);
};

} // namespace soundgen
