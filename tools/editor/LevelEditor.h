#pragma once
// The level editor over the live scene: the map of the session built from its JSON, a side-on
// orthographic camera (pan with the middle button or Space + drag, wheel zoom, F frames the
// selection, Home the whole map), picking by click, line points, stars, the finish and the start
// dragged in the y-z plane (after 4 pixels, keeping the grab offset, snapped to a grid when asked,
// Shift locking the axis), commands and field edits with undo and redo, the map checks after every
// edit, atomic saves, play-tests that race the edited map in the same process, and medal times by
// the autopilot. Its panels are drawn by EditorGui in OnGUI.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"
#include "race/MapChecks.h"
#include "tools/editor/EditorCalibration.h"
#include "tools/editor/EditorSession.h"
#include "tools/editor/LevelDocument.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Camera;
class LineRenderer;
class MapInfo;
class MapLineConfig;
class Reflector;
struct FieldInfo;

enum class LineCommand { Reset, Scale, Move, Copy, Circle };

class LevelEditor : public Component {
public:
    static constexpr size_t kUndoLimit = 256;
    static constexpr float kPickPixels = 10.0f;
    // A press becomes a drag only past this: a slip of the hand is still a click.
    static constexpr float kDragPixels = 4.0f;
    // Stars, the finish and the start are drawn at least this big, so they show zoomed out.
    static constexpr float kMarkerPixels = 9.0f;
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
    MapInfo* mapInfo() const;
    const std::string& path() const { return session().path; }
    // A new level whose file is only proposed: saving it asks for the name first.
    bool untitled() const { return session().untitled || session().path.empty(); }
    bool dirty() const { return session().current.text != session().savedText; }
    const std::string& text() const { return session().current.text; }
    const std::vector<MapProblem>& checks() const { return m_checks; }
    bool playable() const { return MapChecks::FirstUnplayable(m_checks).empty() && m_root; }
    const std::string& status() const { return m_status; }
    bool statusIsError() const { return m_statusIsError; }

    // Save writes the file; an untitled level asks for its name instead (wantsSaveAs) and is not
    // written.
    bool Save(std::string* error = nullptr);
    // Writes the map to path. A file there other than the map's own is not replaced until the
    // question it raises is answered yes.
    bool SaveAs(const std::string& path, std::string* error = nullptr);
    // Replaces the map with a new level from the template (an undoable edit), proposed to be saved
    // in the data folder's Levels/.
    void NewLevel();
    // Opens another map file; with unsaved changes it asks first.
    void Open(const std::string& path);
    // The GUI opens its Save as (Open) dialog when this says so, once.
    bool TakeSaveAsRequest();
    bool TakeOpenRequest();

    // --- questions the GUI asks (replace a file, reset a line, drop unsaved changes)
    const std::string& question() const { return m_question; }
    void Answer(bool yes);

    // --- selection: objects of the map file (not the ones the game adds while it runs)
    GameObject* selected() const;
    int selectedPoint() const { return session().current.point; }
    bool startSelected() const { return session().current.start; }
    void Select(GameObject* go, int point = -1);
    void SelectStart();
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
    // What the GUI's buttons call: the same, but a reset of the whole line asks first.
    void RequestLineCommand(MapLineConfig& config, LineCommand command);
    // Adds a component by registered type name to a map object.
    void AddComponentTo(GameObject& go, const std::string& typeName);
    // Renames the object and every reference to it (a piece's line link); false with the reason
    // in the status for a name that references cannot spell or a sibling already has.
    bool RenameObject(GameObject& go, const std::string& name);
    // Line points of a track piece (line space): move, insert after, remove.
    void MovePoint(GameObject& piece, int index, const Vector3& linePoint);
    void InsertPointAfter(GameObject& piece, int index);
    // N: after the selected point; with a piece but no point selected, at the pointer (on the
    // segment nearest to it); with nothing selected, nothing (the status says what to do).
    void AddPointAt(float screenX, float screenY);
    void RemovePoint(GameObject& piece, int index);

    // --- dragging in the scene view: grid snapping and axis lock
    bool snapping() const { return session().snap; }
    void SetSnapping(bool on) { session().snap = on; }
    float gridSize() const { return session().gridSize; }
    void SetGridSize(float metres);
    // Where a drag that began at `from` (world) and would reach `to` puts the thing dragged: on
    // the grid when snapping, along the axis it moved most while lockAxis.
    Vector3 DragTarget(const Vector3& from, const Vector3& to, bool lockAxis) const;

    // --- the view (screen pixels from the bottom left)
    Camera* camera() const;
    void FrameAll();
    // The selected object (a piece: its road; a point: a little around it); everything when
    // nothing is selected.
    void FrameSelection();
    void Pan(float dxPixels, float dyPixels);
    void Zoom(float notches, float atX, float atY);
    Vector3 ScreenToWorld(float x, float y) const; // on the x = 0 plane
    Vector3 WorldToScreen(const Vector3& world) const;
    float UnitsPerPixel() const;
    bool InSceneView(float x, float y) const;
    // What a click at a screen point selects: the start, a star or the finish under it (as big as
    // they are drawn), a line point of a piece, else the nearest star or finish within reach, a
    // road, else nothing.
    void ClickAt(float x, float y);
    // Every how many points a label is drawn so that labels stand apart at this zoom (1, 2, 5,
    // 10, 20, 50 ...).
    int LabelStep(const LineRenderer& line) const;

    // --- play-test
    void PlayTest();
    // The exit prompt: shown when the window is closed with unsaved changes.
    bool exitPromptOpen() const { return m_exitPrompt; }
    void AskToQuit();
    void AnswerExitPrompt(int choice); // 0 save and quit, 1 quit without saving, 2 stay

    // --- medal times by the autopilot
    // Starts it for budgetSeconds on the map as edited. A level with no file yet, or one that
    // cannot be raced, is refused with the reason in the status.
    bool Calibrate(int budgetSeconds);
    void CancelCalibration();
    const EditorCalibration& calibration() const { return m_calibration; }

    // The live line of a piece and its world <-> line space conversion.
    static LineRenderer* LineOf(const GameObject& piece);

    static void Reflect(Reflector& r);

private:
    static EditorSession& session() { return EditorSession::Get(); }
    void OpenFromSession();
    void Rebuild();
    void SetStatus(std::string text, bool error = false);
    void Ask(std::string question, std::function<void()> onYes);
    void BeginEdit();
    void EndEdit();
    bool WriteFile(const std::string& path, std::string* error);
    std::vector<int> PathOf(const GameObject* go) const;
    GameObject* ObjectAt(const std::vector<int>& path) const;
    nlohmann::ordered_json* NodeOf(const GameObject& go);
    nlohmann::ordered_json* EntryOf(Component& c, bool create);
    void WriteLine(GameObject& piece);
    void WriteAllFields(Component& c);
    void HandleViewInput();
    void HandleKeys();
    void BeginDrag(float x, float y);
    void Drag(float x, float y);
    void EndDrag();
    void FinishCalibration();
    void DrawMarkers() const;
    void DrawSelection() const;
    void Frame(Vector3 lo, Vector3 hi);
    // The box a star, the finish or the start is drawn in (world, y-z), at least kMarkerPixels.
    void MarkerBox(const GameObject* go, bool start, Vector3& lo, Vector3& hi) const;

    static inline Ref<LevelEditor> s_instance;
    LevelDocument m_doc;
    Ref<GameObject> m_root;
    Ref<Component> m_camera; // the Camera (held by its base: Camera.h stays out of this header)
    std::vector<MapProblem> m_checks;
    std::string m_status;
    bool m_statusIsError = false;
    bool m_exitPrompt = false;
    bool m_wantsSaveAs = false;
    bool m_wantsOpen = false;
    std::string m_question;
    std::function<void()> m_onYes;
    EditorCalibration m_calibration;

    // Dragging: what the press took (a line point, an object, the start), or the view.
    enum class Grab { None, Point, Object, Start };
    Grab m_grab = Grab::None;
    bool m_dragging = false; // moved past kDragPixels since the press
    float m_pressX = 0, m_pressY = 0;
    Vector3 m_grabFrom;   // the world position of what was grabbed, at the press
    Vector3 m_grabOffset; // what was grabbed minus the pointer's world position, at the press
    bool m_panning = false;
    float m_lastX = 0, m_lastY = 0;
};
