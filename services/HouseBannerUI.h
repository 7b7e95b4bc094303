#pragma once
// Draws the house banner: the visible banner's message at the top centre of the screen, at the
// banner's own size in pixels (its canvas has no scaler), for as long as the SDK shows it.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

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
};
