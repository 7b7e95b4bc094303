#pragma once
// One entry of the car carousel: the car it offers, its place in the carousel and its unlock
// requirement (gold medals). The entry shows the car's own model, rendered live.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

class GameObject;
class RawImage;
class Reflector;
class RectTransform;
class Text;

class CarItem : public Component {
public:
    std::vector<std::string> parameterStrings;
    int carID = 0;
    int positionIndex = 1;
    bool isNeedStar = false;
    int unlockStar = 0;
    Ref<RectTransform> rectTransform;
    // Set by the template: the car's name label, the lock mark shown while the car is locked and
    // the picture the car's model is rendered into.
    Ref<Text> nameText;
    Ref<GameObject> lockMark;
    Ref<RawImage> modelImage;

    void InitData();

    static void Reflect(Reflector& r);
};
