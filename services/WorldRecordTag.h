#pragma once
// A level button's world record ("WR 17.87s", RecordsUI/LevelRecord), shown while online
// records are on and the level has one. Pressing it races the record: its replay is fetched
// (or taken from the cache) and, once ready, the level starts with it as the ghost.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Reflector;
class SmallLevelItem;
class Text;

class WorldRecordTag : public Component {
public:
    Ref<GameObject> strip; // shown only when there is a record to show
    Ref<Text> label;
    Ref<SmallLevelItem> item;

    // Puts the tag on a level button (once).
    static void AttachTo(SmallLevelItem& item);

    void OnClickRace();
    void OnEnable() override;
    void Update() override;
    static void Reflect(Reflector& r);

private:
    bool m_waiting = false; // pressed: the level starts once the record is ready
};
