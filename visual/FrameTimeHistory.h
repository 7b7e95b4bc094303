#pragma once
// The frame times of the last few seconds (10 by default) and their median, 99th percentile and
// worst: what the F3 overlay graphs and the frame-pacing benchmark prints. Fixed storage, so
// adding a frame and summing up never allocates once the history is full.

#include <cstddef>
#include <vector>

class FrameTimeHistory {
public:
    struct Summary {
        float median = 0; // milliseconds
        float p99 = 0;
        float worst = 0;
        size_t frames = 0;
    };

    explicit FrameTimeHistory(double windowSeconds = 10.0, size_t maxFrames = 2400);

    // One frame that took ms milliseconds and ended at now (seconds on any steady clock).
    void Add(double now, float ms);
    Summary Summarize() const;

    // Oldest first, for a graph.
    size_t size() const { return m_count; }
    float at(size_t i) const { return m_ms[(m_first + i) % m_ms.size()]; }

private:
    double m_window;
    std::vector<float> m_ms;
    std::vector<double> m_end;
    size_t m_first = 0;
    size_t m_count = 0;
    mutable std::vector<float> m_sorted;
};
