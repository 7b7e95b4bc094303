#pragma once
// "Quit Ghost Ridge?" over the car screen (its Quit button, or Escape there): Yes (Enter, the
// focused button) asks the engine to quit the way closing the window does, No (Escape) puts the
// question away.

#include "platform/core/Component.h"

class Reflector;

class QuitPrompt : public Component {
public:
    void OnClickYes();
    void OnClickNo();

    static void Reflect(Reflector& r);
};
