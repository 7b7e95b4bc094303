#pragma once
// The analytics SDK as the game sees it: named events with whole-number parameters. One
// service is installed at a time; the desktop app installs DesktopAnalytics, tests a
// RecordingAnalytics to read back what was sent; without either, LogAnalytics writes events
// to the game log.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AnalyticsParam {
    std::string name;
    int64_t value = 0;
    bool operator==(const AnalyticsParam&) const = default;
};

class AnalyticsService {
public:
    // Names of the service's own predefined events and parameter.
    static constexpr const char* kAppOpen = "app_open";
    static constexpr const char* kTutorialBegin = "tutorial_begin";
    static constexpr const char* kTutorialComplete = "tutorial_complete";
    static constexpr const char* kLevelStart = "level_start";
    static constexpr const char* kLevelEnd = "level_end";
    static constexpr const char* kLevelParam = "level";

    virtual ~AnalyticsService() = default;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) = 0;

    // The installed service; a desktop one until something else is installed.
    static AnalyticsService& Current();
    static void Install(std::unique_ptr<AnalyticsService> service);
};

// Sends nothing anywhere: writes each event to the game log, so a developer can follow them.
class LogAnalytics final : public AnalyticsService {
public:
    void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) override;
};

class RecordingAnalytics final : public AnalyticsService {
public:
    struct Event {
        std::string name;
        std::vector<AnalyticsParam> params;
    };
    std::vector<Event> events;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) override {
        events.push_back({name, params});
    }
    // Installs a fresh recorder and returns it (owned by the service slot).
    static RecordingAnalytics& InstallNew();
};
