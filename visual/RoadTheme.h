#pragma once
// Dresses the race's roads in the scene's colours: the driven surface, a thin bright edge along
// the top of the face toward the camera, and that face shading from its top to its foot. The
// road pieces keep their own meshes for the wheels and colliders; what is drawn becomes a
// coloured copy with the edge strip added, made once per piece when it has been built.
//
// Under each piece of the player's road it also lays the ground: a body from the road's foot down
// to one floor under the whole road, fillDepth below its lowest foot (past the bottom of the view,
// or an earth bank over the meadow's lake), in layered bands with a grainy texture, closed at both
// ends of the piece by a wall, and a ground surface just under the road's top that runs back from
// the road to groundBack, which the roadside props stand on. Visual only: the ground
// has no collider, so the physics sees exactly the roads it saw before.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"

#include <memory>
#include <vector>

class Material;
class Mesh;
class MeshFilter;
class Texture2D;
class Reflector;

class RoadTheme : public Component {
public:
    Color surfaceColor{0.56f, 0.82f, 0.31f, 1};
    Color edgeColor{0.85f, 0.95f, 0.6f, 1};
    Color sideTopColor{0.36f, 0.62f, 0.24f, 1};
    Color sideBottomColor{0.24f, 0.4f, 0.17f, 1};
    float edgeWidth = 0.1f;             // metres down the front face
    std::shared_ptr<Material> material; // a vertex-colour material
    // The ground: its surface behind the road, the bands of its side from the top down (each
    // bandDepth deep, the last reaching the bottom), how far it reaches below the road's foot
    // and back from the road (world x), and how far its surface sits under the road's top.
    Color groundColor{0.37f, 0.62f, 0.23f, 1};
    std::vector<Color> fillColors;
    float bandDepth = 1.6f;
    float fillDepth = 0.0f; // under the road's lowest foot; no ground unless the scene asks for it
    float groundBack = -24.0f;
    float groundSink = 0.06f;
    // Pieces whose middle lies this far toward -x are the ghost's copy: the ground already under
    // the player's road covers theirs.
    float ghostRoadX = -3.0f;

    // The ground body of one piece's mesh, in the piece's local space: its surface reaching back
    // to backX, its side toward the camera and its two ends reaching down to floorY; empty for
    // a piece without top or front faces.
    std::shared_ptr<Mesh> BuildGround(const Mesh& piece, float backX, float floorY) const;

    void LateUpdate() override;
    static void Reflect(Reflector& r);

private:
    void Dress(MeshFilter& filter);
    void AddGround(MeshFilter& filter, const Mesh& piece);
    bool IsPlayersRoad(const MeshFilter& filter) const;
    float m_floorY = 1e30f;
    std::shared_ptr<Material> m_groundMaterial;
    std::vector<Ref<MeshFilter>> m_dressed;
    int m_framesLooked = 0;
};
