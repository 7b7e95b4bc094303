/*
 * Registers a carousel entry's fields by name with the reflector and, when InitData is called,
 * looks up the RectTransform on the entry's own object.
 */
#include "menus/CarItem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

void CarItem::Reflect(Reflector& r) {
    r.Field("parameterStrings", &CarItem::parameterStrings);
    r.Field("carID", &CarItem::carID);
    r.Field("positionIndex", &CarItem::positionIndex);
    r.Field("isNeedStar", &CarItem::isNeedStar);
    r.Field("unlockStar", &CarItem::unlockStar);
    r.Field("nameText", &CarItem::nameText);
    r.Field("lockMark", &CarItem::lockMark);
    r.Field("modelImage", &CarItem::modelImage);
}

// rectTransform is not among the reflected fields; within this class only this call sets it.
void CarItem::InitData() {
    rectTransform = Ref<RectTransform>(gameObject()->GetComponent<RectTransform>());
}
