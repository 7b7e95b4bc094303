#pragma once
// The desktop's analytics: every event appended as one JSON line to "analytics.jsonl" in the
// data folder: {"time": UTC with milliseconds, "name": ..., "params": {...}} with the parameters
// in the order sent. Nothing leaves the machine. Before a line would take the file past 1 MB
// it becomes "analytics.1.jsonl" (replacing the previous one) and a new file starts, so the
// log never holds more than about 2 MB; when that rename fails, nothing more is written in the
// run (one log line). A line goes in whole or not at all (AppendFile). Switched off, nothing is
// written.

#include "platform/services/AnalyticsService.h"

#include <cstdint>
#include <string>

class DesktopAnalytics final : public AnalyticsService {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kRotatedName = "analytics.1.jsonl";
    static constexpr uintmax_t kRotateBytes = 1024 * 1024;

    explicit DesktopAnalytics(std::string dataFolder) : m_folder(std::move(dataFolder)) {}

    void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) override;
    void SetEnabled(bool on) { m_enabled = on; }
    bool enabled() const { return m_enabled; }

    // One event as its line, without the newline.
    static std::string Line(const std::string& time, const std::string& name,
                            const std::vector<AnalyticsParam>& params);
    static DesktopAnalytics* Installed();

private:
    std::string m_folder;
    bool m_enabled = true;
    bool m_reportedFailure = false;
    bool m_stopped = false; // the file could not be rotated: nothing more is written
};
