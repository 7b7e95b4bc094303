#pragma once
// Shows a carousel entry's car as itself: a copy of the car's template, stripped to its meshes,
// stands far from everything on a layer of its own, and a small camera renders it into the
// entry's picture, lit by the scene's light (the car screen's CarUILight in the menu). The model
// stands still, so the camera draws once, the first frame the entry is on screen.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <memory>

#include "platform/render/Camera.h"

class GameObject;
class RawImage;
class Reflector;
class RenderTexture;

class CarShowcase : public Component {
public:
    Ref<RawImage> modelImage;
    int layer = 14;
    int textureWidth = 600;
    int textureHeight = 360;
    float distance = 7.5f;
    float yaw = -125; // degrees about y; -90 is the race camera's side view
    float pitch = 12;

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Builds the stand for a car (again, when the car changes); false when the car's template
    // is missing.
    bool Build(int carID);
    Camera* camera() const { return m_camera.Get(); }
    GameObject* model() const { return m_model.Get(); }

    static void Reflect(Reflector& r);

private:
    Ref<GameObject> m_stand;
    Ref<GameObject> m_model;
    Ref<Camera> m_camera;
    std::shared_ptr<RenderTexture> m_texture;
    int m_carID = -1;
    bool m_drawn = false;
};
