#pragma once
// How much the renderer may draw a frame, chosen by measuring what the GL takes to draw one (its
// own clock: a timer query around each frame). A GPU draws this game's frame in a millisecond or
// two and keeps full quality; a software rasteriser (Mesa's llvmpipe) pays for every pixel on the
// CPU, so when the measured draw time of the frames stays above the budget the renderer steps
// down: first the full-screen post-processing pass goes, then the cameras draw at a lower internal
// resolution, scaled up to the window (the UI is always drawn at the window's own resolution).
// The renderer's name is never looked at: only the measured times decide. A setting pins it (full
// for picture tests, low to try the floor). It only ever steps down, so a picture never flickers
// between levels.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RenderQuality {
public:
    enum class Mode { Auto, Full, Low };
    struct Level {
        float scale = 1;            // of the cameras' resolution; the UI keeps the window's
        bool postProcessing = true; // the post-processing layer's full-screen pass
    };
    // From the best picture down; Low is the last.
    static constexpr Level kLevels[] = {{1.0f, true}, {1.0f, false}, {0.75f, false}, {0.5f, false}};
    static constexpr int kLevelCount = 4;

    // A frame's drawing may take this long on the GL's clock before quality steps down. On a
    // software rasteriser that clock sees about 60 % of a frame's wall time (the game thread's own
    // share of the drawing is not on it), so 8 ms keeps the frame inside a 60 Hz frame's 16.7 ms;
    // a GPU draws this game's frame in 1-2 ms.
    static constexpr double kBudgetMs = 8.0;
    // Frames not counted after a start or a change (the first draws compile shaders), and frames
    // whose median decides.
    static constexpr int kSettleFrames = 20;
    static constexpr int kWindowFrames = 15;

    // "auto", "full" or "low" (as --quality and GHOSTRIDGE_QUALITY spell it); false for others.
    static bool ParseMode(std::string_view text, Mode& mode);
    static const char* ModeName(Mode mode);

    void SetMode(Mode mode);
    Mode mode() const { return m_mode; }

    void SetBudget(double ms);
    double budget() const { return m_budgetMs; }

    // One frame's measured GL draw time at the current level, in milliseconds.
    void AddFrame(double drawMs);

    int levelIndex() const { return m_level; }
    const Level& level() const { return kLevels[m_level]; }
    // Changes made so far, for the log and the tests; the median that made the last one.
    int steps() const { return m_steps; }
    double lastMedian() const { return m_lastMedian; }

private:
    Mode m_mode = Mode::Auto;
    int m_level = 0;
    int m_steps = 0;
    int m_settle = kSettleFrames;
    double m_budgetMs = kBudgetMs;
    double m_lastMedian = 0;
    std::vector<double> m_window;
};
