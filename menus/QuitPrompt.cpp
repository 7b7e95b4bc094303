/*
 * Answers the quit question: yes passes the request to the engine, no only deactivates the
 * prompt's object, keeping it for later.
 */
#include "menus/QuitPrompt.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"

void QuitPrompt::Reflect(Reflector& r) {
    r.Method("OnClickYes", &QuitPrompt::OnClickYes);
    r.Method("OnClickNo", &QuitPrompt::OnClickNo);
}

void QuitPrompt::OnClickYes() {
    Application::Quit();
}

void QuitPrompt::OnClickNo() {
    gameObject()->SetActive(false);
}
