#pragma once
// What the whole-map view draws over the level while the race camera shows it (orthographic,
// from the HUD's map button): the player's track as a thick line with a contrasting outline, a
// marker on every star still to collect, a chequered flag at the finish and a pin on the car.
// Sizes are in pixels of a 720-pixel-high screen, scaled with the screen, so the map reads the
// same at any zoom; the shapes are flat meshes in the plane just in front of the camera's near
// plane, drawn without light or fog. Hidden, and built of nothing, while the camera follows.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

#include <memory>
#include <vector>

class CameraFllow;
class CarManager;
class GroundManager;
class Material;
class Mesh;
class MeshRenderer;
class Reflector;

class MapView : public Component {
public:
    Ref<CameraFllow> cameraFllow;
    Ref<GroundManager> groundManager;
    Ref<CarManager> carManager;
    std::shared_ptr<Material> material; // unlit, unfogged vertex colour (a Sprite material)
    Color lineColor{1, 0.95f, 0.8f, 1};
    Color outlineColor{0.1f, 0.12f, 0.1f, 1};
    Color starColor{1, 0.82f, 0.2f, 1};
    Color starOutline{0.2f, 0.14f, 0.02f, 1};
    Color carColor{1, 0.24f, 0.2f, 1};
    Color markerOutline{0.08f, 0.08f, 0.1f, 1};
    float lineWidth = 8;    // the line's core, pixels across
    float outlineWidth = 3; // on each side of it
    float starSize = 30;    // across the star's points
    float carSize = 26;     // the pin's head, across

    // The shapes in pixels around their anchor (y up), as drawn: a star, the finish flag with its
    // pole standing on the anchor, the car's pin pointing down at it. Appended to mesh, each
    // vertex placed at anchor + pixels × scale in the plane x (world space, z to the right).
    static void AddStar(Mesh& mesh, float x, Vector2 anchor, float scale, float size, float outline,
                        const Color& fill, const Color& edge);
    static void AddFlag(Mesh& mesh, float x, Vector2 anchor, float scale, const Color& edge);
    static void AddPin(Mesh& mesh, float x, Vector2 anchor, float scale, float size, const Color& fill,
                       const Color& edge);
    // A polyline of (z, y) points as a band width across with round joins and ends.
    static void AddLine(Mesh& mesh, float x, const std::vector<Vector2>& points, float width,
                        const Color& color);

    // True while the map's shapes are shown.
    bool showing() const { return m_showing; }

    void Awake() override;
    void LateUpdate() override;
    static void Reflect(Reflector& r);

private:
    void Rebuild(float x, float scale);
    std::vector<std::vector<Vector2>> TrackLines() const;

    Ref<MeshRenderer> m_track;
    Ref<MeshRenderer> m_car;
    std::shared_ptr<Mesh> m_trackMesh;
    std::shared_ptr<Mesh> m_carMesh;
    float m_builtScale = 0;
    float m_builtX = 0;
    int m_builtStars = -1;
    bool m_showing = false;
};
