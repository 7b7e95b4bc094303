/*
 * Turns two held-key flags and an analog source into one axis value. SetAnalog only parks its
 * value; Update makes it current and then steps the key-driven value, so readers see one state
 * between updates. Value and RawValue choose between the two sources when called.
 */
#include "platform/input/InputAxis.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

float MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on the target prevents overshoot: from 0.9 toward 1 with a step of 0.15 the
    // result is 1, not 1.05.
    if (std::abs(target - current) <= maxDelta) {
        return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
}

} // namespace

InputAxis::InputAxis(InputAxisDefinition definition) : definition_(std::move(definition)) {}

void InputAxis::Update(bool negativeHeld, bool positiveHeld, float deltaTime) {
    analog_ = pendingAnalog_;
    raw_ = static_cast<float>(positiveHeld) - static_cast<float>(negativeHeld);

    const bool conflicting = negativeHeld && positiveHeld;
    if (conflicting && definition_.snap) {
        value_ = 0.0f;
    } else if (raw_ != 0.0f) {
        // A reversal restarts from 0 within this frame, so it rises exactly as a press from rest does.
        if (definition_.snap && value_ * raw_ < 0.0f) {
            value_ = 0.0f;
        }
        // With sensitivity 3 and a 0.02 s frame, a press from rest gives 0.06.
        value_ = MoveTowards(value_, raw_, definition_.sensitivity * deltaTime);
    } else {
        value_ = MoveTowards(value_, 0.0f, definition_.gravity * deltaTime);
    }
}

void InputAxis::SetAnalog(float value) {
    // NaN is tested first because std::clamp would pass it through.
    pendingAnalog_ = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

float InputAxis::Value() const {
    if (AnalogOverrides()) {
        return analog_;
    }
    return std::abs(value_) <= definition_.deadZone ? 0.0f : value_;
}

float InputAxis::RawValue() const {
    return AnalogOverrides() ? analog_ : raw_;
}

void InputAxis::Reset() {
    value_ = 0.0f;
    raw_ = 0.0f;
    analog_ = 0.0f;
    pendingAnalog_ = 0.0f;
}

bool InputAxis::AnalogOverrides() const {
    return std::abs(analog_) > definition_.deadZone;
}
