#pragma once
// Developer overlay: the frame rate averaged over half-second windows of real time, in large
// white type at the top right, and below it a graph of the frame times of the last 10 s with
// their median, 99th percentile and worst. Drawn with Dear ImGui while the overlays are
// switched on (F3).

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "visual/FrameTimeHistory.h"

#include <string>

class Reflector;

class FpsShow : public Component {
public:
    float updateInterval = 0.5f; // seconds of real time per window
    double lastInterval = 0;     // real time the current window began
    int frames = 0;              // frames counted in the current window
    float fps = 0;               // rate of the last closed window

    // The label's look.
    Color textColor{1, 1, 1, 1};
    int fontSize = 40;

    void Start() override;
    void Update() override;
    void OnGUI() override;
    static void Reflect(Reflector& r);

    // What the label shows: a space and the rate with two decimals.
    std::string label() const;
    // The frame times behind the graph (wall clock, whatever the game's time does).
    const FrameTimeHistory& history() const { return m_history; }

private:
    FrameTimeHistory m_history;
    double m_lastFrameEnd = -1;
};
