#pragma once
// Small helpers the race screens share.

#include <string>

class Component;
class GameObject;
class Text;

namespace RaceScreens {
// Gives the screen's canvas (on its root or below it) the camera that draws it.
void SetCanvasCamera(GameObject& screen, Component* camera);
void SetText(Text* label, std::string text);
// "{0:F2}"-style fixed-point formatting.
std::string Fixed(float value, int decimals);
std::string LevelLabel(int chapter, int level);
} // namespace RaceScreens
