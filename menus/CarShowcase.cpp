#include "menus/CarShowcase.h"

#include "menus/CarItem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

#include <vector>

namespace {
// Far below every track and far apart from one another, so no other camera sees a stand and no
// stand's camera sees its neighbour.
Vector3 StandPosition(int carID) {
    return {0, -2000, 60.0f * static_cast<float>(carID)};
}

// Keeps the meshes and drops everything that would drive, collide or sound.
void StripToMeshes(GameObject* go, int layer) {
    go->SetLayer(layer);
    std::vector<Component*> drop;
    for (const auto& c : go->components()) {
        Component* comp = c.get();
        if (comp == go->transform() || dynamic_cast<MeshFilter*>(comp) || dynamic_cast<MeshRenderer*>(comp))
            continue;
        drop.push_back(comp);
    }
    for (Component* c : drop)
        DestroyImmediate(c);
    for (Transform* child : go->transform()->children())
        StripToMeshes(child->gameObject(), layer);
}
} // namespace

void CarShowcase::Reflect(Reflector& r) {
    r.Field("modelImage", &CarShowcase::modelImage);
    r.Field("layer", &CarShowcase::layer);
    r.Field("textureWidth", &CarShowcase::textureWidth).Range(1, 4096);
    r.Field("textureHeight", &CarShowcase::textureHeight).Range(1, 4096);
    r.Field("distance", &CarShowcase::distance);
    r.Field("yaw", &CarShowcase::yaw);
    r.Field("pitch", &CarShowcase::pitch);
}

void CarShowcase::Start() {
    if (const auto* item = gameObject()->GetComponent<CarItem>())
        Build(item->carID);
}

bool CarShowcase::Build(int carID) {
    if (carID == m_carID && m_model)
        return true;
    if (GameObject* old = m_stand.Get())
        DestroyImmediate(old);
    m_carID = carID;
    auto tpl = Resources::TryLoad<Template>("RoleCar/RoleCar" + std::to_string(carID));
    if (!tpl)
        return false;
    GameObject* stand = GameObject::Create("CarShowcase" + std::to_string(carID));
    m_stand = Ref<GameObject>(stand);
    // Built asleep: nothing of the car wakes before it is stripped to its meshes.
    GameObject* holder = GameObject::Create("Holder", stand->transform());
    holder->SetActive(false);
    GameObject* model = Instantiate(tpl, holder->transform());
    if (!model)
        return false;
    StripToMeshes(model, layer);
    model->transform()->SetParent(stand->transform(), false);
    model->transform()->SetLocalPosition({0, 0, 0});
    model->transform()->SetLocalRotation(Quaternion::identity);
    DestroyImmediate(holder);
    m_model = Ref<GameObject>(model);
    stand->transform()->SetPosition(StandPosition(carID));

    GameObject* eye = GameObject::Create("Camera", stand->transform());
    const Quaternion look = Quaternion::Euler(pitch, yaw, 0);
    const Vector3 target = StandPosition(carID) + Vector3(0, 0.6f, 0);
    eye->transform()->SetPositionAndRotation(target - (look * Vector3::forward) * distance, look);
    auto* cam = eye->AddComponent<Camera>();
    m_texture = std::make_shared<RenderTexture>(textureWidth, textureHeight, 24);
    cam->targetTexture = m_texture;
    cam->cullingMask = 1 << layer;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 0, 0};
    cam->fieldOfView = 30;
    cam->depth = -50; // before the screen's cameras: the picture is ready when the UI draws
    cam->SetEnabled(false);
    m_camera = Ref<Camera>(cam);
    m_drawn = false;
    if (modelImage)
        modelImage->textureObject = m_texture;
    return true;
}

void CarShowcase::LateUpdate() {
    Camera* cam = m_camera.Get();
    if (!cam)
        return;
    // The model stands still: its picture is drawn once, the first frame the entry is on screen,
    // and kept in the texture.
    if (m_drawn) {
        if (cam->enabled())
            cam->SetEnabled(false);
        return;
    }
    bool visible = false;
    if (const auto* rt = gameObject()->GetComponent<RectTransform>()) {
        const Rect r = rt->screenRect();
        visible = r.xMax() > 0 && r.xMin() < static_cast<float>(Screen::width()) && r.yMax() > 0 &&
                  r.yMin() < static_cast<float>(Screen::height());
    }
    cam->SetEnabled(visible);
    m_drawn = visible; // this frame's render fills the texture
}

void CarShowcase::OnDisable() {
    if (Camera* cam = m_camera.Get())
        cam->SetEnabled(false);
    // The texture may be dropped while hidden (a new GL context, a resize): draw again when shown.
    m_drawn = false;
}

void CarShowcase::OnDestroy() {
    if (GameObject* stand = m_stand.Get())
        Destroy(stand);
}
