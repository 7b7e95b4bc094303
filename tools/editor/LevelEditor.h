#pragma once
// The level editor over the live scene: the map of the session built from its JSON, a side-on
// orthographic camera (pan with the middle button or Space + drag, wheel zoom, F frames the
// whole map), picking by click, line points dragged in the y-z plane, commands and field edits
// with undo and redo, the map checks after every edit, atomic saves, and play-tests that race
// the edited map in the same process. Its panels are drawn by EditorGui in OnGUI.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"
#include "tools/editor/EditorSession.h"
#include "tools/editor/LevelDocument.h"

#include <functional>
#include <string>
#include <vector>

class Camera;
class LineRenderer;
class MapLineConfig;
class Reflector;
struct FieldInfo;

enum class LineCommand { Reset, Scale, Move, Copy, Circle };

class LevelEditor : public Component {
public:
    static constexpr size_t kUndoLimit = 256;
    static constexpr float kPickPixels = 10.0f;
    // The panels around the scene view, in pixels: hierarchy left, inspector right, checks
    // below, the menu bar above; the camera draws only the space between them.
    static constexpr float kSideWidth = 250.0f;
    static constexpr float kInspectorWidth = 380.0f;
    static constexpr float kBottomHeight = 130.0f;
    static constexpr float kMenuHeight = 20.0f;
    void FitViewport();

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnGUI() override;
    void OnDestroy() override;

    static LevelEditor* Instance() { return s_instance.Get(); }

    // --- the map
    GameObject* mapRoot() const { return m_root.Get(); }
    const std::string& path() const { return session().path; }
    bool dirty() const { return session().current.text != session().savedText; }
    const std::string& text() const { return session().current.text; }
    const std::vector<std::string>& checks() const { return m_checks; }
    const std::string& status() const { return m_status; }
    bool statusIsError() const { return m_statusIsError; }

    bool Save(std::string* error = nullptr);
    bool SaveAs(const std::string& path, std::string* error = nullptr);
    // Replaces the map with a new level from the template (an undoable edit).
    void NewLevel();

    // --- selection: objects of the map file (not the ones the game adds while it runs)
    GameObject* selected() const;
    int selectedPoint() const { return session().current.point; }
    void Select(GameObject* go, int point = -1);
    // The objects of the map file in tree order, with their depth, for the hierarchy panel.
    std::vector<std::pair<GameObject*, int>> MapObjects() const;
    bool IsMapObject(const GameObject* go) const;

    // --- edits; each one is a step of the undo history
    void Undo();
    void Redo();
    bool canUndo() const { return !session().undo.empty(); }
    bool canRedo() const { return !session().redo.empty(); }
    size_t undoDepth() const { return session().undo.size(); }
    // A reflected field of a component of a map object, after its value changed in place.
    void CommitField(Component& component, const FieldInfo& field);
    // The object's position after it changed in place.
    void CommitPosition(GameObject& go);
    // False (with the reason in the status and the log) when the command refused.
    bool RunLineCommand(MapLineConfig& config, LineCommand command);
    // Adds a component by registered type name to a map object.
    void AddComponentTo(GameObject& go, const std::string& typeName);
    void RenameObject(GameObject& go, const std::string& name);
    // Line points of a track piece (line space): move, insert after, remove.
    void MovePoint(GameObject& piece, int index, const Vector3& linePoint);
    void InsertPointAfter(GameObject& piece, int index);
    void RemovePoint(GameObject& piece, int index);

    // --- the view (screen pixels from the bottom left)
    Camera* camera() const;
    void FrameAll();
    void Pan(float dxPixels, float dyPixels);
    void Zoom(float notches, float atX, float atY);
    Vector3 ScreenToWorld(float x, float y) const; // on the x = 0 plane
    Vector3 WorldToScreen(const Vector3& world) const;
    // What a click at a screen point selects: a line point of a piece, else the nearest star,
    // finish or track piece within reach, else nothing.
    void ClickAt(float x, float y);

    // --- play-test
    void PlayTest();
    // The exit prompt: shown when the window is closed with unsaved changes.
    bool exitPromptOpen() const { return m_exitPrompt; }
    void AskToQuit();
    void AnswerExitPrompt(int choice); // 0 save and quit, 1 quit without saving, 2 stay

    // The live line of a piece and its world <-> line space conversion.
    static LineRenderer* LineOf(const GameObject& piece);

    static void Reflect(Reflector& r);

private:
    static EditorSession& session() { return EditorSession::Get(); }
    void OpenFromSession();
    void Rebuild();
    void SetStatus(std::string text, bool error = false);
    void BeginEdit();
    void EndEdit();
    std::vector<int> PathOf(const GameObject* go) const;
    GameObject* ObjectAt(const std::vector<int>& path) const;
    nlohmann::ordered_json* NodeOf(const GameObject& go);
    nlohmann::ordered_json* EntryOf(Component& c, bool create);
    void WriteLine(GameObject& piece);
    void WriteAllFields(Component& c);
    void HandleViewInput();
    void DrawSelection() const;

    static inline Ref<LevelEditor> s_instance;
    LevelDocument m_doc;
    Ref<GameObject> m_root;
    Ref<Component> m_camera; // the Camera (held by its base: Camera.h stays out of this header)
    std::vector<std::string> m_checks;
    std::string m_status;
    bool m_statusIsError = false;
    bool m_exitPrompt = false;
    // Dragging: a line point, or the view.
    bool m_draggingPoint = false;
    bool m_dragMoved = false;
    bool m_panning = false;
    float m_lastX = 0, m_lastY = 0;
};
