/*
 * Keeps each object's pose relative to its parent and works out world values by walking the parent
 * links, with nothing cached. World setters convert their input into the parent's space and then
 * go through the local setters, which normalize rotations and flag the whole subtree as changed.
 * The hierarchy is stored twice, as m_parent on the child and m_children on the parent, so
 * SetParent must update both sides. It also moves objects between scenes and can keep the world
 * pose across the move.
 */
#include "platform/core/Transform.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Scene.h"

#include <algorithm>

// Walks the whole subtree, because moving a transform moves the world pose of every descendant. It
// runs even when the new value equals the old one.
void Transform::MarkChanged() {
    hasChanged = true;
    for (Transform* c : m_children)
        c->MarkChanged();
}

void Transform::SetLocalPosition(const Vector3& p) {
    m_localPosition = p;
    MarkChanged();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    m_localRotation = q.normalized();
    MarkChanged();
}
void Transform::SetLocalScale(const Vector3& s) {
    m_localScale = s;
    MarkChanged();
}
// Sets both values before flagging, so the subtree is walked once instead of twice.
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    m_localPosition = p;
    m_localRotation = q.normalized();
    MarkChanged();
}

Vector3 Transform::position() const { return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition; }

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const { return m_parent ? m_parent->rotation() * m_localRotation : m_localRotation; }

// World rotation is parent * local, so the local part is inverse(parent) * q; the order matters
// because quaternion products do not commute.
void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(m_parent ? Quaternion::Inverse(m_parent->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (m_parent)
        SetLocalPositionAndRotation(m_parent->InverseTransformPoint(p), Quaternion::Inverse(m_parent->rotation()) * q);
    else
        SetLocalPositionAndRotation(p, q);
}

// Multiplies the scales axis by axis up the chain and ignores rotations, so under a rotated parent
// with unequal axis scales it only approximates the true world scale.
Vector3 Transform::lossyScale() const {
    Vector3 s = m_localScale;
    for (const Transform* t = m_parent; t; t = t->m_parent)
        s = Vector3::Scale(s, t->m_localScale);
    return s;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    return m_parent ? m_parent->localToWorldMatrix() * local : local;
}

// Applies scale, then rotation, then translation, and hands the result to the parent, which does
// the same up to the root. InverseTransformPoint must undo these steps in the reverse order.
Vector3 Transform::TransformPoint(const Vector3& p) const {
    const Vector3 local = m_localRotation * Vector3::Scale(p, m_localScale) + m_localPosition;
    return m_parent ? m_parent->TransformPoint(local) : local;
}

// Recurses to the root first, so the point is already in parent space when this level is undone.
// With local position (1,0,0), no rotation, scale 2 and no parent, (5,0,0) becomes (5-1)/2 = 2 on
// x. An axis with zero scale has no inverse and yields 0 rather than infinity.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    const Vector3 inParent = m_parent ? m_parent->InverseTransformPoint(p) : p;
    const Vector3 unrotated = Quaternion::Inverse(m_localRotation) * (inParent - m_localPosition);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(unrotated.x, m_localScale.x), safeDiv(unrotated.y, m_localScale.y),
            safeDiv(unrotated.z, m_localScale.z)};
}

// Like TransformPoint but without translation: a vector is rotated and scaled, yet does not depend
// on where the transform stands.
Vector3 Transform::TransformVector(const Vector3& v) const {
    const Vector3 local = m_localRotation * Vector3::Scale(v, m_localScale);
    return m_parent ? m_parent->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    const Vector3 inParent = m_parent ? m_parent->InverseTransformVector(v) : v;
    const Vector3 unrotated = Quaternion::Inverse(m_localRotation) * inParent;
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(unrotated.x, m_localScale.x), safeDiv(unrotated.y, m_localScale.y),
            safeDiv(unrotated.z, m_localScale.z)};
}

// A local delta is rotated but not scaled, so moving by 1 covers one world unit whatever the
// scale.
void Transform::Translate(const Vector3& delta, bool worldSpace) {
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

// Multiplying on the left turns about the world axes; multiplying on the right turns about the
// transform's own axes.
void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    const Quaternion q = Quaternion::Euler(eulerDegrees);
    if (worldSpace)
        SetRotation(q * rotation());
    else
        SetLocalRotation(m_localRotation * q);
}

// Rotates the offset from the pivot as well as the orientation. Turning 180 degrees about up
// around (1,0,0) takes (3,0,0) to (-1,0,0): the offset (2,0,0) becomes (-2,0,0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angleDeg) {
    const Quaternion q = Quaternion::AngleAxis(angleDeg, axis);
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

// A target closer than about 1e-6 units gives no usable direction, so the rotation is left as it
// is.
void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    const Vector3 dir = target - position();
    if (dir.sqrMagnitude() > 1e-12f)
        SetRotation(Quaternion::LookRotation(dir, worldUp));
}

// Refuses a parent that is this transform or one of its descendants: the cycle would make every
// walk up the chain endless. A null parent makes this a root, and the object then stays in its
// current scene.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent || parent == this || (parent && parent->IsChildOf(this)))
        return;
    // The world pose must be read while the old parent is still linked, since it is derived from
    // that chain.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parent = parent;
    GameObject::HierarchyChanged();
    if (parent) {
        parent->m_children.push_back(this);
        // An object follows its parent into the parent's scene.
        Scene* from = gameObject()->scene();
        Scene* to = parent->gameObject()->scene();
        if (from && to && from != to) {
            // Lists the subtree breadth first before anything moves between scenes. The loop uses
            // an index because push_back may reallocate the vector while it is being walked.
            std::vector<GameObject*> subtree{gameObject()};
            for (size_t i = 0; i < subtree.size(); ++i)
                for (Transform* c : subtree[i]->transform()->m_children)
                    subtree.push_back(c->gameObject());
            for (GameObject* g : subtree)
                to->Adopt(from->Release(g));
        }
    }

    if (worldPositionStays) {
        if (parent) {
            m_localPosition = parent->InverseTransformPoint(worldPos);
            m_localRotation = (Quaternion::Inverse(parent->rotation()) * worldRot).normalized();
            // Divides the old world scale by the new parent's: 2 under a parent of 4 becomes a
            // local 0.5. A zero parent axis gives 0.
            const Vector3 ps = parent->lossyScale();
            auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
            m_localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
        } else {
            m_localPosition = worldPos;
            m_localRotation = worldRot;
            m_localScale = worldScale;
        }
    }
    MarkChanged();
    // Comes last, once links, scene and pose are final, and is skipped when no engine is current.
    if (GameObject* go = gameObject())
        if (Engine* e = Engine::Current())
            e->SyncActivation(go);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return const_cast<Transform*>(t);
}

// An index outside 0 to childCount() - 1 gives null.
Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < childCount() ? m_children[static_cast<size_t>(index)] : nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!m_parent)
        return 0;
    const auto& s = m_parent->m_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The index counts positions after this transform has been taken out: in A, B, C, moving A to 1
// gives B, A, C. Out-of-range values are clamped to the ends, which SetAsLastSibling relies on. A
// root has no sibling list and is left alone.
void Transform::SetSiblingIndex(int index) {
    if (!m_parent)
        return;
    auto& s = m_parent->m_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A transform counts as a child of itself, and a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == ancestor)
            return true;
    return false;
}

// Takes one name per level and skips empty and "." parts, so "A//B" equals "A/B" and an empty path
// returns this transform. The first matching child that is not being destroyed wins; a later
// sibling of the same name is not tried if the rest of the path fails.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        const Transform* next = nullptr;
        for (Transform* c : t->m_children)
            if (c->gameObject()->name() == part && !c->gameObject()->isDestroying()) {
                next = c;
                break;
            }
        if (!next)
            return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

void Transform::Reflect(Reflector& /*r*/) {}
