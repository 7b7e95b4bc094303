#pragma once
// The start screen's level buttons, until the chapter and level screens arrive: a button picks
// chapter 1's level and goes to its race through the clearing scene, as the level grid will.

#include "platform/core/Component.h"

class Reflector;

class LevelPicker : public Component {
public:
    int chapter = 1;

    void OnClickLevel(int level);
    void Start() override;
    static void Reflect(Reflector& r);
};
