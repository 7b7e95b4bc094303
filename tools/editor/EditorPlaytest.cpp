/*
 * Draws a one-line banner over the running race and goes back to the editor's scene when F5 is
 * pressed. ReturnToEditor is static, so it can also be called without the component at hand. It
 * works through GameData, the resource override and the session, which all outlast the scene.
 */
#include "tools/editor/EditorPlaytest.h"

#include "foundation/GameData.h"
#include "foundation/OwnLevels.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "tools/editor/EditorSession.h"

#include <imgui.h>

void EditorPlaytest::Reflect(Reflector&) {}

// An own level is looked up by its name, any other by its numbers: battleBigLv 2 and battleSmallLv
// 5 give "MapObject/Map/Map2_5".
std::string EditorPlaytest::MapResourcePath() {
    const GameData& data = GameData::Instance();
    if (data.IsOwnLevel())
        return OwnLevels::ResourcePath(data.ownLevel);
    return "MapObject/Map/Map" + std::to_string(data.battleBigLv) + "_" + std::to_string(data.battleSmallLv);
}

void EditorPlaytest::ReturnToEditor(bool askToQuit) {
    EditorSession& s = EditorSession::Get();
    // This has to come before ownLevel is cleared, because MapResourcePath reads it to find the
    // path the edited map was served under.
    Resources::Override(typeid(Template), MapResourcePath(), nullptr);
    GameData::Instance().ownLevel.clear();
    s.askToQuit = askToQuit;
    Time::SetTimeScale(1); // a paused race leaves the clock stopped
    if (EditorPlaytest* p = FindObjectOfType<EditorPlaytest>(true))
        Destroy(p->gameObject());
    SceneManager::LoadScene(EditorSession::SceneIndex());
}

void EditorPlaytest::Update() {
    if (Input::GetKeyDown(KeyCode::F5))
        ReturnToEditor(false);
}

void EditorPlaytest::OnGUI() {
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x * 0.5f, 4), ImGuiCond_Always,
                            ImVec2(0.5f, 0));
    ImGui::SetNextWindowBgAlpha(0.6f);
    // NoInputs lets clicks pass through the banner to the race.
    ImGui::Begin("##playtest", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::Text("Play-test of %s - F5: back to the editor", EditorSession::Get().path.c_str());
    ImGui::End();
}
