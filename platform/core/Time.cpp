/*
 * Answers clock queries from static state shared with Engine, picking the fixed-step values while
 * s_inFixedStep is set, so the same calls serve both kinds of update.
 */
#include "platform/core/Time.h"

#include <algorithm>

float Time::deltaTime() { return s_inFixedStep ? s_fixedDeltaTime : s_deltaTime; }
float Time::unscaledDeltaTime() { return s_inFixedStep ? s_fixedDeltaTime : s_unscaledDeltaTime; }
// Clamps at zero, so a scale of -0.5 is stored as 0.
void Time::SetTimeScale(float scale) { s_timeScale = std::max(0.0f, scale); }
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() { return s_inFixedStep ? s_fixedTime : s_time; }
float Time::unscaledTime() { return static_cast<float>(s_unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(s_realTime); }

void Time::Reset() {
    s_fixedDeltaTime = 1.0f / 60.0f;
    s_timeScale = 1.0f;
    s_deltaTime = s_unscaledDeltaTime = 0;
    s_time = s_unscaledTime = s_fixedTime = s_realTime = 0;
    s_frameCount = 0;
    s_inFixedStep = false;
}
