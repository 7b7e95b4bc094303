// The analytics file as the desktop writer finds it in the data folder: whatever was there before
// (a torn last line, a file past its cap, a folder under the rotated file's name, a folder or a
// FIFO under the file's own name), the events logged after it are whole JSON lines, the file never
// grows past its cap but by a line, and nothing blocks or crashes.
#include "platform/core/Debug.h"
#include "platform/services/DesktopAnalytics.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Debug::SetEchoToStderr(false), true);
    (void)quiet;
    static const fs::path dir =
        fs::temp_directory_path() / ("ghostridge-fuzz-analytics-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    if (size == 0)
        return 0;
    // The first byte picks what was left there; the rest is the old file's bytes and event names.
    const std::uint8_t state = data[0];
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const fs::path file = dir / DesktopAnalytics::kFileName;
    const fs::path rotated = dir / DesktopAnalytics::kRotatedName;
    std::string before;
    switch (state % 6) {
    case 0:
        break; // nothing yet
    case 1:
        before = rest;
        break;
    case 2:
        before = std::string(DesktopAnalytics::kRotateBytes - rest.size() % 4096, 'x') + rest;
        break;
    case 3:
        before = rest;
        fs::create_directories(rotated / "occupied");
        break;
    case 4:
        fs::create_directories(file);
        break;
    case 5:
        ::mkfifo(file.c_str(), 0600);
        break;
    }
    if (!before.empty())
        std::ofstream(file, std::ios::binary) << before;

    DesktopAnalytics analytics(dir.string());
    const int events = 1 + state / 6 % 8;
    for (int i = 0; i < events; ++i) {
        const std::string name = rest.substr(static_cast<size_t>(i) * 7 % (rest.size() + 1), 40);
        analytics.LogEvent(name, {{"n", i}, {"size", static_cast<int>(size)}});
    }

    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0; // a folder or a FIFO stays as it was: nothing is written into it
    const std::string now = Read(file);
    // What we added starts after the old bytes (or the file was rotated and starts afresh).
    std::string added = now;
    if (now.size() >= before.size() && now.compare(0, before.size(), before) == 0)
        added = now.substr(before.size());
    if (!before.empty() && before.back() != '\n' && added.size() < now.size() && !added.empty()) {
        // A torn old line is ended before ours begin.
        if (added.front() != '\n')
            std::abort();
        added.erase(0, 1);
    }
    std::istringstream lines(added);
    for (std::string line; std::getline(lines, line);)
        if (nlohmann::json::parse(line, nullptr, false).is_discarded())
            std::abort(); // a line we wrote that is not whole
    if (!added.empty() && added.back() != '\n')
        std::abort();
    if (now.size() > DesktopAnalytics::kRotateBytes + 4096 && now.size() > before.size())
        std::abort(); // grew past the cap
    return 0;
}
