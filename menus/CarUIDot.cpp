/*
 * Builds a row of dots and marks one of them by reparenting: the marker becomes a child of the
 * selected dot, so it goes wherever the row places that dot. After a rebuild the marker waits
 * under this object until UpdateDotPosition is called again.
 */
#include "menus/CarUIDot.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

void CarUIDot::Reflect(Reflector& r) {
    r.Field("dotBlacks", &CarUIDot::dotBlacks);
    r.Field("dotWhite", &CarUIDot::dotWhite);
    r.Field("dotTemplate", &CarUIDot::dotTemplate);
}

void CarUIDot::BuildDots(int count) {
    // Without a template the dots already in dotBlacks stay in use.
    if (!dotTemplate)
        return;
    // The marker must not die with an old dot it sits on.
    if (dotWhite)
        dotWhite->transform()->SetParent(transform(), false);
    for (const auto& d : dotBlacks)
        if (d)
            Destroy(d->gameObject());
    dotBlacks.clear();
    for (int i = 0; i < count; ++i) {
        GameObject* go = Instantiate(dotTemplate, transform());
        if (!go)
            continue;
        go->SetName("Dot" + std::to_string(i + 1));
        // The dots' row places them.
        if (auto* rt = go->GetComponent<RectTransform>())
            dotBlacks.emplace_back(rt);
    }
}

void CarUIDot::UpdateDotPosition(int _posIndex) {
    if (dotBlacks.empty() || !dotWhite)
        return;
    // With five dots, 7 selects index 4 and -1 selects index 0. The empty check above matters
    // here: std::clamp needs an upper bound no lower than 0.
    const int index = std::clamp(_posIndex, 0, static_cast<int>(dotBlacks.size()) - 1);
    RectTransform* dot = dotBlacks[static_cast<size_t>(index)].Get();
    if (!dot)
        return;
    dotWhite->transform()->SetParent(dot->transform(), false);
    dotWhite->anchoredPosition = {0, 0};
}
