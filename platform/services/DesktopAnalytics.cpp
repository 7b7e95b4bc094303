/*
 * Appends each event as a JSON line to a local file, moving the file aside when it would grow too
 * large. The file is opened and closed for every event, so no handle stays open between calls.
 */
#include "platform/services/DesktopAnalytics.h"

#include "platform/core/Debug.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {
std::string NowUtcMillis() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    // Only the part below a second is kept: 1700000000123 gives 123. The format below pads it, so
    // 7 becomes "007".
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
    // Indent -1 keeps the object on one line. The replace handler substitutes invalid UTF-8, where
    // the default would throw.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void DesktopAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
    if (!m_enabled)
        return;
    namespace fs = std::filesystem;
    const std::string line = Line(NowUtcMillis(), name, params) + "\n";
    const fs::path file = fs::path(m_folder) / kFileName;
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    const uintmax_t size = fs::exists(file, ec) ? fs::file_size(file, ec) : 0;
    // With 1048500 bytes on file, a 100-byte line would pass 1048576, so the file is renamed
    // first. An empty file is never rotated, even for an oversized line.
    if (!ec && size > 0 && size + line.size() > kRotateBytes)
        fs::rename(file, fs::path(m_folder) / kRotatedName, ec);
    std::FILE* f = std::fopen(file.c_str(), "ab");
    const bool ok = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    // Buffered bytes may reach the disk only at close, so a failed close counts as a failed write.
    if (f && std::fclose(f) != 0)
        f = nullptr;
    if ((!ok || !f) && !m_reportedFailure) {
        m_reportedFailure = true; // once: a full disk must not flood the log
        Debug::Log("analytics: cannot write " + file.string());
    }
}

DesktopAnalytics* DesktopAnalytics::Installed() {
    return dynamic_cast<DesktopAnalytics*>(&AnalyticsService::Current());
}
