#pragma once
// Analytics: named events with whole-number parameters, sent through the installed analytics
// service (the desktop one only writes them to the log).

#include "foundation/OrnSingletonMono.h"

#include <cstdint>
#include <string>

class Reflector;

class OrnAnalysis : public OrnSingletonMono<OrnAnalysis> {
public:
    bool isInit = false;

    void Awake() override; // the app-open event, once per process
    void Initial() override { isInit = true; }

    void EventCustom(const std::string& eventKey);
    void EventCustom(const std::string& eventKey, const std::string& eventPara, int64_t num);
    void EventTutorialBegin();
    void EventTutorialEnd();
    void EventLevelStart(int _lv);
    void EventLevelComplete(int _lv);
    void EventLevelStart(int _blv, int _slv);
    void EventLevelComplete(int _blv, int _slv, int starNum, int medalNum);
    void EventLevelFailure(int _blv, int _slv);

    static void Reflect(Reflector& /*r*/) {}
};
