/*
 * Turns a touch on the car body into a crash. OnTriggerEnter announces it, places the explosion,
 * has BreakApart scatter the visible pieces, and then hides the body.
 */
#include "race/RoleCollision.h"

#include "foundation/GameData.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFilter.h"

#include <functional>
#include <vector>

void RoleCollision::Reflect(Reflector& /*r*/) {}

void RoleCollision::OnTriggerEnter(Collider& other) {
    GameObject* go = other.gameObject();
    if (go->CompareTag(OrnGameConfig::T_LevelFinish) || go->CompareTag(OrnGameConfig::T_LevelStar))
        return;
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarCollisionGround);
    // The explosion hangs under the body's parent, because a child of the body would be hidden
    // along with it.
    Transform* parent = transform()->parent();
    if (auto boom = Resources::Load<Template>("Effect/CarBoom"))
        Instantiate(boom, transform()->position(), Quaternion::identity, parent);
    // This must come before the body is deactivated: the walk skips inactive objects and would
    // stop at the root, giving no debris.
    BreakApart();
    gameObject()->SetActive(false);
    GameData::Instance().failureForCollision += 1;
}

void RoleCollision::BreakApart() {
    // Collect first: re-parenting pieces changes the tree being walked.
    std::vector<GameObject*> pieces;
    // A std::function is used because the lambda calls itself. An inactive object is skipped with
    // everything below it, so hidden parts yield no debris.
    std::function<void(Transform*)> walk = [&](Transform* t) {
        GameObject* g = t->gameObject();
        if (!g->activeSelf())
            return;
        if (auto* filter = g->GetComponent<MeshFilter>(); filter && filter->mesh)
            pieces.push_back(g);
        for (int i = 0; i < t->childCount(); ++i)
            walk(t->GetChild(i));
    };
    walk(transform());

    Transform* parent = transform()->parent();
    const Vector3 center = transform()->position();
    const int layer = LayerMask::NameToLayer("CarBoom");
    for (GameObject* piece : pieces) {
        auto* collider = piece->AddComponent<MeshCollider>();
        collider->sharedMesh = piece->GetComponent<MeshFilter>()->mesh;
        collider->convex = true;
        // Pieces move out to the body's parent so that hiding the body does not hide them too.
        if (piece != gameObject())
            piece->transform()->SetParent(parent, true);
        auto* body = piece->AddComponent<Rigidbody>();
        body->mass = kDebrisMass;
        // The pieces fly in the plane of the race only.
        body->constraints = FreezePositionX;
        Vector3 d = piece->transform()->position() - center;
        // A piece exactly at the centre has no direction and gets zero velocity instead of a
        // division by zero.
        d = d.sqrMagnitude() > 0 ? d.normalized() : Vector3::zero;
        // A direction of (0, 0.6, 0.8) gives a velocity of (0, 24, 32); any x share is dropped.
        body->SetVelocity(Vector3(0, kDebrisSpeed * d.y, kDebrisSpeed * d.z));
        if (layer >= 0)
            piece->SetLayer(layer);
    }
}
