#pragma once
// The desktop's toast: a short message at the bottom of the screen for Android's two lengths
// (2 s or 3.5 s of real time, so a paused race does not freeze it). A new toast replaces the
// one on screen. While it lives it is the desktop OS bridge's toast handler.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/services/OsBridge.h"

#include <string>

class Reflector;
class Text;

class ToastUI : public Component {
public:
    Ref<GameObject> panel;
    Ref<Text> label;

    void Show(const std::string& message, ToastLength length);
    // Real seconds the current toast stays up; 0 when none is up.
    float remaining() const { return m_remaining; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(Reflector& r);

private:
    float m_remaining = 0;
};
