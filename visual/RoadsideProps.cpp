/*
 * Places scenery along a road whose pieces have stopped appearing. While enabled, LateUpdate turns
 * the road's upward faces into a profile through RoadProfile and waits until the segment count
 * holds steady. Place then steps along z for the rows that Rows() unpacks from the flat settings,
 * and asks LowestTop for the height under a candidate prop before instantiating it. The profile is
 * sorted by z0, and both LowestTop and Place depend on that order. After placing or giving up, the
 * component disables itself.
 */
#include "visual/RoadsideProps.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Reflector.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshFilter.h"

#include <algorithm>
#include <cmath>

void RoadsideProps::Reflect(Reflector& r) {
    r.Field("road", &RoadsideProps::road);
    r.Field("rowProps", &RoadsideProps::rowProps);
    r.Field("rowCounts", &RoadsideProps::rowCounts).Range(0, 10000);
    r.Field("rowX", &RoadsideProps::rowX);
    r.Field("rowSpacing", &RoadsideProps::rowSpacing);
    r.Field("rowSink", &RoadsideProps::rowSink);
    r.Field("rowScaleMin", &RoadsideProps::rowScaleMin);
    r.Field("rowScaleMax", &RoadsideProps::rowScaleMax);
    r.Field("seed", &RoadsideProps::seed);
}

std::vector<RoadsideProps::Row> RoadsideProps::Rows() const {
    std::vector<Row> rows;
    size_t next = 0;
    for (size_t i = 0; i < rowCounts.size(); ++i) {
        Row row;
        // `next` carries on across rows: counts {2, 1} give templates 0 and 1 to the first row and
        // 2 to the second. A null template still uses up its slot, so later rows keep theirs.
        for (int k = 0; k < rowCounts[i] && next < rowProps.size(); ++k, ++next)
            if (rowProps[next])
                row.props.push_back(rowProps[next]);
        if (i < rowX.size())
            row.x = rowX[i];
        // The floor of 1 keeps Place's loop advancing, by at least half a metre a step.
        if (i < rowSpacing.size())
            row.spacing = std::max(rowSpacing[i], 1.0f);
        if (i < rowSink.size())
            row.sink = rowSink[i];
        if (i < rowScaleMin.size())
            row.scaleMin = std::max(rowScaleMin[i], 0.01f);
        // A missing maximum falls back to this row's minimum, not to Row's default, and a maximum
        // below the minimum is raised to it.
        row.scaleMax = std::max(i < rowScaleMax.size() ? rowScaleMax[i] : row.scaleMin, row.scaleMin);
        if (!row.props.empty())
            rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<RoadsideProps::Segment> RoadsideProps::RoadProfile(const Transform& root) {
    std::vector<Segment> profile;
    for (MeshFilter* filter : root.gameObject()->GetComponentsInChildren<MeshFilter>()) {
        const std::shared_ptr<Mesh>& mesh = filter->mesh;
        if (!mesh || mesh->normals.size() != mesh->vertices.size() || mesh->vertices.size() % 4 != 0)
            continue;
        const Transform& t = *filter->transform();
        // The road's pieces are quads; their top faces point up.
        for (size_t q = 0; q + 3 < mesh->vertices.size(); q += 4) {
            // The first vertex's normal, in the mesh's own space, decides for the whole quad; a
            // unit normal passes up to 60 degrees from straight up.
            if (mesh->normals[q].y < 0.5f)
                continue;
            Vector3 lo = t.TransformPoint(mesh->vertices[q]), hi = lo;
            for (size_t i = q + 1; i < q + 4; ++i) {
                const Vector3 p = t.TransformPoint(mesh->vertices[i]);
                // Corners sharing the same z resolve to the higher one, so the segment follows the
                // upper edge.
                if (p.z < lo.z || (p.z == lo.z && p.y > lo.y))
                    lo = p;
                if (p.z > hi.z || (p.z == hi.z && p.y > hi.y))
                    hi = p;
            }
            // Faces with almost no extent along z are dropped, since LowestTop divides by that
            // extent.
            if (hi.z - lo.z > 1e-3f)
                profile.push_back({lo.z, lo.y, hi.z, hi.y});
        }
    }
    std::sort(profile.begin(), profile.end(), [](const Segment& a, const Segment& b) { return a.z0 < b.z0; });
    return profile;
}

bool RoadsideProps::LowestTop(const std::vector<Segment>& profile, float z, float halfWidth, float& y) {
    // Every sample across the footprint must lie on some top face.
    bool found = true;
    float lowest = 0;
    // Five evenly spaced samples: z = 10 with halfWidth 0.8 tests 9.2, 9.6, 10, 10.4 and 10.8. One
    // miss ends the loop, and y is then left untouched.
    for (int k = -2; k <= 2 && found; ++k) {
        const float at = z + halfWidth * static_cast<float>(k) * 0.5f;
        bool here = false;
        float best = 0;
        for (const Segment& s : profile) {
            if (s.z0 > at)
                break;
            if (at > s.z1)
                continue;
            const float h = s.y0 + (s.y1 - s.y0) * (at - s.z0) / (s.z1 - s.z0);
            // Where faces overlap the highest counts, as that is the visible top; the minimum is
            // taken only between samples.
            best = here ? std::max(best, h) : h;
            here = true;
        }
        found = here;
        lowest = (k == -2) ? best : std::min(lowest, best);
    }
    if (found)
        y = lowest;
    return found;
}

void RoadsideProps::LateUpdate() {
    // The roads are built while the race sets up; place once their pieces stop appearing, and
    // give up after two seconds, so a steady frame does nothing here. Scenery nobody will see
    // is not built at all.
    if (++m_framesLooked > 120 || !road || Engine::DrawsNothing()) {
        SetEnabled(false);
        return;
    }
    const std::vector<Segment> profile = RoadProfile(*road.Get());
    if (profile.empty() || profile.size() != m_lastCount) {
        m_lastCount = profile.size();
        m_stableFrames = 0;
        return;
    }
    // The frame that records a new count resets this to 0, so placement happens on the fourth
    // frame in a row with the same count.
    if (++m_stableFrames < 3)
        return;
    Place(profile);
    SetEnabled(false);
}

void RoadsideProps::Place(const std::vector<Segment>& profile) {
    // A small generator of our own, seeded by the row settings and where the road runs.
    uint32_t state = static_cast<uint32_t>(seed) * 2654435761u ^
                     static_cast<uint32_t>(std::lround(profile.front().z0 * 16 + profile.back().z1 * 4)) ^
                     0x9e3779b9u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never reaches 1.
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    float zMin = profile.front().z0, zMax = zMin;
    // Sorting by z0 says nothing about the ends, so the furthest z1 has to be searched for.
    for (const Segment& s : profile)
        zMax = std::max(zMax, s.z1);
    for (const Row& row : Rows()) {
        // Steps range from 0.5 to 1.5 times the spacing, averaging the spacing itself: 8 gives 4
        // to 12 metres.
        for (float z = zMin + next() * row.spacing; z < zMax; z += row.spacing * (0.5f + next())) {
            const std::shared_ptr<Template>& tpl =
                row.props[static_cast<size_t>(next() * row.props.size()) % row.props.size()];
            const float scale = row.scaleMin + (row.scaleMax - row.scaleMin) * next();
            float y = 0;
            // The footprint grows with the prop, so the scale must be drawn first: scale 1.2 needs
            // road for 0.96 m either way.
            if (!LowestTop(profile, z, 0.8f * scale, y))
                continue; // a gap in the road: nothing to stand beside
            GameObject* prop = Instantiate(tpl, transform());
            if (!prop)
                continue;
            prop->transform()->SetPosition(Vector3(row.x, y - row.sink, z));
            prop->transform()->SetLocalScale(Vector3(scale, scale, scale));
        }
    }
}
