#pragma once
// One level button of the grid: its number, its best stars and medal, and its lock (level 1 is
// always open, level n once level n - 1 of the chapter was completed).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <memory>
#include <vector>

class GameObject;
class Image;
class Reflector;
class Text;
class UISprite;

class SmallLevelItem : public Component {
public:
    int level = 1;
    Ref<Text> levelText;
    std::vector<Ref<GameObject>> stars;
    Ref<Image> medalImage;
    std::vector<std::shared_ptr<UISprite>> medals; // by grade; 0 is "no medal"
    Ref<GameObject> lockObj;
    Ref<GameObject> unlockObj;
    bool isUnLock = false;

    int Level() const { return level; }
    void InitData(int lv);
    void OnEnable() override { UpdateLock(); }
    void UpdateLock();
    int UpdateStar();
    int UpdateMedal();
    void OnClickButton();

    static void Reflect(Reflector& r);
};
