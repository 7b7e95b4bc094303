#pragma once
// The recommended-car panel of the race HUD: one of its candidate cars, drawn at random.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <vector>

class Reflector;

class RecommendUI : public Component {
public:
    std::vector<Ref<GameObject>> recommendCars;
    std::vector<int> recommendCarID;
    int recommendID = 0;

    void ShowUI();
    void HideUI();

    static void Reflect(Reflector& r);
};
