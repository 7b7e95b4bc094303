#include "platform/services/AnalyticsService.h"

#include "platform/core/Debug.h"
#include "platform/core/StaticReset.h"

namespace {
std::unique_ptr<AnalyticsService>& Slot() {
    static std::unique_ptr<AnalyticsService> slot;
    static const bool registered = [] {
        StaticReset::Register([] { Slot().reset(); });
        return true;
    }();
    (void)registered;
    return slot;
}
} // namespace

AnalyticsService& AnalyticsService::Current() {
    auto& s = Slot();
    if (!s)
        s = std::make_unique<LogAnalytics>();
    return *s;
}

void AnalyticsService::Install(std::unique_ptr<AnalyticsService> service) {
    Slot() = std::move(service);
}

void LogAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
    std::string line = "analytics: " + name;
    for (const AnalyticsParam& p : params)
        line += " " + p.name + "=" + std::to_string(p.value);
    Debug::Log(line);
}

RecordingAnalytics& RecordingAnalytics::InstallNew() {
    auto r = std::make_unique<RecordingAnalytics>();
    RecordingAnalytics& ref = *r;
    Install(std::move(r));
    return ref;
}
