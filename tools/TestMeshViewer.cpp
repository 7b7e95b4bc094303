#include "tools/TestMeshViewer.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/render/Gizmos.h"
#include "platform/render/MeshFilter.h"

void TestMeshViewer::Reflect(Reflector& r) {
    r.Field("_meshFilter", &TestMeshViewer::_meshFilter);
    r.Field("verticesList", &TestMeshViewer::verticesList);
    r.Field("normalsList", &TestMeshViewer::normalsList);
    r.Field("uvList", &TestMeshViewer::uvList);
    r.Field("triList", &TestMeshViewer::triList);
}

void TestMeshViewer::Start() {
    _meshFilter = Ref<MeshFilter>(GetComponent<MeshFilter>());
    _mesh = _meshFilter ? _meshFilter->mesh : nullptr;
    ReadMeshInfo();
}

void TestMeshViewer::ReadMeshInfo() {
    if (!_mesh) {
        Debug::LogDeveloper("TestMeshViewer: " + gameObject()->name() + " has no mesh to read");
        return;
    }
    const Mesh& m = *_mesh;
    if (m.normals.size() != m.vertices.size() || m.uv.size() != m.vertices.size()) {
        Debug::LogDeveloper("TestMeshViewer: the mesh of " + gameObject()->name() +
                            " lacks a normal or a texture coordinate per vertex; not read");
        return;
    }
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        verticesList.push_back(m.vertices[i]);
        uvList.push_back(m.uv[i]);
        normalsList.push_back(m.normals[i]);
    }
    triList.insert(triList.end(), m.triangles.begin(), m.triangles.end());
}

void TestMeshViewer::OnDrawGizmos() {
    // Asks the filter on each draw instead of using _mesh, so the markers work before Start and
    // follow a replaced mesh.
    const MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh)
        return;
    Gizmos::color = Color(0, 1, 0, 1);
    for (const Vector3& v : filter->mesh->vertices)
        Gizmos::DrawSphere(transform()->TransformPoint(v), 0.1f);
}
