#include "race/CarReplay.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "race/CarController.h"
#include "race/CarSound.h"
#include "race/RoleCollision.h"
#include "race/TailParticles.h"
#include "visual/ShadowObject.h"

#include <functional>

void CarReplay::Awake() {
    if (CarController* car = GetComponent<CarController>()) {
        tailEffect = car->tailEffect;
        tailPars = TailParticles::Collect(tailEffect.Get());
        isShowTail = true;
        EnableTailEffect(false);
        DestroyImmediate(car);
    }
    if (CarSound* sound = GetComponentInChildren<CarSound>(true))
        DestroyImmediate(sound->gameObject());
    // No crash sensor: the ghost cannot crash, and its sensor box would only meet the ghost's road.
    if (RoleCollision* sensor = GetComponentInChildren<RoleCollision>(true)) {
        GameObject* body = sensor->gameObject();
        DestroyImmediate(sensor);
        for (Collider* c : body->GetComponents<Collider>())
            if (c->isTrigger)
                DestroyImmediate(c);
    }
    // The ghost follows its recording exactly: no gravity or contact may move it between samples.
    if (Rigidbody* body = GetComponent<Rigidbody>()) {
        body->isKinematic = true;
        body->SetVelocity(Vector3::zero);
        body->SetAngularVelocity(Vector3::zero);
    }
    // A kinematic body takes no push from its wheels: their rays only show the springs, which
    // nobody sees when nothing draws.
    if (Engine::DrawsNothing())
        for (RaycastWheel* wheel : gameObject()->GetComponentsInChildren<RaycastWheel>(true))
            wheel->SetEnabled(false);
    // It reads as a ghost, not as a rival: a see-through tint with a bright rim, and no shadow.
    if (auto ghostLook = Resources::Load<Material>(kGhostMaterial))
        for (MeshRenderer* r : gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
            r->materials.assign(r->materials.empty() ? 1 : r->materials.size(), ghostLook);
        }
    for (ShadowObject* caster : gameObject()->GetComponentsInChildren<ShadowObject>(true))
        DestroyImmediate(caster);
    // Its own layer keeps it out of the player's way and off the player's triggers.
    if (const int ghost = LayerMask::NameToLayer("Ghost"); ghost >= 0) {
        std::function<void(Transform*)> setLayer = [&](Transform* t) {
            t->gameObject()->SetLayer(ghost);
            for (int i = 0; i < t->childCount(); ++i)
                setLayer(t->GetChild(i));
        };
        setLayer(transform());
    }
}

void CarReplay::UpdatePosition(const Vector3& _pos) {
    transform()->SetPosition(_pos - Vector3(kRoadOffset, 0, 0));
}

void CarReplay::UpdateAngle(const Vector3& _angle) {
    transform()->SetEulerAngles(_angle);
}

void CarReplay::EnableTailEffect(bool isEnable) {
    TailParticles::Enable(tailPars, isShowTail, isEnable);
}

void CarReplay::FinishReplay() {
    if (Rigidbody* body = GetComponent<Rigidbody>()) {
        body->useGravity = false;
        body->constraints = FreezeAll;
    }
    isFinish = true;
}
