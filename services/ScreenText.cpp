/*
 * Stateless label helpers shared by the service screens; Show ignores an unset label, so callers
 * need no check of their own.
 */
#include "services/ScreenText.h"

#include "foundation/OrnLocalizedString.h"
#include "platform/ui/Text.h"

namespace ScreenText {
std::string Words(const std::string& key) {
    std::string t = OrnLocalizedString::Instance().LocalizedString(key);
    return t.empty() ? key : t;
}

void Show(const Ref<Text>& label, const std::string& value) {
    if (label && label->text != value)
        label->SetText(value);
}
} // namespace ScreenText
