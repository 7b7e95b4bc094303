#pragma once
// Editor-time shapes in world space: lines, wire and solid spheres and cubes. Tools record them
// from OnDrawGizmos / OnDrawGizmosSelected (Collect runs both hooks); the GL renderer draws the
// recorded shapes on top of the main camera's picture (no depth test: in a side view the markers
// sit inside the road they mark) and forgets them. Headless runs record the
// same shapes, so tests can read them back.

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

#include <vector>

class GameObject;

enum class GizmoShape { Line, WireSphere, Sphere, WireCube, Cube };

struct GizmoRecord {
    GizmoShape shape = GizmoShape::Line;
    Vector3 a;        // line start, or the centre
    Vector3 b;        // line end, or a cube's size
    float radius = 0; // spheres
    Color color = Color::white;
};

struct GizmoVertex {
    Vector3 position;
    Color color;
};

// One solid sphere for an instanced draw of the unit sphere: its centre, radius and colour.
struct GizmoSphere {
    Vector3 center;
    float radius = 0;
    Color color;
};

class Gizmos {
public:
    Gizmos() = delete;

    // The colour of the shapes recorded next; Collect starts every pass with white.
    static Color color;

    static void DrawLine(const Vector3& from, const Vector3& to);
    static void DrawWireSphere(const Vector3& center, float radius);
    static void DrawSphere(const Vector3& center, float radius);
    static void DrawWireCube(const Vector3& center, const Vector3& size);
    static void DrawCube(const Vector3& center, const Vector3& size);

    // Forgets the recorded shapes, then runs OnDrawGizmos on every active, enabled component
    // and OnDrawGizmosSelected on those of the selected object (null: none).
    static void Collect(const GameObject* selected);
    static void Clear();
    static const std::vector<GizmoRecord>& records();

    // The recorded shapes for a renderer: lines, wire spheres (rings of 24 segments) and cubes as
    // line-list and triangle-list vertices, and the solid spheres as instances (centre, radius,
    // colour), so thousands of vertex markers cost one draw and no tessellation on the CPU.
    static void Tessellate(std::vector<GizmoVertex>& lines, std::vector<GizmoVertex>& triangles,
                           std::vector<GizmoSphere>& spheres);
};
