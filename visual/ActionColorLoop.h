#pragma once
// Sweeps its object's colour (its UI image's or its sprite's) from one colour to another and
// back, time seconds each way, forever.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"

class Image;
class Reflector;
class SpriteRenderer;

class ActionColorLoop : public Component {
public:
    bool isImage = true;
    Color colorFrom = Color::white;
    Color colorTo = Color::white;
    float time = 1;
    float cur_Time = 0;
    Ref<Image> imgSp;
    Ref<SpriteRenderer> _render;

    void Start() override;
    void Update() override;
    static void Reflect(Reflector& r);
};
