/*
 * Builds a whole WAV image in memory, a 44-byte header and then the clip's samples in their stored
 * order, and puts it on disk in one write. Numbers go out low byte first through the Put helpers,
 * whatever the machine's own byte order. Encoding and file output are separate steps, so the
 * output half takes any bytes.
 */
#include "tools/soundgen/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

namespace soundgen {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(tag[i]));
    }
}

} // namespace

std::vector<std::uint8_t> WavWriter::Encode(const Clip& clip) {
    const auto channels = static_cast<std::uint16_t>(clip.Channels());
    // Two bytes a sample: 200 samples give 400 data bytes and a file of 444.
    const auto dataBytes = static_cast<std::uint32_t>(clip.Samples().size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its tag and this field itself, 8 bytes, so the header counts for 44
    // - 8 = 36.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, channels);
    PutU32(out, Clip::kSampleRate);
    PutU32(out, Clip::kSampleRate * channels * 2u);
    PutU16(out, static_cast<std::uint16_t>(channels * 2));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (float v : clip.Samples()) {
        // Clamped first, as louder samples would wrap round in 16 bits. 1 becomes 32767, -1
        // becomes -32767 and 0.5 rounds to 16384.
        const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    return out;
}

bool WavWriter::Write(const std::filesystem::path& path, const Clip& clip, std::string& error) {
    return WriteBytes(path, Encode(clip), error);
}

bool WavWriter::WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                           std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot create folder " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, so that a failure to flush the last buffered bytes is caught too. A
    // failed open also shows up there.
    file.close();
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace soundgen
