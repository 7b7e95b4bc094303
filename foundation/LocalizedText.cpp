/*
 * Fills a label from the string table: waking runs Refresh, which passes the key to the static
 * Lookup and writes the result into the object's Text.
 */
#include "foundation/LocalizedText.h"

#include "foundation/OrnLocalizedString.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/ui/Text.h"

#include <set>

void LocalizedText::Awake() {
    Refresh();
}

void LocalizedText::Refresh() {
    auto* label = gameObject()->GetComponent<Text>();
    // Without a Text on the object, or with an empty key, whatever the label already shows stays.
    if (!label || key.empty())
        return;
    label->SetText(Lookup(key));
}

std::string LocalizedText::Lookup(const std::string& key) {
    std::string value = OrnLocalizedString::Instance().LocalizedString(key);
    // A key whose stored text is empty counts as missing too.
    if (value.empty()) {
        // One line per missing key for the whole run, not one per label.
        static std::set<std::string> reported;
        if (reported.insert(key).second)
            Debug::Log("LocalizedString: no text for key \"" + key + "\"");
        value = key;
    }
    return value;
}

void LocalizedText::Reflect(Reflector& r) {
    r.Field("key", &LocalizedText::key);
}
