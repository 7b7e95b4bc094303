#include "platform/audio/AudioBackend.h"

#include <algorithm>
#include <cmath>

float AudioBackend::ClampPitch(float pitch) {
    // OpenAL takes no zero or negative rate; NaN would freeze a null cursor.
    if (!std::isfinite(pitch))
        return 1.0f;
    return std::clamp(pitch, kMinPitch, kMaxPitch);
}

float AudioBackend::ClampGain(float gain) {
    if (!std::isfinite(gain))
        return 0.0f;
    return std::clamp(gain, 0.0f, 1.0f);
}
