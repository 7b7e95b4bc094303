#pragma once
// Development aid: copies its object's mesh into plain lists the inspector shows, and marks
// every vertex with a small green sphere in the editor's scene view. No effect on the game.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <memory>
#include <vector>

class Mesh;
class MeshFilter;
class Reflector;

class TestMeshViewer : public Component {
public:
    Ref<MeshFilter> _meshFilter;
    std::shared_ptr<Mesh> _mesh;
    std::vector<Vector3> verticesList;
    std::vector<Vector3> normalsList;
    std::vector<Vector2> uvList;
    std::vector<int> triList;

    void Start() override;
    void OnDrawGizmos() override;
    // Appends the mesh's arrays to the lists (never clears them). A mesh without one normal
    // and one texture coordinate per vertex is not read, and the log says so.
    void ReadMeshInfo();

    static void Reflect(Reflector& r);
};
