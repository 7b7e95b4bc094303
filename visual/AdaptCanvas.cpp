/*
 * Sets the scaler's match to 0, meaning width alone, when OrnGlobal reports a tall screen; without
 * a scaler or an OrnGlobal nothing changes.
 */
#include "visual/AdaptCanvas.h"

#include "foundation/OrnGlobal.h"
#include "platform/core/GameObject.h"
#include "platform/ui/CanvasScaler.h"

void AdaptCanvas::Awake() {
    CanvasScaler* scaler = GetComponent<CanvasScaler>();
    OrnGlobal* global = OrnGlobal::Instance();
    if (scaler && global && global->isHeighScreen())
        scaler->matchWidthOrHeight = 0;
}
