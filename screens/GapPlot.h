#pragma once
// The results screen's plot of the time gap to the ghost along the track: the distance runs to
// the right from the start (level, at 0) to the finish, and the gap up and down from a zero line
// across the plot. Behind the ghost (a gap above 0) the line runs above the zero line, in red;
// ahead of it below, in green, the colours of the HUD's label; the area between line and zero
// line is tinted the same way, and a dot marks the finish. Drawn once, when the results show,
// into an image of its own (a RawImage's texture), so the frames after cost nothing.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "race/GhostGap.h"

#include <memory>
#include <vector>

class RawImage;
class Reflector;
class Texture2D;

class GapPlot : public Component {
public:
    Ref<RawImage> image; // where it shows; the RawImage on this object when not set
    int pixelsWide = 720;
    int pixelsHigh = 100;
    Color background{0.153f, 0.192f, 0.290f, 1.0f}; // slate
    Color zeroColor{0.96f, 0.97f, 0.98f, 0.55f};

    // The series of a run (GhostGap::series, in track order); an empty one draws the zero line.
    void Draw(const std::vector<GhostGap::Point>& series);
    const std::shared_ptr<Texture2D>& texture() const { return m_texture; }
    // Where the last drawing put a gap (its pixel row, 0 at the bottom) and a distance (column).
    float RowOf(float gap) const;
    float ColumnOf(float distance) const;

    static void Reflect(Reflector& r);

private:
    std::shared_ptr<Texture2D> m_texture;
    float m_low = -1, m_high = 1, m_length = 1;
};
