#pragma once
// The carousel's page dots: one per position, and the white marker that sits on the selected one.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <memory>
#include <vector>

class Reflector;
class RectTransform;
class Template;

class CarUIDot : public Component {
public:
    std::vector<Ref<RectTransform>> dotBlacks;
    Ref<RectTransform> dotWhite;
    // Builds the dots when the carousel's entries come from the car table.
    std::shared_ptr<Template> dotTemplate;

    // Replaces the dots with count copies of dotTemplate in a row centred on this object.
    void BuildDots(int count);
    void UpdateDotPosition(int _posIndex);

    static void Reflect(Reflector& r);
};
