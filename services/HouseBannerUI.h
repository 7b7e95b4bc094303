#pragma once
// Draws the house banner: the visible banner's message at the top centre of the screen, at the
// banner's own size in pixels (its canvas has no scaler), for as long as the SDK shows it. When
// the player's progress moves (stars, gold medals, levels completed) the banner is filled anew,
// so "You have 0 and 0" never outlives the first stars.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <array>

class Reflector;
class RectTransform;
class Text;

class HouseBannerUI : public Component {
public:
    Ref<GameObject> banner;
    Ref<Text> headline;
    Ref<Text> body;

    void Update() override;
    static void Reflect(Reflector& r);

private:
    std::array<int, 3> m_progress{}; // the totals the banner's message was filled for
    bool m_progressKnown = false;
};
