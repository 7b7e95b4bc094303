#pragma once
// Medal times for a level by the autopilot, in a process beside the editor: the map as edited is
// written to a scratch file and raced in its play-test slot by `ghostridge-autopilot --map` for a
// chosen budget of wall time, the editor's frames going on meanwhile. A run that finishes with all
// three stars gives the medal limits by the ratios of the shipped levels (gold 1.2x its time
// rounded up, silver 1.5x, bronze 1.9x, whole seconds) and, written by the game's own replay
// writer, the level's default ghost.

#include "platform/core/ChildProcess.h"

#include <chrono>
#include <string>
#include <vector>

class EditorCalibration {
public:
    enum class State { Idle, Running, Succeeded, Failed, Canceled };

    // The limits of grades 1, 2, 3 (bronze, silver, gold) for a three-star time.
    static std::vector<float> MedalLimits(float bestTime);
    // The autopilot: $GHOSTRIDGE_AUTOPILOT, else ghostridge-autopilot beside the running program or
    // where the build tree keeps it. "" when there is none.
    static std::string FindAutopilot();

    // Starts the search of mapText, raced as level chapter-level, for budgetSeconds. False, with
    // the reason in message(), when the autopilot cannot be started.
    bool Start(const std::string& mapText, int chapter, int level, int budgetSeconds);
    // Reads what the autopilot said; call every frame. True once, in the frame it ended.
    bool Poll();
    void Cancel();

    State state() const { return m_state; }
    bool running() const { return m_state == State::Running; }
    // 0 to 1 of the budget spent, while it runs.
    float progress() const;
    float elapsedSeconds() const;
    int budgetSeconds() const { return m_budget; }
    // What happened, for the status line.
    const std::string& message() const { return m_message; }
    // After success: the best three-star time and the ghost the autopilot wrote (a scratch file).
    float bestTime() const { return m_bestTime; }
    const std::string& ghostFile() const { return m_ghost; }

    ~EditorCalibration();

private:
    void Finish();
    ChildProcess m_process;
    State m_state = State::Idle;
    std::string m_output;
    std::string m_message;
    std::string m_folder; // scratch: the map, the ghost
    std::string m_ghost;
    float m_bestTime = 0;
    int m_budget = 0;
    std::chrono::steady_clock::time_point m_started;
};
