/*
 * Shows or hides a screen by switching its whole object.
 */
#include "screens/CanvasCon.h"

#include "platform/core/GameObject.h"

void CanvasCon::ShowUI() {
    gameObject()->SetActive(true);
}

void CanvasCon::HideUI() {
    gameObject()->SetActive(false);
}
