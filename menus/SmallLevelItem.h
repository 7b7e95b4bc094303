#pragma once
// One level button of the grid: its number, its best stars and medal, and its lock (level 1 is
// always open, level n once level n - 1 of the chapter was completed). In the "My levels" grid it
// stands for a map of the player's own: its name and best time show, and it is open unless the map
// cannot be raced (then a click says why).

#include "foundation/PrefKeys.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <memory>
#include <string>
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
    // Shown for a level of one's own: its name and best time ("{0:F1}s", or "--" before a finish).
    Ref<Text> nameText;
    Ref<Text> timeText;
    // The own level this button stands for ("" for a chapter's level), and why its map cannot be
    // raced ("" when it can).
    std::string ownLevel;
    std::string unplayable;

    int Level() const { return level; }
    void InitData(int lv);
    void InitOwnLevel(int lv, const std::string& name, const std::string& whyUnplayable);
    void OnEnable() override { UpdateLock(); }
    void UpdateLock();
    int UpdateStar();
    int UpdateMedal();
    void OnClickButton();
    // The record keys it shows: its chapter's level, or its own level.
    PrefKeys::LevelKeys Keys() const;

    static void Reflect(Reflector& r);
};
