#pragma once
// Dresses the race's roads in the scene's colours: the driven surface, a thin bright edge along
// the top of the face toward the camera, and that face shading from its top to its foot. The
// road pieces keep their own meshes for the wheels and colliders; what is drawn becomes a
// coloured copy with the edge strip added, made once per piece when it has been built.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"

#include <memory>
#include <vector>

class Material;
class MeshFilter;
class Reflector;

class RoadTheme : public Component {
public:
    Color surfaceColor{0.56f, 0.82f, 0.31f, 1};
    Color edgeColor{0.85f, 0.95f, 0.6f, 1};
    Color sideTopColor{0.36f, 0.62f, 0.24f, 1};
    Color sideBottomColor{0.24f, 0.4f, 0.17f, 1};
    float edgeWidth = 0.1f;             // metres down the front face
    std::shared_ptr<Material> material; // a vertex-colour material

    void LateUpdate() override;
    static void Reflect(Reflector& r);

private:
    void Dress(MeshFilter& filter);
    std::vector<Ref<MeshFilter>> m_dressed;
    int m_framesLooked = 0;
};
