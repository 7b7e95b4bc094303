/*
 * Turns events into JSON lines and appends them to a file in the data folder. LogEvent stamps the
 * time, has Line build the text, moves a file aside if the line would overfill it, then appends.
 * Two flags limit failures: m_stopped ends writing, while m_reportedFailure only silences repeat
 * messages and later events are still tried.
 */
#include "platform/services/DesktopAnalytics.h"

#include "platform/core/AppendFile.h"
#include "platform/core/Debug.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <sys/stat.h>

namespace {
std::string NowUtcMillis() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    // The remainder is the part within the current second: 1700000000007 % 1000 is 7, which the
    // %03d below prints as .007Z.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
    return out;
}
} // namespace

std::string DesktopAnalytics::Line(const std::string& time, const std::string& name,
                                   const std::vector<AnalyticsParam>& params) {
    nlohmann::ordered_json line;
    line["time"] = time;
    line["name"] = name;
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const AnalyticsParam& a : params)
        p[a.name] = a.value;
    line["params"] = std::move(p);
    // Indent -1 keeps the JSON on one line; the replace handler substitutes invalid UTF-8, where
    // the default one would throw.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void DesktopAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
    if (!m_enabled || m_stopped)
        return;
    namespace fs = std::filesystem;
    const std::string line = Line(NowUtcMillis(), name, params) + "\n";
    const fs::path file = fs::path(m_folder) / kFileName;
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    struct stat info {};
    // With 1048500 bytes on disk, a 76-byte line lands exactly on the cap and is appended; a
    // 77-byte line rotates first. A missing or empty file is not rotated.
    if (::stat(file.c_str(), &info) == 0 && info.st_size > 0 &&
        static_cast<uintmax_t>(info.st_size) + line.size() > kRotateBytes) {
        // A file that cannot be rotated would grow past its cap for ever: stop instead, saying so once.
        const fs::path rotated = fs::path(m_folder) / kRotatedName;
        if (::rename(file.c_str(), rotated.c_str()) != 0) {
            m_stopped = true;
            Debug::Log("analytics: cannot move " + file.string() + " to " + rotated.string() + " (" +
                       std::strerror(errno) + "); no more events are written in this run");
            return;
        }
    }
    std::string error;
    if (!AppendFile::AppendLine(file.string(), line, &error) && !m_reportedFailure) {
        m_reportedFailure = true; // once: a full disk must not flood the log
        Debug::Log("analytics: cannot write " + file.string() + " (" + error + ")");
    }
}

DesktopAnalytics* DesktopAnalytics::Installed() {
    return dynamic_cast<DesktopAnalytics*>(&AnalyticsService::Current());
}
