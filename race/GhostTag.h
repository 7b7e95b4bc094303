#pragma once
// A small tag that floats above the ghost car and says whose run it is ("Best 23.1 s",
// "Default ghost"). It is drawn in the world, beside the cars, not on a screen: a plate and the
// label's glyphs as one flat mesh facing the race camera (+x), following the ghost without
// pitching with it. Its size follows the window, not the world: a fixed size in metres filled
// half the width of a tall window, whose view is narrow, so each frame it is scaled to letters
// of a share of the window's shorter side.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"

#include <string>

class Reflector;
class Transform;

class GhostTag : public Component {
public:
    Ref<Transform> target;             // the ghost car
    std::string text;                  // what the tag says
    Vector3 offset{0.0f, 1.55f, 2.4f}; // from the ghost's origin to the plate's bottom: above its nose
    float height = 0.7f;               // of the letters as the mesh is built, metres
    float screenShare = 0.03f;         // the letters' height on screen, of the window's shorter side
    float minPixels = 16;              // and never below this many pixels

    void Start() override;
    void LateUpdate() override;
    static void Reflect(Reflector& r);

    // The tag of a ghost: the player's own best run shows its time, a shipped one says so.
    static std::string TextFor(bool playersOwnRun, float gameTime);

    // The plate's width and height in metres before the scale (0 until the tag has started).
    float plateWidth() const { return m_plateWidth; }
    float plateHeight() const { return m_plateHeight; }

private:
    void Build();
    // The scale that gives the letters their share of the window, seen from the main camera.
    float ScreenScale(const Vector3& at) const;
    float m_plateWidth = 0;
    float m_plateHeight = 0;
};
