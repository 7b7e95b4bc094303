#pragma once
// One race of the real game with nothing drawn or heard: an engine with input, the UI's layout
// and events, physics and the null mixer, the race scene of a level with a car, stepped one
// frame (one physics step) at a time. The autopilot searches with it and the records server
// drives submitted runs again with it. The program registers the component types first
// (RegisterAllComponents, above the game folders).

#include <functional>
#include <memory>
#include <string>

class Engine;
class GameCon;
class RunInputs;

// How a run driven again came out.
struct DrivenRun {
    bool finished = false; // reached the finish
    bool failed = false;   // crashed or fell off
    int stars = 0;
    float time = 0; // the race clock at the end
    int steps = 0;  // physics steps driven from the start to the end
};

class HeadlessRace {
public:
    HeadlessRace();
    ~HeadlessRace();
    HeadlessRace(const HeadlessRace&) = delete;
    HeadlessRace& operator=(const HeadlessRace&) = delete;

    // Builds the engine and loads the level's race scene; false with a message when the level
    // or the car does not exist or the race did not set up. dataDir holds the player's replays
    // and preferences ("" keeps the preferences in memory and writes no file).
    // `prepare` runs once the engine is there, before the level is looked for (a tool puts a map
    // of its own in place there); false from it stops with its error.
    bool Open(int chapter, int level, int car, const std::string& dataDir, std::string& error,
              const std::function<bool(std::string& error)>& prepare = {});
    void Close();
    bool isOpen() const { return m_engine != nullptr; }

    // One frame of 1/60 s: one physics step.
    void Step();
    GameCon* race() const;

    // Drives the car of the open race with `inputs` from the start until the race ends, or
    // until the inputs have run out and `graceSteps` more steps have passed (with no input).
    DrivenRun Drive(const RunInputs& inputs, int graceSteps);
    Engine* engine() const { return m_engine.get(); }

    // The resource paths of a level's map and of a car's template.
    static std::string MapPath(int chapter, int level);
    static std::string CarPath(int car);

private:
    std::unique_ptr<Engine> m_engine;
};
