/*
 * Turns game moments into named analytics events, each handed straight to whichever
 * AnalyticsService is current at the time of the call. Nothing is queued or kept here, and isInit
 * is not consulted, so an event can go out before Initial has run.
 */
#include "services/OrnAnalysis.h"

#include "platform/services/AnalyticsService.h"

void OrnAnalysis::Awake() {
    AnalyticsService::Current().LogEvent(AnalyticsService::kAppOpen, {});
}

void OrnAnalysis::EventCustom(const std::string& eventKey) {
    // Each event carries a count of 1, so summing the parameter gives the number of occurrences.
    AnalyticsService::Current().LogEvent(eventKey, {{"count", 1}});
}

void OrnAnalysis::EventCustom(const std::string& eventKey, const std::string& eventPara, int64_t num) {
    AnalyticsService::Current().LogEvent(eventKey, {{eventPara, num}});
}

void OrnAnalysis::EventTutorialBegin() {
    AnalyticsService::Current().LogEvent(AnalyticsService::kTutorialBegin, {});
}

void OrnAnalysis::EventTutorialEnd() {
    AnalyticsService::Current().LogEvent(AnalyticsService::kTutorialComplete, {});
}

// The event and parameter names come from the service's constants here; the overload with two
// numbers spells its names out as literals.
void OrnAnalysis::EventLevelStart(int _lv) {
    AnalyticsService::Current().LogEvent(AnalyticsService::kLevelStart,
                                         {{AnalyticsService::kLevelParam, _lv}});
}

void OrnAnalysis::EventLevelComplete(int _lv) {
    AnalyticsService::Current().LogEvent(AnalyticsService::kLevelEnd, {{AnalyticsService::kLevelParam, _lv}});
}

void OrnAnalysis::EventLevelStart(int _blv, int _slv) {
    AnalyticsService::Current().LogEvent("Level_Start", {{"BigLevel", _blv}, {"SmallLevel", _slv}});
}

// With _blv 2, _slv 5, starNum 3 and medalNum 1 the event carries BigLevel 2, SmallLevel 5, Star 3
// and Medal 1; no range is checked.
void OrnAnalysis::EventLevelComplete(int _blv, int _slv, int starNum, int medalNum) {
    AnalyticsService::Current().LogEvent(
        "Level_Complete", {{"BigLevel", _blv}, {"SmallLevel", _slv}, {"Star", starNum}, {"Medal", medalNum}});
}

void OrnAnalysis::EventLevelFailure(int _blv, int _slv) {
    AnalyticsService::Current().LogEvent("Level_Failure", {{"BigLevel", _blv}, {"SmallLevel", _slv}});
}
