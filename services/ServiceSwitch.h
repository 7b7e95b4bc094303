#pragma once
// One of the services' switches on the settings screen: house ads or the analytics file. Two
// buttons, one shown per state, as the screen's other switches; a click flips the stored
// setting (ServicesSettings), which applies at once.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

class Reflector;

class ServiceSwitch : public Component {
public:
    std::string setting; // "ads", "analytics" or "records" (online records)
    Ref<GameObject> onObj;
    Ref<GameObject> offObj;

    void OnClickOn() { Set(false); } // the "on" button is shown while on: a click turns it off
    void OnClickOff() { Set(true); }
    bool isOn() const;

    void OnEnable() override { Show(); }
    static void Reflect(Reflector& r);

private:
    void Set(bool on);
    void Show();
};
