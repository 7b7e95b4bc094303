#pragma once
// Scenery beside the road: once the race's roads are built, props are instantiated from their
// templates in rows along the track, in front of it and behind it, standing at the road's
// height there. Visual only: props carry no colliders. The layout comes from the row settings
// and the road's own shape, so a level always gets the same scenery and no shared random
// generator is touched.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <memory>
#include <vector>

class Reflector;
class Template;
class Transform;

class RoadsideProps : public Component {
public:
    // Where the road pieces are (the race's "Ground").
    Ref<Transform> road;
    // One entry per row: its templates (picked at random), its x (toward the camera is +x), the
    // mean metres between props along it, how far under the road's top the props stand, and
    // the range of their sizes.
    struct Row {
        std::vector<std::shared_ptr<Template>> props;
        float x = -10;
        float spacing = 8;
        float sink = 1.5f;
        float scaleMin = 0.85f;
        float scaleMax = 1.2f;
    };
    std::vector<std::shared_ptr<Template>> rowProps; // flattened: rowCounts[i] templates per row
    std::vector<int> rowCounts;
    std::vector<float> rowX;
    std::vector<float> rowSpacing;
    std::vector<float> rowSink;
    std::vector<float> rowScaleMin; // props of a row are scaled between these, evenly at random
    std::vector<float> rowScaleMax;
    int seed = 1;

    // The road's top along z: one segment per top face, (z0, y0) to (z1, y1) with z0 <= z1.
    struct Segment {
        float z0, y0, z1, y1;
    };
    // Top faces of the meshes under `root` (world space); empty while nothing is built.
    static std::vector<Segment> RoadProfile(const Transform& root);
    // The lowest road top over [z - halfWidth, z + halfWidth]; false where the road has a gap.
    static bool LowestTop(const std::vector<Segment>& profile, float z, float halfWidth, float& y);

    void LateUpdate() override;
    static void Reflect(Reflector& r);

private:
    void Place(const std::vector<Segment>& profile);
    std::vector<Row> Rows() const;
    int m_framesLooked = 0;
    size_t m_lastCount = 0;
    int m_stableFrames = 0;
};
