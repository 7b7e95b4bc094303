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
};

} // namespace soundgen
