#pragma once
// Draws the house interstitial as a full-screen card over everything. The close button (and
// Escape, Return, the pad's A or B) works once the card has been up for closeDelay seconds of real time, so a
// tap meant for the game underneath does not dismiss it unseen. While it is up the game under it
// stands still (time scale 0, as a phone pauses the app behind an ad) and the menu panels get no
// keys; closing it gives both back.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "services/KeyboardHold.h"

class Reflector;
class Text;

class HouseInterstitialUI : public Component {
public:
    Ref<GameObject> card;
    Ref<GameObject> closeButton;
    Ref<Text> headline;
    Ref<Text> body;
    float closeDelay = 1.0f;

    void Update() override;
    void OnDisable() override;
    void OnClickClose();
    // Real seconds the current card has been up; 0 when none is.
    float shownFor() const { return m_shownFor; }
    static void Reflect(Reflector& r);

private:
    const void* m_current = nullptr;
    float m_shownFor = 0;
    float m_savedTimeScale = 1;
    bool m_holdsTime = false;
    KeyboardHold m_keys; // while a card is up, the menu panels ignore the keys
};
