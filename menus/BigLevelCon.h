#pragma once
// The chapter list. Its chapter buttons come from the chapter table (only chapters whose maps
// exist), each a copy of itemTemplate under itemParent, built when the list first wakes.

#include "screens/CanvasCon.h"

#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"

#include <memory>
#include <string>
#include <vector>

class BigLevelItem;
class Reflector;
class RectTransform;
class Template;

class BigLevelCon : public CanvasCon {
public:
    Ref<RectTransform> itemParent;
    std::shared_ptr<Template> itemTemplate;
    std::string chapterTable = "Content/Chapters";
    std::vector<Ref<BigLevelItem>> items; // built, in table order

    void Awake() override;
    void BuildItems();

    static void Reflect(Reflector& r);
};
