#pragma once
// How much the renderer may draw a frame, chosen by measuring the frames. A GPU draws this game's
// frame in a millisecond or two and keeps full quality; a software rasteriser (Mesa's llvmpipe)
// pays for every pixel on the CPU, so when the frames that drawing holds up stay slower than the
// budget the renderer steps down: first the full-screen post-processing pass goes, then the
// cameras draw at a lower internal resolution, scaled up to the window (the UI is always drawn at
// the window's own resolution). The renderer's name is never looked at: only the measured times
// decide. A setting pins it (full for picture tests, low to try the floor). It only ever steps
// down, so a picture never flickers between levels.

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

    // A frame held up by drawing may take this long before quality steps down: a 60 Hz frame. The
    // renderer widens it where vsync paces the frames (a frame that fits then still takes 16.7 ms).
    static constexpr double kBudgetMs = 1000.0 / 60.0;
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

    // One frame's measured time at the current level, in milliseconds: how long it took when
    // drawing held it up, 0 when something else did (the game's own work, a load).
    void AddFrame(double drawMs);

    int levelIndex() const { return m_level; }
    const Level& level() const { return kLevels[m_level]; }
    // Changes made so far, for the log and the tests.
    int steps() const { return m_steps; }

private:
    Mode m_mode = Mode::Auto;
    int m_level = 0;
    int m_steps = 0;
    int m_settle = kSettleFrames;
    double m_budgetMs = kBudgetMs;
    std::vector<double> m_window;
};
