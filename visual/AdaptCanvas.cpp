#include "visual/AdaptCanvas.h"

#include "foundation/OrnGlobal.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/CanvasScaler.h"

void AdaptCanvas::Awake() {
    CanvasScaler* scaler = GetComponent<CanvasScaler>();
    const OrnGlobal* global = OrnGlobal::Instance();
    if (!scaler || !global)
        return;
    // The services' canvases (the house banner and card, the boards, the toast) are made before the
    // game's start-up has read the window's ratio: until then the window says it.
    const bool narrow =
        global->screenWH > 0 ? global->isHeighScreen() : Screen::width() * 9 < Screen::height() * 16;
    if (narrow)
        scaler->matchWidthOrHeight = 0;
}
