#pragma once
// One chapter button: open when the saved star and gold-medal totals both reach its thresholds;
// an open chapter shows its own sums, a locked one the requirements over its picture dimmed.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"

class Button;
class GameObject;
class Image;
class Reflector;
class Text;

class BigLevelItem : public Component {
public:
    int bigLevel = 1;
    Ref<Button> button;
    int unlockStars = 0;
    Ref<Text> starNum;
    int unlockMedals = 0;
    Ref<Text> medalNum;
    Ref<GameObject> starMedalBG;
    Ref<GameObject> lockObj;
    Ref<Text> unlockStarText;
    Ref<Text> unlockMedalText;
    bool isUnLock = false;
    Ref<Text> levelName;
    Ref<Image> levelImage;
    // The picture's tint while the chapter is locked (white when open).
    Color lockedPictureColor{0.35f, 0.38f, 0.45f, 1};

    void OnEnable() override { UpdateLock(); }
    void UpdateLock();
    void OnClickButton();

    static void Reflect(Reflector& r);
};
