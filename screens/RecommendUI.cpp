/*
 * Switches on one car object drawn at random from a list and notes its ID. ShowUI() clears the
 * previous draw first, so repeated calls leave at most one car active.
 */
#include "screens/RecommendUI.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/math/Random.h"

void RecommendUI::Reflect(Reflector& r) {
    r.Field("recommendCars", &RecommendUI::recommendCars);
    r.Field("recommendCarID", &RecommendUI::recommendCarID);
}

void RecommendUI::ShowUI() {
    for (const auto& car : recommendCars)
        if (car)
            car->SetActive(false);
    if (!recommendCars.empty()) {
        const int i = Random::Range(0, static_cast<int>(recommendCars.size()));
        // The two lists run in parallel; a missing ID leaves recommendID unchanged.
        if (recommendCars[static_cast<size_t>(i)])
            recommendCars[static_cast<size_t>(i)]->SetActive(true);
        if (static_cast<size_t>(i) < recommendCarID.size())
            recommendID = recommendCarID[static_cast<size_t>(i)];
    }
    gameObject()->SetActive(true);
}

void RecommendUI::HideUI() {
    gameObject()->SetActive(false);
}
