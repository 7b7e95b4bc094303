// The frame-time summary the F3 overlay and the pacing benchmark print.
#include "visual/FrameTimeHistory.h"

#include <gtest/gtest.h>

// Feeds timestamped frame times into a history and checks its summary and its eviction. The first
// test fills a fresh default history per case and compares median, p99 and worst. The second
// builds histories with an explicit window in seconds and a capacity, showing that old samples
// leave by age or by count.
TEST(FrameTimeHistory, MedianP99AndWorstByNearestRank) {
    struct Case {
        const char* name;
        std::vector<float> ms;
        float median, p99, worst;
    };
    std::vector<float> hundred;
    for (int i = 100; i >= 1; --i) // out of order on purpose
        hundred.push_back(static_cast<float>(i));
    std::vector<float> steadyWithOneStall(200, 16.0f);
    steadyWithOneStall[57] = 250.0f;
    // Nearest rank returns a real sample, not an interpolated one. With 200 frames p99 is the
    // 198th in sorted order, so a single stall in last place shows only in worst.
    const Case cases[] = {
        {"empty", {}, 0, 0, 0},
        {"one frame", {16.7f}, 16.7f, 16.7f, 16.7f},
        {"1 to 100 ms", hundred, 50, 99, 100},
        {"one stall in 200 frames", steadyWithOneStall, 16, 16, 250},
    };
    for (const Case& c : cases) {
        FrameTimeHistory h;
        double t = 0;
        for (float ms : c.ms)
            h.Add(t += 0.001, ms);
        const FrameTimeHistory::Summary s = h.Summarize();
        EXPECT_EQ(s.frames, c.ms.size()) << c.name;
        EXPECT_FLOAT_EQ(s.median, c.median) << c.name;
        EXPECT_FLOAT_EQ(s.p99, c.p99) << c.name;
        EXPECT_FLOAT_EQ(s.worst, c.worst) << c.name;
    }
}

TEST(FrameTimeHistory, KeepsOnlyTheLastTenSecondsAndItsOwnCapacity) {
    FrameTimeHistory h(10.0, 1000);
    h.Add(0.0, 400.0f); // a stall at the start
    for (int i = 1; i <= 600; ++i)
        h.Add(i / 60.0, 16.0f);
    EXPECT_FLOAT_EQ(h.Summarize().worst, 400.0f) << "still inside the window at 10 s";
    for (int i = 601; i <= 700; ++i)
        h.Add(i / 60.0, 16.0f);
    EXPECT_FLOAT_EQ(h.Summarize().worst, 16.0f) << "older than 10 s";
    // Samples 100 to 700 span exactly ten seconds, which makes 601.
    EXPECT_LE(h.size(), 601u);
    EXPECT_FLOAT_EQ(h.at(h.size() - 1), 16.0f);

    FrameTimeHistory small(10.0, 4); // more frames than it holds: the oldest go
    for (int i = 0; i < 6; ++i)
        small.Add(i * 0.01, static_cast<float>(i));
    EXPECT_EQ(small.size(), 4u);
    EXPECT_FLOAT_EQ(small.at(0), 2.0f);
    EXPECT_FLOAT_EQ(small.Summarize().worst, 5.0f);
}
