#pragma once

#include "platform/input/KeyCode.h"

#include <string>
#include <string_view>

// How a named axis reads its keys. The defaults are the feel of the classic keyboard axes.
struct InputAxisDefinition {
    std::string name;
    KeyCode negativeButton = KeyCode::None;
    KeyCode positiveButton = KeyCode::None;
    KeyCode altNegativeButton = KeyCode::None;
    KeyCode altPositiveButton = KeyCode::None;
    // Units per second the value moves toward a held direction.
    float sensitivity = 3.0f;
    // Units per second the value falls back to 0 when no direction is held.
    float gravity = 3.0f;
    // Magnitudes up to this read as 0, for both the smoothed keys and the analog source.
    float deadZone = 0.001f;
    // Reversing (or holding both directions) drops the value to 0 at once instead of sliding through it.
    bool snap = true;
};

// One virtual axis: keyboard keys smoothed into a value in [-1, 1], overridden by an analog source
// (a gamepad stick) whenever that source is outside the dead zone.
class InputAxis {
public:
    explicit InputAxis(InputAxisDefinition definition);

    const InputAxisDefinition& Definition() const { return definition_; }
    std::string_view Name() const { return definition_.name; }

    // Advances the smoothing by one frame from the keys held in it and makes the analog value posted
    // since the last frame current.
    void Update(bool negativeHeld, bool positiveHeld, float deltaTime);

    // Takes effect at the next Update, like every other input event. Clamped to [-1, 1]; NaN reads as 0.
    void SetAnalog(float value);

    // The smoothed value, or the analog value while it is outside the dead zone.
    float Value() const;
    // -1, 0 or +1 from the keys, or the unsmoothed analog value while it is outside the dead zone.
    float RawValue() const;

    // Back to rest: no value, no analog input.
    void Reset();

private:
    bool AnalogOverrides() const;

    InputAxisDefinition definition_;
    float value_ = 0.0f;
    float raw_ = 0.0f;
    float analog_ = 0.0f;
    float pendingAnalog_ = 0.0f;
};
