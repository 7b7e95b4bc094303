#pragma once
// The triangle wave the looping tweens run on: from 0 at t = 0 up to length at t = length, back
// to 0 at 2 * length, and again (t >= 0, length > 0).

#include <cmath>

inline float TweenWave(float t, float length) {
    const float phase = std::fmod(t, 2 * length);
    return phase <= length ? phase : 2 * length - phase;
}
