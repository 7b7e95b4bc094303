#pragma once

// Device acceleration in g along the device's axes, as the sensor reports it.
struct Acceleration {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const Acceleration&, const Acceleration&) = default;
};
