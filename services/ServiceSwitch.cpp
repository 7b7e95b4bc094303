/*
 * Shows and flips one stored on/off setting, picked by the string in setting. A click goes through
 * Set, which writes to OrnRecords or ServicesSettings, and Show then turns on the one of the two
 * objects that matches. The switch keeps no state of its own.
 */
#include "services/ServiceSwitch.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "services/OrnRecords.h"
#include "services/ServicesSettings.h"

void ServiceSwitch::Reflect(Reflector& r) {
    r.Field("setting", &ServiceSwitch::setting);
    r.Field("onObj", &ServiceSwitch::onObj);
    r.Field("offObj", &ServiceSwitch::offObj);
    r.Method("OnClickOn", &ServiceSwitch::OnClickOn);
    r.Method("OnClickOff", &ServiceSwitch::OnClickOff);
}

bool ServiceSwitch::isOn() const {
    if (setting == "records")
        return OrnRecords::StoredOnline();
    return setting == "analytics" ? ServicesSettings::AnalyticsEnabled() : ServicesSettings::AdsEnabled();
}

void ServiceSwitch::Set(bool on) {
    if (setting == "analytics")
        ServicesSettings::SetAnalyticsEnabled(on);
    else if (setting == "ads")
        ServicesSettings::SetAdsEnabled(on);
    else if (setting == "records")
        OrnRecords::SetStoredOnline(on);
    else
        Debug::Log("ServiceSwitch: unknown setting \"" + setting + "\"");
    // Show reads the setting back through isOn instead of using the argument, so the buttons
    // follow what is stored.
    Show();
}

void ServiceSwitch::Show() {
    const bool on = isOn();
    if (GameObject* o = onObj.Get())
        o->SetActive(on);
    if (GameObject* o = offObj.Get())
        o->SetActive(!on);
}
