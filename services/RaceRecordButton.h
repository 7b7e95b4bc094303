#pragma once
// The results screen's "Race the record" (RecordsUI/RaceRecordButton), shown while online
// records are on: the level's world record is fetched and the level restarts with it as the
// ghost.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Reflector;
class Text;

class RaceRecordButton : public Component {
public:
    Ref<Text> label;

    // Puts the button on the results screen's panel (once).
    static void AttachTo(GameObject& resultsPanel);

    void OnClick();
    void OnEnable() override;
    void Update() override;
    static void Reflect(Reflector& r);

private:
    bool m_waiting = false;
};
