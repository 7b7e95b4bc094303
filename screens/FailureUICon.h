#pragma once
// The failure screen: touching it retries the level.

#include "platform/core/Component.h"

class Reflector;

class FailureUICon : public Component {
public:
    void ShowUI(bool isShow);
    void TouchToContinue();
    void OnDestroy() override;
    static void Reflect(Reflector& r);
};
