/*
 * Keeps the one installed analytics service in a ServiceSlot and puts a LogAnalytics there when
 * Current finds it empty.
 */
#include "platform/services/AnalyticsService.h"

#include "platform/core/Debug.h"
#include "platform/services/ServiceSlot.h"

AnalyticsService& AnalyticsService::Current() {
    auto& s = ServiceSlot<std::unique_ptr<AnalyticsService>>();
    if (!s)
        s = std::make_unique<LogAnalytics>();
    return *s;
}

void AnalyticsService::Install(std::unique_ptr<AnalyticsService> service) {
    ServiceSlot<std::unique_ptr<AnalyticsService>>() = std::move(service);
}

void LogAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
    std::string line = "analytics: " + name;
    for (const AnalyticsParam& p : params)
        line += " " + p.name + "=" + std::to_string(p.value);
    Debug::LogDeveloper(line);
}

RecordingAnalytics& RecordingAnalytics::InstallNew() {
    auto r = std::make_unique<RecordingAnalytics>();
    // Taken before the move, which leaves r null; the recorder keeps its address inside the slot,
    // so the reference holds until another service is installed.
    RecordingAnalytics& ref = *r;
    Install(std::move(r));
    return ref;
}
