#pragma once
// What the car was driven with in one run: the throttle, pitch and brake it used in every
// physics step from the start of the race to its end, kept as spans of equal steps. The car
// records it as it drives; played back into a fresh race of the same level and car it drives
// the same run again, bit for bit, which is how the records server checks a submitted run.
//
// Saved beside the player's replay ("Editor/Replay/Replay_1_3.inputs", JSON text):
//   {"version": 1, "physics": 1, "car": 6, "steps": 1072,
//    "inputs": [[24, 1, 0, 0], [12, 1, 0.25, 0], ...]}
// Each span is [steps, throttle, pitch, brake]: a whole count >= 1, two numbers in [-1, 1]
// written so that they read back as the same float, and 0 or 1.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

// The version of the race's physics: every run is driven by this code, and a run recorded by
// another version cannot be driven again the same here. Raise it with any change that can alter
// where a car goes for the same inputs (the physics step, the car, the wheels, the maps' roads).
inline constexpr int kPhysicsVersion = 1;

struct StepInput {
    float throttle = 0; // the car's vertical input: +1 throttle, -1 reverse
    float pitch = 0;    // the rotation input, [-1, 1]
    bool brake = false;

    bool operator==(const StepInput&) const = default;
};

struct InputSpan {
    int steps = 0;
    StepInput input;
};

class RunInputs {
public:
    static constexpr int kVersion = 1;
    // No run is ever longer than this (1000 s, where the game stops keeping best times).
    static constexpr int kMaxSteps = 60000;

    int car = 0;
    int physics = kPhysicsVersion;
    std::vector<InputSpan> spans;

    void Clear();
    // Appends one step, joining it to the last span when the values are the same.
    void Add(const StepInput& input);
    int StepCount() const { return m_steps; }
    // The inputs of step `step` (from 0); past the end, all zero.
    StepInput At(int step) const;

    // The spans as a JSON array text ([[steps, throttle, pitch, brake], ...]).
    std::string SpansJson() const;
    std::string ToJson() const;

    // Reads a spans array (as SpansJson writes it): false with a reason on anything else, a
    // value out of range, or more than maxSteps steps in all. The spans are left empty then.
    bool ParseSpans(std::string_view json, int maxSteps, std::string& error);
    bool ParseSpans(const nlohmann::json& spans, int maxSteps, std::string& error);
    // Reads a whole file text as ToJson writes it.
    bool Parse(std::string_view json, std::string& error);

    // Written whole and atomically; false with a reason.
    bool SaveFile(const std::string& path, std::string& error) const;
    // A regular file of at most a few MB; false with a reason.
    bool LoadFile(const std::string& path, std::string& error);

private:
    int m_steps = 0;
    // Where At() found its last answer: a playback asks for each step in turn.
    mutable size_t m_cursorSpan = 0;
    mutable int m_cursorStart = 0;
};
