#pragma once
// Press feedback any button can carry: it sinks by an offset while held and clicks.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"

class RectTransform;
class Reflector;

class ButtonAction : public Component {
public:
    Ref<RectTransform> rectTran;
    Vector2 originPos;
    Vector2 movePosition;

    void Start() override;
    void OnClickDown();
    void OnClickUp();

    static void Reflect(Reflector& r);
};
