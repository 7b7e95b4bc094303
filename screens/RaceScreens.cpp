#include "screens/RaceScreens.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <cstdio>

void RaceScreens::SetCanvasCamera(GameObject& screen, Component* camera) {
    Canvas* canvas = screen.GetComponent<Canvas>();
    if (!canvas)
        canvas = screen.GetComponentInChildren<Canvas>(true);
    if (canvas)
        canvas->worldCamera = Ref<Component>(camera);
}

void RaceScreens::SetText(Text* label, std::string text) {
    if (label)
        label->SetText(std::move(text));
}

std::string RaceScreens::Fixed(float value, int decimals) {
    char buf[64];
    // Round half away from zero as the displays always have, never printing "-0.0".
    const double scale = std::pow(10.0, decimals);
    double v = std::round(static_cast<double>(value) * scale) / scale;
    if (v == 0)
        v = 0;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string RaceScreens::LevelLabel(int chapter, int level) {
    return std::to_string(chapter) + "-" + std::to_string(level);
}
