#pragma once
// Game time as the engine counts it. Inside FixedUpdate and physics callbacks deltaTime is the
// fixed step, as gameplay code expects.

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return s_fixedDeltaTime; }
    static void SetFixedDeltaTime(float dt) { s_fixedDeltaTime = dt; }
    static float timeScale() { return s_timeScale; }
    static void SetTimeScale(float scale);
    static float time();                // scaled seconds since start (fixed time inside fixed steps)
    static double timeAsDouble();
    static float unscaledTime();
    static float fixedTime() { return static_cast<float>(s_fixedTime); }
    static float realtimeSinceStartup();
    static double realtimeAsDouble() { return s_realTime; }
    static int frameCount() { return s_frameCount; }
    static bool inFixedTimeStep() { return s_inFixedStep; }
    static constexpr int maxFixedStepsPerFrame = 5;

private:
    friend class Engine;
    static void Reset();
    static inline float s_fixedDeltaTime = 1.0f / 60.0f;
    static inline float s_timeScale = 1.0f;
    static inline float s_deltaTime = 0;
    static inline float s_unscaledDeltaTime = 0;
    static inline double s_time = 0;
    static inline double s_unscaledTime = 0;
    static inline double s_fixedTime = 0;
    static inline double s_realTime = 0;
    static inline int s_frameCount = 0;
    static inline bool s_inFixedStep = false;
};
