#pragma once
// The level grid of one chapter: levelNum copies of the level button, level 1 first, and the
// chapter's sums in the header. The records and locks are read each time the grid is shown.

#include "screens/CanvasCon.h"

#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"

#include <memory>
#include <vector>

class Reflector;
class RectTransform;
class SmallLevelItem;
class Template;
class Text;

class SmallLevelCon : public CanvasCon {
public:
    Ref<RectTransform> itemParent;
    // The level button. The engine has no copy of a live object, so every button, the first
    // included, is built from this template.
    std::shared_ptr<Template> itemPrefab;
    int levelNum = 8;
    std::vector<Ref<SmallLevelItem>> levelItems;
    Ref<Text> bigLvNumber;
    Ref<Text> starNumber;
    Ref<Text> medalNumber;

    void InitData();
    void UpdateLevelStar();
    void UpdateLevelMedal();
    void OnClickClose();

    static void Reflect(Reflector& r);
};
