#include "platform/render/FontAtlasCache.h"

#include "platform/core/OutsideFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr char kMagic[4] = {'G', 'R', 'F', 'A'};
constexpr uint32_t kLayout = 1;

struct Header {
    char magic[4];
    uint32_t layout;
    uint64_t key;
    uint32_t width, height;
    uint64_t checksum;
};

// Closes a descriptor on every way out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool WriteAll(int fd, const unsigned char* from, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, from, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        from += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

uint64_t FontAtlasCache::Hash(std::span<const unsigned char> bytes, uint64_t seed) {
    // FNV-1a's prime over whole 64-bit words, with a final mix; the length is part of it.
    uint64_t h = 1469598103934665603ull ^ seed ^ (bytes.size() * 0x9E3779B97F4A7C15ull);
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * 1099511628211ull;
        h ^= h >> 29;
    }
    for (; i < bytes.size(); ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

bool FontAtlasCache::Load(const std::string& path, uint64_t key, int side, std::vector<uint8_t>& pixels) {
    if (side <= 0)
        return false;
    const size_t count = static_cast<size_t>(side) * static_cast<size_t>(side);
    // Through the one reader of outside files (a regular file only, never blocking on a FIFO),
    // capped at what an atlas of this side takes; then only exactly that length is taken.
    std::string bytes;
    if (OutsideFile::Read(path, sizeof(Header) + count, &bytes, nullptr) != OutsideFile::Status::Ok ||
        bytes.size() != sizeof(Header) + count)
        return false;
    Header h{};
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, 4) != 0 || h.layout != kLayout || h.key != key ||
        h.width != static_cast<uint32_t>(side) || h.height != static_cast<uint32_t>(side))
        return false;
    const auto* body = reinterpret_cast<const uint8_t*>(bytes.data()) + sizeof h;
    if (Hash({body, count}, key) != h.checksum)
        return false;
    pixels.assign(body, body + count);
    return true;
}

bool FontAtlasCache::Store(const std::string& path, uint64_t key, int side, std::span<const uint8_t> pixels) {
    if (side <= 0 || pixels.size() != static_cast<size_t>(side) * static_cast<size_t>(side))
        return false;
    std::error_code ec;
    const std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    Header h{};
    std::memcpy(h.magic, kMagic, 4);
    h.layout = kLayout;
    h.key = key;
    h.width = h.height = static_cast<uint32_t>(side);
    h.checksum = Hash(pixels, key);
    // A name of this process's own, so two games starting together never write one file.
    const std::string part = path + ".part-" + std::to_string(::getpid());
    bool ok = false;
    {
        Fd f{::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644)};
        ok = f.fd >= 0 && WriteAll(f.fd, reinterpret_cast<const unsigned char*>(&h), sizeof h) &&
             WriteAll(f.fd, pixels.data(), pixels.size());
    }
    if (ok)
        ok = ::rename(part.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(part.c_str());
    return ok;
}
