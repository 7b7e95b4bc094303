/*
 * Edits a level map in a live scene: the map's JSON is the master copy, and the objects on screen
 * are built from its text. An edit writes live values into the JSON between BeginEdit and EndEdit;
 * a changed text then rebuilds the objects, so references to them held across EndEdit go stale.
 * Selection is kept as child indices and a point number, inside the session snapshot that undo and
 * redo swap. The session carries text and view across a play-test, which leaves this scene and
 * comes back through Start. Update turns input into edits; LateUpdate draws the markers.
 */
#include "tools/editor/LevelEditor.h"

#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OwnLevels.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Gizmos.h"
#include "platform/render/LineRenderer.h"
#include "race/DrawCube.h"
#include "race/FinishPointCon.h"
#include "race/MapInfo.h"
#include "race/StarCon.h"
#include "services/ServicesSettings.h"
#include "tools/MapLineConfig.h"
#include "tools/editor/EditorGui.h"
#include "tools/editor/EditorPlaytest.h"
#include "tools/editor/FieldJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

using Json = nlohmann::ordered_json;

namespace {
constexpr float kCameraX = 50.0f; // the camera's distance from the track's plane
// Limits of the camera's orthographicSize, half the view's height in world units. Frame and Zoom
// both clamp to them, so the view stays between 4 and 1200 units high.
constexpr float kMinSize = 2.0f, kMaxSize = 600.0f;

bool CtrlHeld() {
    return Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
}
bool ShiftHeld() {
    return Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
}

// Works in the y-z plane and ignores x. The projection t is clamped to the segment, so past an end
// the distance is to that end: from (y 3, z 12) to a segment running z 0 to 10 at y 0, t is 1.2,
// becomes 1, and the result is sqrt(9 + 4), about 3.6. A segment of zero length counts as its
// point a.
float DistanceToSegment(float py, float pz, const Vector3& a, const Vector3& b) {
    const float dy = b.y - a.y, dz = b.z - a.z;
    const float len2 = dy * dy + dz * dz;
    float t = len2 > 0 ? ((py - a.y) * dy + (pz - a.z) * dz) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float qy = a.y + dy * t - py, qz = a.z + dz * t - pz;
    return std::sqrt(qy * qy + qz * qz);
}
} // namespace

void LevelEditor::Reflect(Reflector&) {}

// The cast relies on Start storing a Camera in m_camera. The result is null once that reference no
// longer resolves, which is why several callers test it.
Camera* LevelEditor::camera() const {
    return static_cast<Camera*>(m_camera.Get());
}

// The line a DrawCube points at wins over a LineRenderer on the piece itself. Null means the
// object has no line, and the rest of the editor uses that to tell road pieces from stars, the
// finish and other objects.
LineRenderer* LevelEditor::LineOf(const GameObject& piece) {
    if (auto* cube = piece.GetComponent<DrawCube>(); cube && cube->lineRenderer)
        return cube->lineRenderer.Get();
    return piece.GetComponent<LineRenderer>();
}

void LevelEditor::Start() {
    s_instance = Ref<LevelEditor>(this);
    // The house banner would sit over the menu bar and the scene view: none in the editor or its
    // play-tests.
    ServicesSettings::SetNoAdsThisRun(true);
    EditorGui::AddCjkFont(); // before the first frame's GUI builds its font atlas
    Camera* cam = Camera::main();
    if (!cam) {
        GameObject* go = GameObject::Create("EditorCamera");
        go->SetTag("MainCamera");
        cam = go->AddComponent<Camera>();
        cam->orthographic = true;
        // Turned this way the camera looks along the x axis at the track's y-z plane, with z
        // running across the screen and y up it.
        go->transform()->SetEulerAngles(Vector3(0, -90, 0));
    }
    // Stored before OpenFromSession, whose last step places or frames the view through camera().
    m_camera = Ref<Component>(cam);
    OpenFromSession();
    if (Engine* e = Engine::Current())
        e->SetQuitGuard([] {
            // The guard captures nothing and reads the session, because it can run during a
            // play-test, when this editor is gone. True lets the program quit: the current text
            // equals what was last saved.
            EditorSession& s = EditorSession::Get();
            if (s.current.text == s.savedText)
                return true;
            // With an editor in the scene the question is raised here and the quit is held back;
            // AnswerExitPrompt asks for the quit again once it is answered.
            if (LevelEditor* editor = Instance())
                editor->AskToQuit();
            else
                EditorPlaytest::ReturnToEditor(true); // back to the editor, which then asks
            return false;
        });
}

void LevelEditor::OnDestroy() {
    // A play-test leaves the scene: a calibration under way stops with it.
    m_calibration.Cancel();
    // Another editor may have registered itself in the meantime; its reference must stay.
    if (s_instance.Get() == this)
        s_instance = {};
}

// Looks on the map's root object only. Null when the map could not be built or its root carries no
// MapInfo, so callers have to test it.
MapInfo* LevelEditor::mapInfo() const {
    GameObject* root = m_root.Get();
    return root ? root->GetComponent<MapInfo>() : nullptr;
}

// Fills the document and the session's current snapshot in one of three ways: from the session
// after a play-test, from the file on disk, or from the new-level template. Rebuild reads the
// snapshot's text, so it has to be set before the common tail below.
void LevelEditor::OpenFromSession() {
    EditorSession& s = session();
    // Back from a play-test: the text comes from the session, not from disk, so unsaved edits
    // survive. The saved text is left alone too, so the level still counts as changed if it was.
    if (s.restoring) {
        s.restoring = false;
        std::string error;
        m_doc.LoadText(s.current.text, &error);
        if (s.askToQuit) {
            s.askToQuit = false;
            m_exitPrompt = true;
        }
    } else if (std::error_code ec; !s.path.empty() && std::filesystem::symlink_status(s.path, ec).type() !=
                                                          std::filesystem::file_type::not_found) {
        // Anything under the name (a loop of links, a FIFO, a folder) goes to the reader, which says why.
        std::string error;
        // LoadFile leaves the document unchanged on failure, so the template has to be loaded in
        // its place before a snapshot is taken.
        if (!m_doc.LoadFile(s.path, &error)) {
            // A broken file stays as it is on disk: the editor starts a new level with no file,
            // so only Save as (to a name you give) writes anything.
            SetStatus("cannot open " + error + "; started a new level instead", true);
            m_doc.LoadText(LevelDocument::NewLevelText("MapNew"), nullptr);
            // With no saved text to match, the replacement level counts as unsaved and quitting
            // asks about it.
            s.savedText.clear();
            s.path = EditorSession::NewLevelFile();
            s.untitled = true;
        } else {
            // Taken from the document and not from the file's bytes: EndEdit produces its text the
            // same way, so undoing back to this state compares equal and the level counts as
            // unchanged.
            s.savedText = m_doc.Text();
            SetStatus("opened " + EditorSession::DisplayPath(s.path));
        }
        // The fresh snapshot has no selection and no selected point (-1); it also records which
        // file the text belongs to, since undo restores the path along with the text.
        s.current = {m_doc.Text(), {}, false, -1, false, s.path, s.untitled};
    } else {
        // A path with nothing under it yet names the level after its file: a path ending in
        // "Hill.json" starts a level called "Hill".
        const std::string name = s.path.empty() ? "MapNew" : std::filesystem::path(s.path).stem().string();
        m_doc.LoadText(LevelDocument::NewLevelText(name), nullptr);
        s.current = {m_doc.Text(), {}, false, -1, false, s.path, s.untitled};
        s.savedText.clear();
        SetStatus(s.path.empty() ? "new level (not saved yet)"
                  : s.untitled
                      ? "new level: Save (Ctrl+S) asks for its name, in " +
                            EditorSession::DisplayPath(std::filesystem::path(s.path).parent_path().string())
                      : "new level; saving writes " + EditorSession::DisplayPath(s.path));
    }
    Rebuild();
    // A size above zero means a view was stored by Frame or Zoom, so the map comes back as it was
    // last looked at. Zero means there is none yet, and the whole map is framed.
    if (s.viewSize > 0) {
        camera()->orthographicSize = s.viewSize;
        camera()->transform()->SetPosition(Vector3(kCameraX, s.viewY, s.viewZ));
    } else {
        FrameAll();
    }
}

// The message takes the place of the last one. Errors go to the log as well, so they can still be
// read after the next status has replaced them.
void LevelEditor::SetStatus(std::string text, bool error) {
    if (error)
        Debug::Log("editor: " + text);
    m_status = std::move(text);
    m_statusIsError = error;
}

// Builds the objects anew from the session's current text, not from the document, so a caller that
// changed the document must store its text first, as EndEdit, Undo and Redo do. Pointers to the
// map's objects and components are stale afterwards.
void LevelEditor::Rebuild() {
    if (GameObject* old = m_root.Get())
        DestroyImmediate(old);
    // Cleared before parsing: if the text cannot be built, the editor goes on without a root, and
    // selected() and ObjectAt() then give null instead of an object of the previous map.
    m_root = {};
    m_checks.clear();
    auto tpl = Template::Parse(session().current.text, session().path.empty() ? "new level" : session().path);
    GameObject* root = tpl ? Instantiate(tpl) : nullptr;
    if (!root) {
        // The document and the history are untouched by a failed build, so an undo can still bring
        // back a map that builds.
        m_checks.push_back({"the map cannot be built (see the log)", true, "it cannot be built"});
        return;
    }
    m_root = Ref<GameObject>(root);
    m_checks = MapChecks::Run(*root);
    // The line editor's arc preview and the mesh inspector read what they show once the map is
    // built; the race's own start code waits for the play-test.
}

// --- saving

bool LevelEditor::WriteFile(const std::string& path, std::string* error) {
    std::string reason;
    // A level of one's own goes into the data folder's Levels/, which may not be there yet.
    std::error_code ec;
    // A failure here is not reported by itself: ec is ignored, and SaveFile below then fails with
    // its own reason.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!m_doc.SaveFile(path, &reason)) {
        SetStatus("not saved: " + reason, true);
        if (error)
            *error = reason;
        return false;
    }
    // Reached only after the file was written, so a failed save leaves the path, the untitled flag
    // and the saved text as they were.
    EditorSession& s = session();
    s.path = path;
    s.untitled = false;
    s.current.path = path;
    s.current.untitled = false;
    // From here on this text is the clean state that the quit guard compares against.
    s.savedText = m_doc.Text();
    // Called after the path is set, so that the slot is picked with the session already holding
    // the new file's path.
    s.PickPlaySlot();
    SetStatus("saved " + EditorSession::DisplayPath(path));
    Debug::Log("editor: saved " + path);
    return true;
}

// Returns false both when writing fails and when the level has no name yet. In the second case
// nothing is written: the request for a Save as dialog is raised and stays up until
// TakeSaveAsRequest collects it.
bool LevelEditor::Save(std::string* error) {
    if (untitled()) {
        m_wantsSaveAs = true;
        SetStatus("the new level needs a name: Save as");
        if (error)
            *error = m_status;
        return false;
    }
    return WriteFile(session().path, error);
}

// Writes at once when the path is free or is the file already open. For another existing file it
// returns false while the question is pending, and the answer does the writing, so false does not
// always mean the save was given up.
bool LevelEditor::SaveAs(const std::string& path, std::string* error) {
    std::error_code ec;
    // Compares the files and not the spelling of their paths, so the open file reached by another
    // route, such as a link, is saved without asking. For a path that does not exist yet the error
    // goes into ec instead of being thrown.
    const bool own = !session().path.empty() && std::filesystem::equivalent(path, session().path, ec);
    if (!own && std::filesystem::exists(path, ec)) {
        if (std::filesystem::is_directory(path, ec)) {
            SetStatus("not saved: " + path + " is a folder", true);
            if (error)
                *error = m_status;
            return false;
        }
        Ask(path + " already exists. Replace it?", [this, path] { WriteFile(path, nullptr); });
        if (error)
            *error = "waiting for the answer to: " + m_question;
        return false;
    }
    return WriteFile(path, error);
}

// Reads the request and clears it, so one key press opens one dialog; a second call returns false
// until the request is raised again.
bool LevelEditor::TakeOpenRequest() {
    const bool wanted = m_wantsOpen;
    m_wantsOpen = false;
    return wanted;
}

bool LevelEditor::TakeSaveAsRequest() {
    const bool wanted = m_wantsSaveAs;
    m_wantsSaveAs = false;
    return wanted;
}

// Holds a single question: asking another replaces it, and the earlier action is dropped without
// running. While the text is not empty, Update handles no view input or keys.
void LevelEditor::Ask(std::string question, std::function<void()> onYes) {
    m_question = std::move(question);
    m_onYes = std::move(onYes);
}

void LevelEditor::Answer(bool yes) {
    // The action is moved out and the question cleared before it runs, so an action that asks
    // something itself does not have its new question wiped. A moved-from function has no
    // specified state, hence the explicit reset after the move.
    std::function<void()> action = std::move(m_onYes);
    m_onYes = nullptr;
    m_question.clear();
    if (yes && action)
        action();
}

void LevelEditor::NewLevel() {
    // Runs as an ordinary edit: the snapshot taken here still holds the old map and its path, so
    // one undo returns to both.
    BeginEdit();
    m_doc.LoadText(LevelDocument::NewLevelText("MapNew"), nullptr);
    session().current.hasSelection = false;
    session().current.point = -1;
    session().current.start = false;
    // A new level is a new file, proposed in Levels/: Save asks its name (undo brings the old
    // file back).
    session().path = EditorSession::NewLevelFile();
    session().untitled = true;
    session().current.path = session().path;
    session().current.untitled = true;
    EndEdit();
    FrameAll();
    SetStatus("new level from the template: Save (Ctrl+S) asks for its name");
}

void LevelEditor::Open(const std::string& path) {
    // Captures the path by value, since it may run long after this call returns, when the question
    // below is answered.
    auto open = [this, path] {
        // A calibration under way belongs to the map being left, so it is stopped before the
        // session changes files.
        if (m_calibration.running())
            m_calibration.Cancel();
        EditorSession::Open(path);
        // The stored selection is a path into the old map's tree and would mean some other object
        // in the new one.
        Select(nullptr);
        OpenFromSession();
    };
    if (dirty()) {
        Ask("The changes to " + (untitled() ? std::string("the new level") : session().path) +
                " are not saved. Open " + std::filesystem::path(path).filename().string() + " and lose them?",
            open);
        return;
    }
    open();
}

// --- undo

void LevelEditor::BeginEdit() {
    // First half of each edit: the state before the change goes on the undo stack, with the file
    // it belongs to. Call it before the document is touched and follow it with exactly one
    // EndEdit; pairs do not nest, because EndEdit compares with the newest undo entry.
    EditorSession& s = session();
    s.undo.push_back(s.current);
    s.undo.back().path = s.path;
    s.undo.back().untitled = s.untitled;
    // Past the limit the oldest step is dropped, so the most recent ones stay reachable.
    if (s.undo.size() > kUndoLimit)
        s.undo.erase(s.undo.begin());
    // A new edit starts another branch: the undone states no longer follow from the current text.
    s.redo.clear();
}

// Second half of an edit: takes the document's text as the current state and rebuilds the scene
// from it. Copy whatever is still needed from the live objects, such as a name or a path, before
// calling.
void LevelEditor::EndEdit() {
    EditorSession& s = session();
    s.current.text = m_doc.Text();
    // BeginEdit put the earlier text on top of the stack, so equal texts mean the edit did
    // nothing. The live objects are then kept as they are, without a rebuild.
    if (!s.undo.empty() && s.undo.back().text == s.current.text) {
        s.undo.pop_back(); // nothing changed: no step to undo
        return;
    }
    Rebuild();
}

void LevelEditor::Undo() {
    EditorSession& s = session();
    if (s.undo.empty())
        return;
    // The state being left goes to the redo stack with its file, the mirror image of Redo, so the
    // pair can be walked back and forth. Text, selection, path and untitled flag are swapped
    // together.
    s.redo.push_back(s.current);
    s.redo.back().path = s.path;
    s.redo.back().untitled = s.untitled;
    s.current = s.undo.back();
    s.path = s.current.path;
    s.untitled = s.current.untitled;
    s.undo.pop_back();
    // The document is brought level with the snapshot before the rebuild; otherwise the next edit
    // would be written into the text that was just undone.
    m_doc.LoadText(s.current.text, nullptr);
    Rebuild();
    SetStatus("undone (" + std::to_string(s.undo.size()) + " more)");
}

void LevelEditor::Redo() {
    EditorSession& s = session();
    if (s.redo.empty())
        return;
    // Pushes straight onto the undo stack instead of calling BeginEdit, which would clear the redo
    // steps still waiting.
    s.undo.push_back(s.current);
    s.undo.back().path = s.path;
    s.undo.back().untitled = s.untitled;
    s.current = s.redo.back();
    s.path = s.current.path;
    s.untitled = s.current.untitled;
    s.redo.pop_back();
    m_doc.LoadText(s.current.text, nullptr);
    Rebuild();
    SetStatus("redone");
}

// --- the map's objects

std::vector<int> LevelEditor::PathOf(const GameObject* go) const {
    // Climbs from the object to the map's root, collecting sibling indices, then reverses them:
    // the second child of the root's first child collects 1, 0 and gives {0, 1}. The root itself
    // gives an empty path, so {-1} stands for an object outside the map, or for null.
    std::vector<int> path;
    const GameObject* root = m_root.Get();
    for (const Transform* t = go ? go->transform() : nullptr; t && root; t = t->parent()) {
        if (t == root->transform()) {
            std::reverse(path.begin(), path.end());
            return path;
        }
        path.push_back(t->GetSiblingIndex());
    }
    return {-1};
}

// The reverse of PathOf: an empty path gives the root, {-1} gives null. An index that no longer
// exists after an edit also gives null, so a stored path can go out of date without harm.
GameObject* LevelEditor::ObjectAt(const std::vector<int>& path) const {
    GameObject* go = m_root.Get();
    for (int i : path) {
        if (!go || i < 0 || i >= go->transform()->childCount())
            return nullptr;
        go = go->transform()->GetChild(i)->gameObject();
    }
    return go;
}

// True for an object that has a node in the JSON tree. An object under the root that the file does
// not describe has nowhere to be saved and cannot be selected.
bool LevelEditor::IsMapObject(const GameObject* go) const {
    const std::vector<int> path = PathOf(go);
    // The cast is there because Node is declared for a non-const document; the node is only tested
    // for null.
    return !(path.size() == 1 && path[0] == -1) && const_cast<LevelDocument&>(m_doc).Node(path);
}

// Relies on the live children standing in the same order as the JSON's "children", since the same
// indices are used in both trees. The pointer reaches into the document: use it before the
// document is reloaded or replaced.
Json* LevelEditor::NodeOf(const GameObject& go) {
    const std::vector<int> path = PathOf(&go);
    if (path.size() == 1 && path[0] == -1)
        return nullptr;
    return m_doc.Node(path);
}

Json* LevelEditor::EntryOf(Component& c, bool create) {
    Json* node = NodeOf(*c.gameObject());
    if (!node)
        return nullptr;
    // An object can carry several components of one type, so the entry is found by type and count:
    // for the second BoxCollider one earlier match is counted and occurrence is 1.
    int occurrence = 0;
    for (const auto& other : c.gameObject()->components()) {
        if (other.get() == &c)
            break;
        if (other->typeName() == c.typeName())
            ++occurrence;
    }
    return LevelDocument::ComponentEntry(*node, c.typeName(), occurrence, create);
}

// Lists the map's objects with their depth, parents before children and the root at depth 0.
// Callers use the depth to leave the root out of picking and marking.
std::vector<std::pair<GameObject*, int>> LevelEditor::MapObjects() const {
    std::vector<std::pair<GameObject*, int>> out;
    auto& doc = const_cast<LevelDocument&>(m_doc);
    std::function<void(GameObject*, Json&, int)> walk = [&](GameObject* go, Json& node, int depth) {
        out.emplace_back(go, depth);
        auto children = node.find("children");
        if (children == node.end() || !children->is_array())
            return;
        // Walks the live children and the JSON children side by side and stops at the shorter
        // list, so live children beyond the ones in the file are not listed.
        for (size_t i = 0; i < children->size() && static_cast<int>(i) < go->transform()->childCount(); ++i)
            walk(go->transform()->GetChild(static_cast<int>(i))->gameObject(), (*children)[i], depth + 1);
    };
    if (GameObject* root = m_root.Get())
        walk(root, doc.root(), 0);
    return out;
}

// Looks the object up from its path at each call, so it is right after a rebuild. Null when
// nothing is selected or the path leads nowhere in the current map.
GameObject* LevelEditor::selected() const {
    const EditorSnapshot& c = session().current;
    return c.hasSelection ? ObjectAt(c.selection) : nullptr;
}

// The one place that checks a selection before storing it: null or an object outside the map
// clears it, and a point index outside the object's line becomes -1. It also drops the start's own
// selection.
void LevelEditor::Select(GameObject* go, int point) {
    EditorSnapshot& c = session().current;
    c.start = false;
    if (!go || !IsMapObject(go)) {
        c.hasSelection = false;
        c.point = -1;
        return;
    }
    c.hasSelection = true;
    c.selection = PathOf(go);
    const LineRenderer* line = LineOf(*go);
    c.point = line && point >= 0 && point < line->positionCount() ? point : -1;
}

void LevelEditor::SelectStart() {
    // The start has no object of its own: it is a position in the root's MapInfo. So the root is
    // selected and the flag set afterwards, because Select clears it.
    Select(mapRoot());
    session().current.start = mapInfo() != nullptr;
}

// --- edits

void LevelEditor::WriteLine(GameObject& piece) {
    LineRenderer* line = LineOf(piece);
    if (!line)
        return;
    if (Json* entry = EntryOf(*line, true)) {
        const Json* old = entry->contains("positions") ? &(*entry)["positions"] : nullptr;
        (*entry)["positions"] = FieldJson::Vector3List(line->positions, old);
    }
}

// Like WriteLine it runs inside an edit the caller has opened. A type that is not registered or
// cannot be created writes nothing, since there would be no defaults to compare with.
void LevelEditor::WriteAllFields(Component& c) {
    const TypeInfo* type = ComponentRegistry::TypeOf(c);
    Json* entry = type ? EntryOf(c, true) : nullptr;
    if (!entry || !type->create)
        return;
    // Fields the file names are rewritten; others only when they left the class's default, so
    // a command adds to the file just what it changed.
    const std::unique_ptr<Component> defaults = type->create();
    // Goes up through the base types as well, so inherited fields are written too.
    for (const TypeInfo* t = type; t; t = t->base)
        for (const FieldInfo& f : t->fields) {
            const Json* old = entry->contains(f.name) ? &(*entry)[f.name] : nullptr;
            std::optional<Json> value = FieldJson::Read(c, f, old);
            if (!value)
                continue;
            // A field the file already names is rewritten even when it is back at its default; one
            // the file lacks is added only when it differs. A flag still at its default and absent
            // from the file stays absent.
            if (old || *value != FieldJson::Read(*defaults, f, nullptr))
                (*entry)[f.name] = std::move(*value);
        }
}

// Expects the live component to hold the new value already and copies that one field into the
// JSON. If the text changed, the component passed in is gone when this returns.
void LevelEditor::CommitField(Component& component, const FieldInfo& field) {
    // The rebuild after the edit replaces the component: say what changed before it.
    const std::string what = component.gameObject()->name() + ": " + component.typeName() + "." + field.name;
    BeginEdit();
    if (Json* entry = EntryOf(component, true)) {
        const Json* old = entry->contains(field.name) ? &(*entry)[field.name] : nullptr;
        if (std::optional<Json> value = FieldJson::Read(component, field, old))
            (*entry)[field.name] = std::move(*value);
    }
    EndEdit();
    SetStatus(what + " changed");
}

void LevelEditor::CommitPosition(GameObject& go) {
    BeginEdit();
    if (Json* node = NodeOf(go)) {
        // Indexing a missing key creates it as null, and the check below turns that into an object
        // before "position" is set.
        Json& transform = (*node)["transform"];
        if (!transform.is_object())
            transform = Json::object();
        const Json* old = transform.contains("position") ? &transform["position"] : nullptr;
        // Stores the local position, relative to the parent, so a child object keeps its place
        // when its parent moves.
        transform["position"] = FieldJson::Vector3Value(go.transform()->localPosition(), old);
    }
    EndEdit();
}

bool LevelEditor::RenameObject(GameObject& go, const std::string& name) {
    if (name == go.name())
        return true;
    const std::string old = go.name();
    const std::vector<int> path = PathOf(&go);
    std::string why;
    // The renaming is tried on a copy first: a refused name then leaves no undo step and does not
    // clear the redo steps, as BeginEdit would.
    LevelDocument renamed = m_doc;
    if (!renamed.Rename(path, name, &why)) {
        SetStatus("not renamed: " + why, true);
        return false;
    }
    BeginEdit();
    m_doc = renamed;
    EndEdit();
    SetStatus(old + " renamed " + name + " (its links follow)");
    return true;
}

void LevelEditor::AddComponentTo(GameObject& go, const std::string& typeName) {
    // A type the registry does not know is refused before the edit starts, so it does not get into
    // the file from here.
    if (!ComponentRegistry::Find(typeName)) {
        SetStatus("no component type " + typeName, true);
        return;
    }
    const std::string name = go.name();
    BeginEdit();
    // The new entry holds just its type, so the component starts with its class's defaults. A
    // missing or unusable "components" value is replaced by an empty list first.
    if (Json* node = NodeOf(go)) {
        if (!node->contains("components") || !(*node)["components"].is_array())
            (*node)["components"] = Json::array();
        (*node)["components"].push_back(Json{{"type", typeName}});
    }
    EndEdit();
    SetStatus(typeName + " added to " + name);
}

// Runs a command on the live line, then copies the result into the JSON as one undo step. The
// checks come before BeginEdit, so a refusal returns false with no step added. After a success,
// config and its object may have been replaced by the rebuild.
bool LevelEditor::RunLineCommand(MapLineConfig& config, LineCommand command) {
    GameObject& piece = *config.gameObject();
    const std::string name = piece.name();
    // The Apply buttons are offered only while their section is armed; the same holds here.
    const char* unarmed = nullptr;
    switch (command) {
    case LineCommand::Scale:
        unarmed = config.isEnableScale ? nullptr : "isEnableScale";
        break;
    case LineCommand::Move:
        unarmed = config.isEnableMove ? nullptr : "isEnableMove";
        break;
    case LineCommand::Copy:
        unarmed = config.isEnableCopy ? nullptr : "isEnableCopy";
        break;
    case LineCommand::Circle:
        unarmed = config.editorCircle ? nullptr : "editorCircle";
        break;
    case LineCommand::Reset:
        break;
    }
    if (unarmed) {
        SetStatus(std::string("turn ") + unarmed + " on first", true);
        return false;
    }
    // The range is tested here because the edit below would otherwise be opened for a copy that
    // does nothing.
    if (command == LineCommand::Copy && !config.CopyRangeError().empty()) {
        config.ApplyCopy(); // refuses and logs; nothing changes
        SetStatus("copy refused on " + name + ": " + config.CopyRangeError(), true);
        return false;
    }
    BeginEdit();
    switch (command) {
    case LineCommand::Reset:
        config.ResetLine();
        break;
    case LineCommand::Scale:
        config.ApplyScale();
        break;
    case LineCommand::Move:
        config.ApplyMove();
        break;
    case LineCommand::Copy:
        config.ApplyCopy();
        break;
    case LineCommand::Circle:
        config.PreviewCircle(); // insert exactly what is shown
        config.ApplyCircle();
        break;
    }
    // The command may have changed both the points and the config's own fields, so both go into
    // the file, under the same undo step.
    WriteLine(piece);
    WriteAllFields(config);
    // With scaleObjPos on, the object's position is written as well as its line, so the file holds
    // both results of the scale.
    if (command == LineCommand::Scale && config.scaleObjPos)
        if (Json* node = NodeOf(piece)) {
            Json& transform = (*node)["transform"];
            if (!transform.is_object())
                transform = Json::object();
            const Json* old = transform.contains("position") ? &transform["position"] : nullptr;
            transform["position"] = FieldJson::Vector3Value(piece.transform()->localPosition(), old);
        }
    EndEdit();
    SetStatus(command == LineCommand::Reset ? "line of " + name + " reset" : "应用成功::" + name);
    return true;
}

void LevelEditor::RequestLineCommand(MapLineConfig& config, LineCommand command) {
    // The other commands are not confirmed; they run at once, and an undo takes them back.
    if (command != LineCommand::Reset) {
        RunLineCommand(config, command);
        return;
    }
    // The whole line goes: ask, and find the piece again by its path when answered (an edit
    // between question and answer rebuilds the map).
    GameObject& piece = *config.gameObject();
    const LineRenderer* line = LineOf(piece);
    const int n = line ? line->positionCount() : 0;
    // The path is what the question keeps, not a reference, which a rebuild would leave dangling.
    // If the path leads nowhere, or to an object with no MapLineConfig, a yes does nothing.
    const std::vector<int> path = PathOf(&piece);
    Ask("Reset the line of " + piece.name() + "? Its " + std::to_string(n) +
            " points make way for two, 5 m apart (undo brings them back).",
        [this, path] {
            if (GameObject* go = ObjectAt(path))
                if (auto* c = go->GetComponent<MapLineConfig>())
                    RunLineCommand(*c, LineCommand::Reset);
        });
}

// Takes the point as the line stores it: world coordinates with useWorldSpace on, local ones
// otherwise. An index outside the line is ignored without an undo step.
void LevelEditor::MovePoint(GameObject& piece, int index, const Vector3& linePoint) {
    LineRenderer* line = LineOf(piece);
    if (!line || index < 0 || index >= line->positionCount())
        return;
    BeginEdit();
    line->positions[static_cast<size_t>(index)] = linePoint;
    WriteLine(piece);
    EndEdit();
}

// Adds a point after the given index, or in front of the first for -1. With points at z 0, 5 and
// 10, after index 0 comes 2.5, after index 2 comes 15 and for -1 it is -5: ends are extended by
// the length of their last segment.
void LevelEditor::InsertPointAfter(GameObject& piece, int index) {
    LineRenderer* line = LineOf(piece);
    if (!line)
        return;
    std::vector<Vector3>& pts = line->positions;
    const int n = static_cast<int>(pts.size());
    // For an empty line both bounds are -1, so index becomes -1 and the new point goes in at
    // position 0.
    index = std::clamp(index, -1, n - 1);
    Vector3 p;
    if (n == 0)
        p = Vector3(0, 0, 0);
    else if (index < 0)
        p = pts[0] - (n > 1 ? pts[1] - pts[0] : Vector3(0, 0, 2));
    else if (index + 1 < n)
        p = (pts[static_cast<size_t>(index)] + pts[static_cast<size_t>(index) + 1]) * 0.5f;
    else
        p = pts.back() + (n > 1 ? pts.back() - pts[static_cast<size_t>(n) - 2] : Vector3(0, 0, 2));
    // Taken while the piece still exists. The selection is set again after the edit because the
    // piece need not have been the selected one.
    const std::vector<int> path = PathOf(&piece);
    BeginEdit();
    pts.insert(pts.begin() + (index + 1), p);
    WriteLine(piece);
    EndEdit();
    session().current.hasSelection = true;
    session().current.selection = path;
    session().current.point = index + 1;
    SetStatus("point " + std::to_string(index + 1) + " added");
}

// With a point selected the new one follows it and the pointer is not used; with only the piece
// selected it goes where the pointer is. A line of fewer than two points has no segment to aim at,
// so it just grows at its end.
void LevelEditor::AddPointAt(float screenX, float screenY) {
    GameObject* piece = selected();
    LineRenderer* line = piece ? LineOf(*piece) : nullptr;
    if (!line) {
        SetStatus("select a road or one of its points first: N adds a point after it");
        return;
    }
    if (selectedPoint() >= 0) {
        InsertPointAfter(*piece, selectedPoint());
        return;
    }
    std::vector<Vector3>& pts = line->positions;
    if (pts.size() < 2) {
        InsertPointAfter(*piece, line->positionCount() - 1);
        return;
    }
    // Where the pointer is (the middle of the view when it is elsewhere), onto the nearest segment.
    const Rect view = camera()->pixelRect();
    if (!InSceneView(screenX, screenY)) {
        screenX = view.x + view.width * 0.5f;
        screenY = view.y + view.height * 0.5f;
    }
    const Vector3 target = ScreenToWorld(screenX, screenY);
    // Segments are compared in world space, whichever space the line keeps its points in.
    auto world = [&](size_t k) {
        return line->useWorldSpace ? pts[k] : line->transform()->TransformPoint(pts[k]);
    };
    // best is the index of the far end of the nearest segment, so inserting before it puts the
    // point inside that segment. With points at z 0, 10 and 20 and the pointer at 13, the second
    // segment wins with t 0.3 and the point goes in at index 2.
    size_t best = 1;
    float bestDistance = 1e30f, bestT = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        const Vector3 a = world(i - 1), b = world(i);
        const float dy = b.y - a.y, dz = b.z - a.z, len2 = dy * dy + dz * dz;
        const float t =
            len2 > 0 ? std::clamp(((target.y - a.y) * dy + (target.z - a.z) * dz) / len2, 0.0f, 1.0f) : 0;
        const float d = std::hypot(a.y + dy * t - target.y, a.z + dz * t - target.z);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            bestT = t;
        }
    }
    // Past an end of the line: the new point extends it there.
    size_t at = best; // inserted before this index
    // A clamped t at the outer end of the first or last segment means the pointer lies beyond the
    // line. In the example above, a pointer at z 25 gives t 1 on the last segment and the point is
    // appended at index 3.
    if (best == 1 && bestT <= 0)
        at = 0;
    else if (best == pts.size() - 1 && bestT >= 1)
        at = pts.size();
    const Vector3 neighbour = pts[std::min(at, pts.size() - 1)];
    Vector3 local = line->useWorldSpace ? target : line->transform()->InverseTransformPoint(target);
    // ScreenToWorld puts the pointer at x 0; taking x from the neighbouring point keeps the line
    // at its own depth.
    local.x = neighbour.x;
    const std::vector<int> path = PathOf(piece);
    BeginEdit();
    pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(at), local);
    WriteLine(*piece);
    EndEdit();
    session().current.hasSelection = true;
    session().current.selection = path;
    session().current.point = static_cast<int>(at);
    SetStatus("point " + std::to_string(at) + " added at the pointer");
}

void LevelEditor::RemovePoint(GameObject& piece, int index) {
    LineRenderer* line = LineOf(piece);
    if (!line || index < 0 || index >= line->positionCount())
        return;
    BeginEdit();
    line->positions.erase(line->positions.begin() + index);
    // Counted before the edit ends, because the rebuild replaces the line.
    const int left = line->positionCount();
    WriteLine(piece);
    EndEdit();
    // The point that moved into the gap becomes the selected one, or the new last point: removing
    // index 4 of 5 selects 3. For a line left empty this gives -1, no point. Repeated deletes can
    // so work along the line.
    session().current.point = std::min(index, left - 1);
    SetStatus("point " + std::to_string(index) + " removed");
}

// --- the view

Vector3 LevelEditor::ScreenToWorld(float x, float y) const {
    // The camera looks along x from its own distance, so passing its x as the depth lands on the
    // track's plane at x 0. The line below removes what rounding leaves.
    Vector3 w = camera()->ScreenToWorldPoint(Vector3(x, y, camera()->transform()->position().x));
    w.x = 0;
    return w;
}

Vector3 LevelEditor::WorldToScreen(const Vector3& world) const {
    return camera()->WorldToScreenPoint(world);
}

// World units covered by one pixel: at size 30 and a view 600 pixels high, 2 * 30 / 600 = 0.1.
// Multiplying by it turns a pixel size into a world size that looks the same at each zoom. The
// height is held at 1 or more to avoid dividing by zero.
float LevelEditor::UnitsPerPixel() const {
    const Camera* cam = camera();
    return cam ? 2 * cam->orthographicSize / std::max(1.0f, cam->pixelRect().height) : 1.0f;
}

// The right and upper edges are outside, so a pixel on the border belongs to one area, not two.
bool LevelEditor::InSceneView(float x, float y) const {
    const Rect r = camera()->pixelRect();
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Gives the camera the part of the window the panels leave free, as fractions of the window's
// size. In a window too small to leave 64 pixels each way the previous rectangle stays, since the
// sizes could otherwise reach zero or less.
void LevelEditor::FitViewport() {
    Camera* cam = camera();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (!cam || w < kSideWidth + kInspectorWidth + 64 || h < kBottomHeight + kMenuHeight + 64)
        return;
    cam->rect = Rect(kSideWidth / w, kBottomHeight / h, (w - kSideWidth - kInspectorWidth) / w,
                     (h - kBottomHeight - kMenuHeight) / h);
}

void LevelEditor::Frame(Vector3 lo, Vector3 hi) {
    Camera* cam = camera();
    if (!cam)
        return;
    FitViewport();
    const Rect px = cam->pixelRect();
    const float aspect = px.height > 0 ? px.width / px.height : 16.0f / 9;
    // The larger need wins: the box's height, or its width divided by the aspect. A box 20 high
    // and 160 wide at aspect 2 needs 10 or 40, and 40 * 1.1 + 1 gives 45. The added unit keeps a
    // box of no size from filling the view.
    const float half = std::max((hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f / aspect) * 1.1f + 1.0f;
    cam->orthographic = true;
    cam->orthographicSize = std::clamp(half, kMinSize, kMaxSize);
    const float y = (lo.y + hi.y) * 0.5f, z = (lo.z + hi.z) * 0.5f;
    cam->transform()->SetPosition(Vector3(kCameraX, y, z));
    cam->transform()->SetEulerAngles(Vector3(0, -90, 0));
    EditorSession& s = session();
    // Kept in the session, so the same view is restored after a play-test; Pan and Zoom store
    // theirs for the same reason.
    s.viewSize = cam->orthographicSize;
    s.viewY = y;
    s.viewZ = z;
}

void LevelEditor::FrameAll() {
    // An inside-out box: the first point replaces both corners. If it is still inside out after
    // the loop, there was no map to measure and a fixed box around the origin is shown.
    Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    auto grow = [&](const Vector3& p) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    };
    if (mapRoot())
        for (auto [go, depth] : MapObjects()) {
            grow(go->transform()->position());
            if (const LineRenderer* line = LineOf(*go))
                for (const Vector3& p : line->positions)
                    grow(line->useWorldSpace ? p : line->transform()->TransformPoint(p));
        }
    if (lo.y > hi.y)
        lo = Vector3(0, -5, -10), hi = Vector3(0, 5, 10);
    Frame(lo, hi);
}

void LevelEditor::FrameSelection() {
    GameObject* go = selected();
    // The root selected for itself means the whole map. Selecting the start also selects the root,
    // so that case is let through to the marker's box below.
    if (!go || (go == mapRoot() && !startSelected())) {
        FrameAll();
        return;
    }
    Vector3 lo, hi;
    const LineRenderer* line = LineOf(*go);
    auto world = [&](const Vector3& p) {
        return line->useWorldSpace ? p : line->transform()->TransformPoint(p);
    };
    if (line && selectedPoint() >= 0 && selectedPoint() < line->positionCount()) {
        // A point with its neighbours.
        const int i = selectedPoint();
        lo = hi = world(line->positions[static_cast<size_t>(i)]);
        // Takes the points two steps away on both sides where they exist: for point 1 that is
        // point 3 alone, as -1 is outside the line.
        for (int k : {i - 2, i + 2})
            if (k >= 0 && k < line->positionCount()) {
                lo = Vector3::Min(lo, world(line->positions[static_cast<size_t>(k)]));
                hi = Vector3::Max(hi, world(line->positions[static_cast<size_t>(k)]));
            }
    } else if (line && line->positionCount() > 0) {
        lo = Vector3(1e30f, 1e30f, 1e30f), hi = -lo;
        for (const Vector3& p : line->positions) {
            lo = Vector3::Min(lo, world(p));
            hi = Vector3::Max(hi, world(p));
        }
    } else {
        MarkerBox(go, startSelected(), lo, hi);
        // Some road around a star or the finish, to see where it stands.
        lo -= Vector3(0, 6, 12);
        hi += Vector3(0, 6, 12);
    }
    Frame(lo, hi);
}

void LevelEditor::Pan(float dxPixels, float dyPixels) {
    Camera* cam = camera();
    const float unitsPerPixel = UnitsPerPixel();
    Vector3 p = cam->transform()->position();
    // The camera moves against the drag, so the map follows the pointer: 10 pixels to the right at
    // 0.1 units a pixel lowers its z by 1.
    p.z -= dxPixels * unitsPerPixel;
    p.y -= dyPixels * unitsPerPixel;
    cam->transform()->SetPosition(p);
    session().viewY = p.y;
    session().viewZ = p.z;
}

void LevelEditor::Zoom(float notches, float atX, float atY) {
    Camera* cam = camera();
    const Vector3 before = ScreenToWorld(atX, atY);
    // Each notch scales the view by 0.85, so one takes size 30 to 25.5; negative notches zoom out.
    // At a limit the size stops changing, and the correction below is then zero.
    cam->orthographicSize = std::clamp(cam->orthographicSize * std::pow(0.85f, notches), kMinSize, kMaxSize);
    // Keep the point under the pointer where it is.
    const Vector3 after = ScreenToWorld(atX, atY);
    Vector3 p = cam->transform()->position();
    p.y += before.y - after.y;
    p.z += before.z - after.z;
    cam->transform()->SetPosition(p);
    session().viewSize = cam->orthographicSize;
    session().viewY = p.y;
    session().viewZ = p.z;
}

// Gives the world box of a marker, used alike for drawing, picking and framing, so that what is
// clicked is what is seen. With start set, go is not looked at.
void LevelEditor::MarkerBox(const GameObject* go, bool start, Vector3& lo, Vector3& hi) const {
    const float minHalf = kMarkerPixels * UnitsPerPixel();
    Vector3 centre, half;
    if (start) {
        const MapInfo* info = mapInfo();
        centre = info && mapRoot() ? mapRoot()->transform()->TransformPoint(info->startPosition) : Vector3();
        half = Vector3(0.5f, 0.8f, 1.6f); // about a car
    } else if (go && go->GetComponent<FinishPointCon>()) {
        // The gate stands on the finish's point: as tall as its trigger.
        const auto* box = go->GetComponent<BoxCollider>();
        // Without a collider the default box is 6 high with its centre 3 above the point, so its
        // foot rests on the finish's position.
        const Vector3 size = box ? box->size : Vector3(3, 6, 1);
        centre = go->transform()->TransformPoint(box ? box->center : Vector3(0, 3, 0));
        half = size * 0.5f;
    } else {
        centre = go ? go->transform()->position() : Vector3();
        half = Vector3(1, 1, 1); // a star's pick-up sphere
    }
    // Height and length never go below kMarkerPixels on screen, so a far zoom does not shrink a
    // marker to nothing; x lies along the view and needs no minimum.
    half = Vector3(half.x, std::max(half.y, minHalf), std::max(half.z, minHalf));
    lo = centre - half;
    hi = centre + half;
}

// Tries targets from small to large and stops at the first hit: the start, markers, line points,
// markers again with a wider margin, then road surfaces. The order lets a star on the road be
// picked though the road is under the pointer too. A click on nothing clears the selection.
void LevelEditor::ClickAt(float x, float y) {
    const auto objects = MapObjects();
    const float upp = UnitsPerPixel();
    const Vector3 w = ScreenToWorld(x, y);
    auto inside = [&](const Vector3& lo, const Vector3& hi, float slackPixels) {
        const float slack = slackPixels * upp;
        return w.y >= lo.y - slack && w.y <= hi.y + slack && w.z >= lo.z - slack && w.z <= hi.z + slack;
    };
    auto screenDistance = [&](const Vector3& world) {
        const Vector3 s = WorldToScreen(world);
        return std::hypot(s.x - x, s.y - y);
    };
    // The start, then stars and the finish, as big as they are drawn.
    Vector3 lo, hi;
    if (mapInfo()) {
        MarkerBox(nullptr, true, lo, hi);
        if (inside(lo, hi, 2)) {
            SelectStart();
            return;
        }
    }
    GameObject* best = nullptr;
    float bestDistance = 1e30f;
    for (auto [go, depth] : objects)
        if (depth > 0 && !LineOf(*go)) {
            MarkerBox(go, false, lo, hi);
            const float d = screenDistance((lo + hi) * 0.5f);
            // Enlarged markers can overlap when zoomed out, so among those under the pointer the
            // one whose centre is nearest on screen wins.
            if (inside(lo, hi, 2) && d < bestDistance) {
                bestDistance = d;
                best = go;
            }
        }
    if (best) {
        Select(best);
        return;
    }
    // Then line points, the selected piece's before the others'.
    GameObject* current = selected();
    std::vector<GameObject*> order;
    if (current)
        order.push_back(current);
    for (auto [go, depth] : objects)
        if (go != current)
            order.push_back(go);
    for (GameObject* go : order)
        if (const LineRenderer* line = LineOf(*go)) {
            int bestPoint = -1;
            // reach shrinks to each closer point found, leaving the nearest within kPickPixels.
            // The first piece with such a point ends the search, which is what gives the selected
            // piece its priority.
            float reach = kPickPixels;
            for (int i = 0; i < line->positionCount(); ++i) {
                const Vector3 p = line->positions[static_cast<size_t>(i)];
                const float d =
                    screenDistance(line->useWorldSpace ? p : line->transform()->TransformPoint(p));
                if (d <= reach) {
                    reach = d;
                    bestPoint = i;
                }
            }
            if (bestPoint >= 0) {
                Select(go, bestPoint);
                return;
            }
        }
    // Near misses of the small things.
    for (auto [go, depth] : objects)
        if (depth > 0 && !LineOf(*go)) {
            MarkerBox(go, false, lo, hi);
            if (inside(lo, hi, 3 * kPickPixels)) {
                Select(go);
                return;
            }
        }
    // Then the road itself.
    for (auto [go, depth] : objects)
        if (const LineRenderer* line = LineOf(*go)) {
            const DrawCube* cube = go->GetComponent<DrawCube>();
            // The cube's size is in world units while the pick margin is in pixels, so the margin
            // is converted before they are added.
            const float reach = (cube ? cube->cubeY : 0.5f) + kPickPixels * upp;
            for (int i = 1; i < line->positionCount(); ++i) {
                auto world = [&](int k) {
                    const Vector3 p = line->positions[static_cast<size_t>(k)];
                    return line->useWorldSpace ? p : line->transform()->TransformPoint(p);
                };
                if (DistanceToSegment(w.y, w.z, world(i - 1), world(i)) <= reach) {
                    Select(go);
                    return;
                }
            }
        }
    Select(nullptr);
}

// Chooses how many points to step between labels so that they do not overlap, from 1, 2, 5, 10,
// 20, 50 and so on. With neighbours 8 pixels apart, 1 gives 8 and 2 gives 16, both under 28; 5
// gives 40 and is returned.
int LevelEditor::LabelStep(const LineRenderer& line) const {
    const int n = line.positionCount();
    if (n < 2)
        return 1;
    // The typical distance between neighbours on screen (the median: a few long jumps do not count).
    std::vector<float> gaps;
    gaps.reserve(static_cast<size_t>(n - 1));
    for (int i = 1; i < n; ++i)
        gaps.push_back(Vector3::Distance(line.positions[static_cast<size_t>(i)],
                                         line.positions[static_cast<size_t>(i - 1)]));
    // Puts the middle element in its place without sorting the rest, which is all a median needs.
    // n is at least 2 here, so there is at least one gap.
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    const float pixels = gaps[gaps.size() / 2] / std::max(UnitsPerPixel(), 1e-6f);
    constexpr float kLabelPixels = 28.0f; // a three-digit label and a gap
    // Ends even when the pixels are near zero, because the step grows until it reaches the number
    // of points.
    for (int step = 1;; step *= 10)
        for (int m : {1, 2, 5})
            if (pixels * static_cast<float>(step * m) >= kLabelPixels || step * m >= n)
                return step * m;
}

void LevelEditor::SetGridSize(float metres) {
    // A value that is not finite becomes 0.5 first, since clamp would let a NaN through. The lower
    // bound keeps DragTarget from dividing by zero.
    session().gridSize = std::clamp(std::isfinite(metres) ? metres : 0.5f, 0.05f, 50.0f);
}

// Applies the axis lock, then the grid. From y 1.1, z 0 to y 1.3, z 2.4 with the lock and a grid
// of 0.5, z moved more: y stays 1.1 and z becomes 2.5. x keeps its starting value.
Vector3 LevelEditor::DragTarget(const Vector3& from, const Vector3& to, bool lockAxis) const {
    Vector3 p = to;
    if (lockAxis) {
        // Along the axis it moved most: up and down, or along the road.
        if (std::fabs(to.z - from.z) >= std::fabs(to.y - from.y))
            p.y = from.y;
        else
            p.z = from.z;
    }
    if (snapping()) {
        const float g = gridSize();
        // The locked coordinate still equals its start and is not rounded; otherwise an object off
        // the grid would jump sideways on a drag along the other axis.
        if (!lockAxis || p.y != from.y)
            p.y = std::round(p.y / g) * g;
        if (!lockAxis || p.z != from.z)
            p.z = std::round(p.z / g) * g;
    }
    p.x = from.x;
    return p;
}

// --- dragging

void LevelEditor::BeginDrag(float x, float y) {
    m_grab = Grab::None;
    m_dragging = false;
    m_pressX = x;
    m_pressY = y;
    const Vector3 pointer = ScreenToWorld(x, y);
    GameObject* go = selected();
    if (startSelected() && mapInfo()) {
        m_grab = Grab::Start;
        m_grabFrom = mapRoot()->transform()->TransformPoint(mapInfo()->startPosition);
    } else if (go && selectedPoint() >= 0 && LineOf(*go)) {
        const LineRenderer* line = LineOf(*go);
        const Vector3 p = line->positions[static_cast<size_t>(selectedPoint())];
        m_grab = Grab::Point;
        m_grabFrom = line->useWorldSpace ? p : line->transform()->TransformPoint(p);
    } else if (go && go != mapRoot() && !LineOf(*go)) {
        m_grab = Grab::Object;
        m_grabFrom = go->transform()->position();
    }
    // Kept as grabbed: the thing does not jump to the pointer.
    m_grabOffset = m_grabFrom - pointer;
    m_grabOffset.x = 0;
}

// Changes just the live objects, so the motion shows without a rebuild in each frame. The JSON
// stays as it was until EndDrag.
void LevelEditor::Drag(float x, float y) {
    if (m_grab == Grab::None)
        return;
    // The distance is tested until it is first reached; after that m_dragging stays set, so the
    // thing can also be dragged back to where it started.
    if (!m_dragging && std::hypot(x - m_pressX, y - m_pressY) < kDragPixels)
        return; // still a click
    m_dragging = true;
    const bool shift = ShiftHeld();
    const Vector3 target = DragTarget(m_grabFrom, ScreenToWorld(x, y) + m_grabOffset, shift);
    GameObject* go = selected();
    if (m_grab == Grab::Start) {
        if (MapInfo* info = mapInfo())
            info->startPosition = mapRoot()->transform()->InverseTransformPoint(target);
    } else if (m_grab == Grab::Point && go) {
        LineRenderer* line = LineOf(*go);
        const int index = selectedPoint();
        if (!line || index < 0 || index >= line->positionCount())
            return;
        // In the y-z plane: the live line and its mesh follow; the map file takes the point once,
        // when the button is let go, as one undo step.
        Vector3& p = line->positions[static_cast<size_t>(index)];
        const Vector3 local = line->useWorldSpace ? target : line->transform()->InverseTransformPoint(target);
        // x comes from the stored point, so dragging in the view does not shift the line in depth.
        p = Vector3(p.x, local.y, local.z);
        if (auto* cube = go->GetComponent<DrawCube>())
            cube->Start();
    } else if (m_grab == Grab::Object && go) {
        go->transform()->SetPosition(target);
    }
}

// Writes the live values left by Drag into the map. The grab is cleared first, so the next press
// starts afresh whichever way this returns.
void LevelEditor::EndDrag() {
    const Grab grab = m_grab;
    const bool moved = m_dragging;
    m_grab = Grab::None;
    m_dragging = false;
    // A press that stayed within the click distance changed nothing, so no edit is opened.
    if (!moved)
        return;
    GameObject* go = selected();
    if (grab == Grab::Start) {
        if (MapInfo* info = mapInfo())
            if (const TypeInfo* type = ComponentRegistry::TypeOf(*info))
                if (const FieldInfo* field = type->FindField("startPosition")) {
                    CommitField(*info, *field);
                    session().current.start = true;
                    SetStatus("the start moved");
                }
    } else if (grab == Grab::Point && go) {
        // Built before the edit, as the rebuild replaces the object whose name it uses. The status
        // is set last so that it is the message that stays.
        const std::string what = go->name() + ": point " + std::to_string(selectedPoint()) + " moved";
        BeginEdit();
        WriteLine(*go);
        EndEdit();
        SetStatus(what);
    } else if (grab == Grab::Object && go) {
        const std::string what = go->name() + " moved";
        CommitPosition(*go);
        SetStatus(what);
    }
}

// --- the frame

void LevelEditor::HandleViewInput() {
    const PointerPosition mouse = Input::mousePosition();
    if (const float wheel = Input::mouseScrollDelta(); wheel != 0)
        Zoom(wheel, mouse.x, mouse.y);

    const bool spaceHeld = Input::GetKey(KeyCode::Space);
    // Decided before the click below, so that a left press with space held pans and does not
    // select.
    if (Input::GetMouseButtonDown(2) || (spaceHeld && Input::GetMouseButtonDown(0))) {
        m_panning = true;
    } else if (m_panning && !Input::GetMouseButton(2) && !(spaceHeld && Input::GetMouseButton(0))) {
        m_panning = false;
    }
    if (m_panning)
        Pan(mouse.x - m_lastX, mouse.y - m_lastY);

    // On the frame of the press Drag runs too, with the same position: the distance is zero and it
    // remains a click.
    if (!m_panning && Input::GetMouseButtonDown(0)) {
        ClickAt(mouse.x, mouse.y);
        BeginDrag(mouse.x, mouse.y);
    }
    if (m_grab != Grab::None && Input::GetMouseButton(0))
        Drag(mouse.x, mouse.y);
    if (m_grab != Grab::None && !Input::GetMouseButton(0))
        EndDrag();
    // Remembered on each call, panning or not, so the first pan step covers one frame's movement
    // instead of the way from an old position.
    m_lastX = mouse.x;
    m_lastY = mouse.y;
}

void LevelEditor::HandleKeys() {
    const bool ctrl = CtrlHeld();
    // The plain letters F, G and N act only without Ctrl, so they do not fire as part of a Ctrl
    // shortcut.
    if (Input::GetKeyDown(KeyCode::F) && !ctrl)
        FrameSelection();
    if (Input::GetKeyDown(KeyCode::Home))
        FrameAll();
    if (Input::GetKeyDown(KeyCode::G) && !ctrl) {
        SetSnapping(!snapping());
        SetStatus(snapping() ? "snapping to the grid" : "snapping off");
    }
    if (ctrl && Input::GetKeyDown(KeyCode::Z))
        ShiftHeld() ? Redo() : Undo();
    if (ctrl && Input::GetKeyDown(KeyCode::Y))
        Redo();
    if (ctrl && Input::GetKeyDown(KeyCode::S))
        Save();
    if (ctrl && Input::GetKeyDown(KeyCode::O))
        m_wantsOpen = true;
    if (Input::GetKeyDown(KeyCode::Escape))
        Select(nullptr);
    if (Input::GetKeyDown(KeyCode::Insert) || (!ctrl && Input::GetKeyDown(KeyCode::N))) {
        const PointerPosition mouse = Input::mousePosition();
        AddPointAt(mouse.x, mouse.y);
    } else if (Input::GetKeyDown(KeyCode::Delete) || Input::GetKeyDown(KeyCode::Backspace)) {
        // Delete removes a point only when one is selected; with a whole object selected it does
        // nothing.
        if (GameObject* piece = selected(); piece && LineOf(*piece) && selectedPoint() >= 0)
            RemovePoint(*piece, selectedPoint());
    }
    // Comes last, since it leaves the editor's scene.
    if (Input::GetKeyDown(KeyCode::F5))
        PlayTest();
}

void LevelEditor::Update() {
    // Polled before the returns below, so a calibration is finished even while a question waits
    // for its answer.
    if (m_calibration.Poll())
        FinishCalibration();
    // While the exit prompt or a question is open the scene takes no input, which keeps the map
    // from being edited under it.
    if (m_exitPrompt || !m_question.empty())
        return;
    if (!camera())
        return;
    // A map dropped onto the editor's window opens as File > Open would.
    if (const std::vector<std::string>& dropped = Input::droppedFiles(); !dropped.empty())
        Open(dropped.front());
    FitViewport();
    HandleViewInput();
    HandleKeys();
}

namespace {
// A rectangle in the y-z plane drawn as four bars this many pixels thick, over the scene.
void OutlineRect(const Vector3& lo, const Vector3& hi, float thickness, const Color& color) {
    const float x = 1.0f; // in front of the road's middle
    const float t = thickness;
    Gizmos::color = color;
    // The bars are longer than the sides by one thickness, half at each end, so that the corners
    // close.
    Gizmos::DrawCube(Vector3(x, lo.y, (lo.z + hi.z) * 0.5f), Vector3(0.01f, t, hi.z - lo.z + t));
    Gizmos::DrawCube(Vector3(x, hi.y, (lo.z + hi.z) * 0.5f), Vector3(0.01f, t, hi.z - lo.z + t));
    Gizmos::DrawCube(Vector3(x, (lo.y + hi.y) * 0.5f, lo.z), Vector3(0.01f, hi.y - lo.y + t, t));
    Gizmos::DrawCube(Vector3(x, (lo.y + hi.y) * 0.5f, hi.z), Vector3(0.01f, hi.y - lo.y + t, t));
}
} // namespace

void LevelEditor::DrawMarkers() const {
    // Stars, the finish and the start, as big as their pick-up areas and never under a few
    // pixels, so they can be seen and grabbed at any zoom.
    const float upp = UnitsPerPixel();
    Vector3 lo, hi;
    for (auto [go, depth] : MapObjects()) {
        // Pieces with a line show themselves as roads, and the root is not a marker; the start it
        // holds is drawn separately below.
        if (depth == 0 || LineOf(*go))
            continue;
        const bool star = go->GetComponent<StarCon>() != nullptr;
        const bool finish = go->GetComponent<FinishPointCon>() != nullptr;
        if (!star && !finish)
            continue;
        MarkerBox(go, false, lo, hi);
        if (star) {
            Gizmos::color = Color(1.0f, 0.85f, 0.1f, 1.0f);
            Gizmos::DrawSphere((lo + hi) * 0.5f, (hi.z - lo.z) * 0.5f);
        } else {
            OutlineRect(lo, hi, 2 * upp, Color(1, 1, 1, 0.9f));
            Gizmos::color = Color(0.85f, 0.1f, 0.1f, 0.35f);
            Gizmos::DrawCube((lo + hi) * 0.5f, Vector3(0.01f, hi.y - lo.y, hi.z - lo.z));
        }
    }
    if (mapInfo()) {
        MarkerBox(nullptr, true, lo, hi);
        Gizmos::color = Color(0.1f, 0.85f, 0.9f, 0.6f);
        Gizmos::DrawCube((lo + hi) * 0.5f, Vector3(0.01f, hi.y - lo.y, hi.z - lo.z));
        OutlineRect(lo, hi, 2 * upp, Color(0.1f, 0.85f, 0.9f, 1));
    }
}

void LevelEditor::DrawSelection() const {
    GameObject* go = selected();
    if (!go)
        return;
    const float upp = UnitsPerPixel();
    const LineRenderer* line = LineOf(*go);
    // The outline: a box around the object (a piece: around its road), three pixels thick and
    // a few pixels out, so it reads at any zoom.
    Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    if (startSelected() || !line) {
        MarkerBox(go, startSelected(), lo, hi);
    } else if (line->positionCount() > 0) {
        const DrawCube* cube = go->GetComponent<DrawCube>();
        const float pad = cube ? cube->cubeY : 0.6f;
        for (int i = 0; i < line->positionCount(); ++i) {
            const Vector3 p = line->positions[static_cast<size_t>(i)];
            const Vector3 w = line->useWorldSpace ? p : line->transform()->TransformPoint(p);
            lo = Vector3::Min(lo, w);
            hi = Vector3::Max(hi, w);
        }
        lo -= Vector3(pad, pad, pad);
        hi += Vector3(pad, pad, pad);
    } else {
        lo = hi = go->transform()->position();
    }
    // Converted from pixels, like the thickness, so the frame keeps its distance from the object
    // at each zoom.
    const Vector3 gap(0, 4 * upp, 4 * upp);
    OutlineRect(lo - gap, hi + gap, 3 * upp, Color(1, 0.85f, 0.1f, 1));
    if (!line || startSelected())
        return;
    // Point handles: every point of the selected piece, the selected one larger.
    // Zoomed far out the handles would pave the road: then only the selected one shows.
    const int n = line->positionCount();
    const float spanPixels =
        n > 1 ? Vector3::Distance(line->positions.front(), line->positions.back()) / upp : 0;
    // Judged by the straight distance between the line's ends, shared out among its segments: 101
    // points over 200 units at 0.25 units a pixel are 800 / 100 = 8 pixels apart, under 10, so the
    // small handles are left out.
    const bool dense = n > 1 && spanPixels / static_cast<float>(n - 1) < 10.0f;
    for (int i = 0; i < n; ++i) {
        const Vector3 p = line->positions[static_cast<size_t>(i)];
        const Vector3 w = line->useWorldSpace ? p : line->transform()->TransformPoint(p);
        const bool chosen = i == selectedPoint();
        if (dense && !chosen)
            continue;
        Gizmos::color = chosen ? Color(1, 0.5f, 0, 1) : Color(1, 1, 1, 1);
        Gizmos::DrawSphere(w, (chosen ? 6.0f : 3.5f) * upp);
    }
}

void LevelEditor::LateUpdate() {
    // The editor draws the scene's debug shapes every frame: the components' own, then its
    // markers, the selection and the handles.
    Gizmos::Collect(selected());
    if (camera()) {
        DrawMarkers();
        DrawSelection();
    }
}

void LevelEditor::OnGUI() {
    EditorGui::Draw(*this);
}

// --- play-test and quitting

void LevelEditor::PlayTest() {
    // Races the current text, unsaved edits included; nothing is written to the map file. Once the
    // text parses, everything the race needs is put in place before the scene is loaded.
    EditorSession& s = session();
    auto tpl = Template::Parse(s.current.text, s.path.empty() ? "new level" : s.path);
    if (!tpl) {
        SetStatus("the map cannot be built, so it cannot be raced", true);
        return;
    }
    // Tells the next OpenFromSession to take the text from the session instead of reading the
    // file, which would lose unsaved edits.
    s.restoring = true;
    GameData& data = GameData::Instance();
    // A level of one's own (in Levels/, or a new one proposed there) races as itself: its records
    // and ghost are its own, never a shipped level's.
    const std::string own = s.OwnLevelName();
    data.ownLevel = own;
    data.battleBigLv = own.empty() ? s.playChapter : OwnLevels::SceneChapter(own);
    data.battleSmallLv = own.empty() ? s.playLevel : 1;
    // The edited map stands in for the resource at this path, so a race that loads its map from
    // there gets this one.
    Resources::Override(typeid(Template), EditorPlaytest::MapResourcePath(), tpl);
    GameObject* back = GameObject::Create("EditorPlaytest");
    back->AddComponent<EditorPlaytest>();
    // Has to outlive the scene change, as it waits in the race scene to bring the editor back.
    DontDestroyOnLoad(back);
    Debug::Log("editor: play-testing " + (s.path.empty() ? std::string("the new level") : s.path) + " as " +
               (own.empty() ? "level " + std::to_string(s.playChapter) + "-" + std::to_string(s.playLevel)
                            : "the own level " + own) +
               "; F5 comes back");
    SceneManager::LoadScene(OrnGameConfig::RaceSceneOfChapter(data.battleBigLv));
}

// Starts a run on the current text and returns at once; Update polls it and FinishCalibration
// takes the result. False means it did not start, either because one is already running or for the
// reason in the status.
bool LevelEditor::Calibrate(int budgetSeconds) {
    if (m_calibration.running())
        return false;
    // The result needs a path to stand beside, so an untitled level is sent to Save as first and
    // the calibration has to be started again afterwards.
    if (untitled()) {
        m_wantsSaveAs = true;
        SetStatus("save the level first: its ghost is kept beside the map file", true);
        return false;
    }
    if (!playable()) {
        SetStatus("the map cannot be raced: " + MapChecks::FirstUnplayable(m_checks), true);
        return false;
    }
    EditorSession& s = session();
    const std::string own = s.OwnLevelName();
    // The same choice as in PlayTest, so the calibration runs under the chapter and level that a
    // play-test of this map would use.
    const int chapter = own.empty() ? s.playChapter : OwnLevels::SceneChapter(own);
    const int level = own.empty() ? s.playLevel : 1;
    const bool started = m_calibration.Start(s.current.text, chapter, level, budgetSeconds);
    SetStatus(m_calibration.message(), !started);
    return started;
}

void LevelEditor::CancelCalibration() {
    m_calibration.Cancel();
    SetStatus(m_calibration.message());
}

void LevelEditor::FinishCalibration() {
    if (m_calibration.state() != EditorCalibration::State::Succeeded) {
        SetStatus(m_calibration.message(), true);
        return;
    }
    // The proven run is the level's default ghost, beside its map.
    const std::string ghost = OwnLevels::GhostBeside(session().path);
    std::error_code ec;
    // A failed copy is kept in ec and does not stop the rest: the medal times are still set, and
    // the closing status says that the ghost is missing.
    std::filesystem::copy_file(m_calibration.ghostFile(), ghost,
                               std::filesystem::copy_options::overwrite_existing, ec);
    MapInfo* info = mapInfo();
    const TypeInfo* type = info ? ComponentRegistry::TypeOf(*info) : nullptr;
    const FieldInfo* field = type ? type->FindField("levelTime") : nullptr;
    if (!field) {
        SetStatus("calibrated, but the map has no MapInfo to take the medal times", true);
        return;
    }
    const std::vector<float> limits = EditorCalibration::MedalLimits(m_calibration.bestTime());
    // Set on the live component first, because CommitField reads the value from there. The times
    // become one undoable edit and reach the file with the next save.
    info->levelTime = limits;
    CommitField(*info, *field);
    char text[256];
    // Uses the local limits, since the rebuild in CommitField replaces the component info pointed
    // to. A message too long for the buffer is cut off, still terminated.
    std::snprintf(text, sizeof text, "%s; medals %g / %g / %g s (bronze, silver, gold)%s",
                  m_calibration.message().c_str(), static_cast<double>(limits[0]),
                  static_cast<double>(limits[1]), static_cast<double>(limits[2]),
                  ec ? "; the ghost could not be written" : ", the run kept as the default ghost");
    SetStatus(text, static_cast<bool>(ec));
}

void LevelEditor::AskToQuit() {
    // With nothing unsaved there is nothing to ask, so the quit goes ahead at once.
    if (!dirty()) {
        if (Engine* e = Engine::Current())
            e->RequestQuit();
        return;
    }
    m_exitPrompt = true;
}

// Choice 2 stays in the editor, 0 saves and then quits, and the remaining choice quits without
// saving.
void LevelEditor::AnswerExitPrompt(int choice) {
    m_exitPrompt = false;
    if (choice == 2)
        return;
    // An untitled level makes Save return false and ask for a name, so the program stays open and
    // quitting has to be asked for again after Save as.
    if (choice == 0 && !Save())
        return; // the status says why; stay
    if (Engine* e = Engine::Current())
        e->RequestQuit();
}
