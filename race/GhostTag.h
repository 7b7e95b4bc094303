#pragma once
// A small tag that floats above the ghost car and says whose run it is ("Best 23.1 s",
// "Default ghost"). It is drawn in the world, beside the cars, not on a screen: a plate and the
// label's glyphs as one flat mesh facing the race camera (+x), following the ghost without
// pitching with it.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"

#include <string>

class Reflector;
class Transform;

class GhostTag : public Component {
public:
    Ref<Transform> target;            // the ghost car
    std::string text;                 // what the tag says
    Vector3 offset{0.0f, 2.1f, 2.4f}; // from the ghost's origin: above its nose
    float height = 0.7f;              // of the letters, metres

    void Start() override;
    void LateUpdate() override;
    static void Reflect(Reflector& r);

    // The tag of a ghost: the player's own best run shows its time, a shipped one says so.
    static std::string TextFor(bool playersOwnRun, float gameTime);

private:
    void Build();
};
