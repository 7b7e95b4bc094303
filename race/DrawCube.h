#pragma once
// Sweeps a rectangular cross-section along a track piece's polyline into a closed box strip:
// a cap at each end and top, left, right and bottom faces between consecutive points. The
// built mesh is both what is drawn and what the wheels drive on.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "race/QuadVertex.h"

#include <memory>
#include <vector>

class LineRenderer;
class Material;
class Mesh;
class Reflector;

class DrawCube : public Component {
public:
    std::shared_ptr<Material> mat;
    float cubeX = 0.5f; // half-width across the road (宽度)
    float cubeY = 0.5f; // half-thickness of the road (厚度)
    Ref<LineRenderer> lineRenderer;
    bool isShowVectors = false;

    std::vector<Vector3> lenghVectors;
    std::vector<QuadVertex> listQuads;
    QuadVertex frontQuads;
    QuadVertex backQuads;
    std::vector<QuadVertex> topQuads;
    std::vector<QuadVertex> leftQuads;
    std::vector<QuadVertex> rightQuads;
    std::vector<QuadVertex> buttomQuads;
    std::vector<QuadVertex> allQuads;

    void Awake() override;
    void Start() override;
    void OnDrawGizmos() override;

    // The cross-section at a world point facing a unit direction, in this object's local space.
    QuadVertex CreatQuad(const Vector3& wPos, const Vector3& direction) const;
    // Builds the faces and the mesh from points in world space. False (and no mesh) when fewer
    // than two distinct points remain.
    bool BuildFromPoints(const std::vector<Vector3>& worldPoints);
    const std::shared_ptr<Mesh>& mesh() const { return m_mesh; }
    // Consecutive duplicates dropped by the last build (a zero-length segment has no direction).
    int skippedDuplicates() const { return m_skippedDuplicates; }

    static void Reflect(Reflector& r);

private:
    void FillMesh();

    std::shared_ptr<Mesh> m_mesh;
    int m_skippedDuplicates = 0;
};
