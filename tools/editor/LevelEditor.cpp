#include "tools/editor/LevelEditor.h"

#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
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
#include "platform/render/Camera.h"
#include "platform/render/Gizmos.h"
#include "platform/render/LineRenderer.h"
#include "race/DrawCube.h"
#include "tools/MapLineConfig.h"
#include "tools/editor/EditorGui.h"
#include "tools/editor/EditorPlaytest.h"
#include "tools/editor/FieldJson.h"
#include "tools/editor/MapChecks.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

using Json = nlohmann::ordered_json;

namespace {
constexpr float kCameraX = 50.0f; // the camera's distance from the track's plane
constexpr float kMinSize = 2.0f, kMaxSize = 600.0f;

bool CtrlHeld() {
    return Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
}
bool ShiftHeld() {
    return Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
}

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

Camera* LevelEditor::camera() const {
    return static_cast<Camera*>(m_camera.Get());
}

LineRenderer* LevelEditor::LineOf(const GameObject& piece) {
    if (auto* cube = piece.GetComponent<DrawCube>(); cube && cube->lineRenderer)
        return cube->lineRenderer.Get();
    return piece.GetComponent<LineRenderer>();
}

void LevelEditor::Start() {
    s_instance = Ref<LevelEditor>(this);
    EditorGui::AddCjkFont(); // before the first frame's GUI builds its font atlas
    Camera* cam = Camera::main();
    if (!cam) {
        GameObject* go = GameObject::Create("EditorCamera");
        go->SetTag("MainCamera");
        cam = go->AddComponent<Camera>();
        cam->orthographic = true;
        go->transform()->SetEulerAngles(Vector3(0, -90, 0));
    }
    m_camera = Ref<Component>(cam);
    OpenFromSession();
    if (Engine* e = Engine::Current())
        e->SetQuitGuard([] {
            EditorSession& s = EditorSession::Get();
            if (s.current.text == s.savedText)
                return true;
            if (LevelEditor* editor = Instance())
                editor->AskToQuit();
            else
                EditorPlaytest::ReturnToEditor(true); // back to the editor, which then asks
            return false;
        });
}

void LevelEditor::OnDestroy() {
    if (s_instance.Get() == this)
        s_instance = {};
}

void LevelEditor::OpenFromSession() {
    EditorSession& s = session();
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
        if (!m_doc.LoadFile(s.path, &error)) {
            // A broken file stays as it is on disk: the editor starts a new level with no file,
            // so only Save as (to a name you give) writes anything.
            SetStatus("cannot open " + error + "; started a new level instead", true);
            m_doc.LoadText(LevelDocument::NewLevelText("MapNew"), nullptr);
            s.savedText.clear();
            s.path.clear();
        } else {
            s.savedText = m_doc.Text();
            SetStatus("opened " + s.path);
        }
        s.current = {m_doc.Text(), {}, false, -1, s.path};
    } else {
        const std::string name = s.path.empty() ? "MapNew" : std::filesystem::path(s.path).stem().string();
        m_doc.LoadText(LevelDocument::NewLevelText(name), nullptr);
        s.current = {m_doc.Text(), {}, false, -1, s.path};
        s.savedText.clear();
        SetStatus(s.path.empty() ? "new level (not saved yet)" : "new level; saving writes " + s.path);
    }
    Rebuild();
    if (s.viewSize > 0) {
        camera()->orthographicSize = s.viewSize;
        camera()->transform()->SetPosition(Vector3(kCameraX, s.viewY, s.viewZ));
    } else {
        FrameAll();
    }
}

void LevelEditor::SetStatus(std::string text, bool error) {
    if (error)
        Debug::Log("editor: " + text);
    m_status = std::move(text);
    m_statusIsError = error;
}

void LevelEditor::Rebuild() {
    if (GameObject* old = m_root.Get())
        DestroyImmediate(old);
    m_root = {};
    m_checks.clear();
    auto tpl = Template::Parse(session().current.text, session().path.empty() ? "new level" : session().path);
    GameObject* root = tpl ? Instantiate(tpl) : nullptr;
    if (!root) {
        m_checks.push_back("the map cannot be built (see the log)");
        return;
    }
    m_root = Ref<GameObject>(root);
    m_checks = MapChecks::Run(*root);
}

// --- saving

bool LevelEditor::Save(std::string* error) {
    if (session().path.empty()) {
        SetStatus("the new level has no file yet: use Save as", true);
        if (error)
            *error = m_status;
        return false;
    }
    return SaveAs(session().path, error);
}

bool LevelEditor::SaveAs(const std::string& path, std::string* error) {
    std::string reason;
    if (!m_doc.SaveFile(path, &reason)) {
        SetStatus("not saved: " + reason, true);
        if (error)
            *error = reason;
        return false;
    }
    session().path = path;
    session().savedText = m_doc.Text();
    SetStatus("saved " + path);
    Debug::Log("editor: saved " + path);
    return true;
}

void LevelEditor::NewLevel() {
    BeginEdit();
    m_doc.LoadText(LevelDocument::NewLevelText("MapNew"), nullptr);
    session().current.hasSelection = false;
    session().current.point = -1;
    // A new level is a new file: Save asks where (undo brings the old file back).
    session().path.clear();
    EndEdit();
    FrameAll();
    SetStatus("new level from the template: Save as gives it a file");
}

// --- undo

void LevelEditor::BeginEdit() {
    EditorSession& s = session();
    s.undo.push_back(s.current);
    s.undo.back().path = s.path;
    if (s.undo.size() > kUndoLimit)
        s.undo.erase(s.undo.begin());
    s.redo.clear();
}

void LevelEditor::EndEdit() {
    EditorSession& s = session();
    s.current.text = m_doc.Text();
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
    s.redo.push_back(s.current);
    s.redo.back().path = s.path;
    s.current = s.undo.back();
    s.path = s.current.path;
    s.undo.pop_back();
    m_doc.LoadText(s.current.text, nullptr);
    Rebuild();
    SetStatus("undone (" + std::to_string(s.undo.size()) + " more)");
}

void LevelEditor::Redo() {
    EditorSession& s = session();
    if (s.redo.empty())
        return;
    s.undo.push_back(s.current);
    s.undo.back().path = s.path;
    s.current = s.redo.back();
    s.path = s.current.path;
    s.redo.pop_back();
    m_doc.LoadText(s.current.text, nullptr);
    Rebuild();
    SetStatus("redone");
}

// --- the map's objects

std::vector<int> LevelEditor::PathOf(const GameObject* go) const {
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

GameObject* LevelEditor::ObjectAt(const std::vector<int>& path) const {
    GameObject* go = m_root.Get();
    for (int i : path) {
        if (!go || i < 0 || i >= go->transform()->childCount())
            return nullptr;
        go = go->transform()->GetChild(i)->gameObject();
    }
    return go;
}

bool LevelEditor::IsMapObject(const GameObject* go) const {
    const std::vector<int> path = PathOf(go);
    return !(path.size() == 1 && path[0] == -1) && const_cast<LevelDocument&>(m_doc).Node(path);
}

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
    int occurrence = 0;
    for (const auto& other : c.gameObject()->components()) {
        if (other.get() == &c)
            break;
        if (other->typeName() == c.typeName())
            ++occurrence;
    }
    return LevelDocument::ComponentEntry(*node, c.typeName(), occurrence, create);
}

std::vector<std::pair<GameObject*, int>> LevelEditor::MapObjects() const {
    std::vector<std::pair<GameObject*, int>> out;
    auto& doc = const_cast<LevelDocument&>(m_doc);
    std::function<void(GameObject*, Json&, int)> walk = [&](GameObject* go, Json& node, int depth) {
        out.emplace_back(go, depth);
        auto children = node.find("children");
        if (children == node.end() || !children->is_array())
            return;
        for (size_t i = 0; i < children->size() && static_cast<int>(i) < go->transform()->childCount(); ++i)
            walk(go->transform()->GetChild(static_cast<int>(i))->gameObject(), (*children)[i], depth + 1);
    };
    if (GameObject* root = m_root.Get())
        walk(root, doc.root(), 0);
    return out;
}

GameObject* LevelEditor::selected() const {
    const EditorSnapshot& c = session().current;
    return c.hasSelection ? ObjectAt(c.selection) : nullptr;
}

void LevelEditor::Select(GameObject* go, int point) {
    EditorSnapshot& c = session().current;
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

void LevelEditor::WriteAllFields(Component& c) {
    const TypeInfo* type = ComponentRegistry::TypeOf(c);
    Json* entry = type ? EntryOf(c, true) : nullptr;
    if (!entry || !type->create)
        return;
    // Fields the file names are rewritten; others only when they left the class's default, so
    // a command adds to the file just what it changed.
    const std::unique_ptr<Component> defaults = type->create();
    for (const TypeInfo* t = type; t; t = t->base)
        for (const FieldInfo& f : t->fields) {
            const Json* old = entry->contains(f.name) ? &(*entry)[f.name] : nullptr;
            std::optional<Json> value = FieldJson::Read(c, f, old);
            if (!value)
                continue;
            if (old || *value != FieldJson::Read(*defaults, f, nullptr))
                (*entry)[f.name] = std::move(*value);
        }
}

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
        Json& transform = (*node)["transform"];
        if (!transform.is_object())
            transform = Json::object();
        const Json* old = transform.contains("position") ? &transform["position"] : nullptr;
        transform["position"] = FieldJson::Vector3Value(go.transform()->localPosition(), old);
    }
    EndEdit();
}

void LevelEditor::RenameObject(GameObject& go, const std::string& name) {
    if (name.empty() || name == go.name())
        return;
    BeginEdit();
    if (Json* node = NodeOf(go))
        (*node)["name"] = name;
    EndEdit();
}

void LevelEditor::AddComponentTo(GameObject& go, const std::string& typeName) {
    if (!ComponentRegistry::Find(typeName)) {
        SetStatus("no component type " + typeName, true);
        return;
    }
    const std::string name = go.name();
    BeginEdit();
    if (Json* node = NodeOf(go)) {
        if (!node->contains("components") || !(*node)["components"].is_array())
            (*node)["components"] = Json::array();
        (*node)["components"].push_back(Json{{"type", typeName}});
    }
    EndEdit();
    SetStatus(typeName + " added to " + name);
}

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
    WriteLine(piece);
    WriteAllFields(config);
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

void LevelEditor::MovePoint(GameObject& piece, int index, const Vector3& linePoint) {
    LineRenderer* line = LineOf(piece);
    if (!line || index < 0 || index >= line->positionCount())
        return;
    BeginEdit();
    line->positions[static_cast<size_t>(index)] = linePoint;
    WriteLine(piece);
    EndEdit();
}

void LevelEditor::InsertPointAfter(GameObject& piece, int index) {
    LineRenderer* line = LineOf(piece);
    if (!line)
        return;
    std::vector<Vector3>& pts = line->positions;
    const int n = static_cast<int>(pts.size());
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

void LevelEditor::RemovePoint(GameObject& piece, int index) {
    LineRenderer* line = LineOf(piece);
    if (!line || index < 0 || index >= line->positionCount())
        return;
    BeginEdit();
    line->positions.erase(line->positions.begin() + index);
    const int left = line->positionCount();
    WriteLine(piece);
    EndEdit();
    session().current.point = std::min(index, left - 1);
    SetStatus("point " + std::to_string(index) + " removed");
}

// --- the view

Vector3 LevelEditor::ScreenToWorld(float x, float y) const {
    Vector3 w = camera()->ScreenToWorldPoint(Vector3(x, y, camera()->transform()->position().x));
    w.x = 0;
    return w;
}

Vector3 LevelEditor::WorldToScreen(const Vector3& world) const {
    return camera()->WorldToScreenPoint(world);
}

void LevelEditor::FitViewport() {
    Camera* cam = camera();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (!cam || w < kSideWidth + kInspectorWidth + 64 || h < kBottomHeight + kMenuHeight + 64)
        return;
    cam->rect = Rect(kSideWidth / w, kBottomHeight / h, (w - kSideWidth - kInspectorWidth) / w,
                     (h - kBottomHeight - kMenuHeight) / h);
}

void LevelEditor::FrameAll() {
    GameObject* root = mapRoot();
    Camera* cam = camera();
    if (!cam)
        return;
    FitViewport();
    float minY = 1e30f, maxY = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    auto grow = [&](const Vector3& p) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    };
    if (root)
        for (auto [go, depth] : MapObjects()) {
            grow(go->transform()->position());
            if (const LineRenderer* line = LineOf(*go))
                for (const Vector3& p : line->positions)
                    grow(line->useWorldSpace ? p : line->transform()->TransformPoint(p));
        }
    if (minY > maxY) {
        minY = -5, maxY = 5, minZ = -10, maxZ = 10;
    }
    const Rect px = cam->pixelRect();
    const float aspect = px.height > 0 ? px.width / px.height : 16.0f / 9;
    const float half = std::max((maxY - minY) * 0.5f, (maxZ - minZ) * 0.5f / aspect) * 1.1f + 1.0f;
    cam->orthographic = true;
    cam->orthographicSize = std::clamp(half, kMinSize, kMaxSize);
    cam->transform()->SetPosition(Vector3(kCameraX, (minY + maxY) * 0.5f, (minZ + maxZ) * 0.5f));
    cam->transform()->SetEulerAngles(Vector3(0, -90, 0));
    EditorSession& s = session();
    s.viewSize = cam->orthographicSize;
    s.viewY = (minY + maxY) * 0.5f;
    s.viewZ = (minZ + maxZ) * 0.5f;
}

void LevelEditor::Pan(float dxPixels, float dyPixels) {
    Camera* cam = camera();
    const float unitsPerPixel = 2 * cam->orthographicSize / std::max(1.0f, cam->pixelRect().height);
    Vector3 p = cam->transform()->position();
    p.z -= dxPixels * unitsPerPixel;
    p.y -= dyPixels * unitsPerPixel;
    cam->transform()->SetPosition(p);
    session().viewY = p.y;
    session().viewZ = p.z;
}

void LevelEditor::Zoom(float notches, float atX, float atY) {
    Camera* cam = camera();
    const Vector3 before = ScreenToWorld(atX, atY);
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

void LevelEditor::ClickAt(float x, float y) {
    const auto objects = MapObjects();
    auto screenDistance = [&](const Vector3& world) {
        const Vector3 s = WorldToScreen(world);
        return std::hypot(s.x - x, s.y - y);
    };
    // Objects without a line (stars, the finish) are few and small: they win within reach.
    auto nearestObject = [&](float reach) {
        GameObject* best = nullptr;
        for (auto [go, depth] : objects)
            if (depth > 0 && !LineOf(*go))
                if (const float d = screenDistance(go->transform()->position()); d <= reach) {
                    reach = d;
                    best = go;
                }
        return best;
    };
    if (GameObject* go = nearestObject(kPickPixels)) {
        Select(go);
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
            int best = -1;
            float bestDistance = kPickPixels;
            for (int i = 0; i < line->positionCount(); ++i) {
                const Vector3 p = line->positions[static_cast<size_t>(i)];
                const float d =
                    screenDistance(line->useWorldSpace ? p : line->transform()->TransformPoint(p));
                if (d <= bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            if (best >= 0) {
                Select(go, best);
                return;
            }
        }
    if (GameObject* go = nearestObject(3 * kPickPixels)) {
        Select(go);
        return;
    }
    // Then the road itself.
    const Vector3 w = ScreenToWorld(x, y);
    const float unitsPerPixel = 2 * camera()->orthographicSize / std::max(1.0f, camera()->pixelRect().height);
    for (auto [go, depth] : objects)
        if (const LineRenderer* line = LineOf(*go)) {
            const DrawCube* cube = go->GetComponent<DrawCube>();
            const float reach = (cube ? cube->cubeY : 0.5f) + kPickPixels * unitsPerPixel;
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

// --- the frame

void LevelEditor::HandleViewInput() {
    const PointerPosition mouse = Input::mousePosition();
    if (const float wheel = Input::mouseScrollDelta(); wheel != 0)
        Zoom(wheel, mouse.x, mouse.y);

    const bool spaceHeld = Input::GetKey(KeyCode::Space);
    if (Input::GetMouseButtonDown(2) || (spaceHeld && Input::GetMouseButtonDown(0))) {
        m_panning = true;
    } else if (m_panning && !Input::GetMouseButton(2) && !(spaceHeld && Input::GetMouseButton(0))) {
        m_panning = false;
    }
    if (m_panning)
        Pan(mouse.x - m_lastX, mouse.y - m_lastY);

    if (!m_panning && Input::GetMouseButtonDown(0)) {
        ClickAt(mouse.x, mouse.y);
        m_draggingPoint = selectedPoint() >= 0;
        m_dragMoved = false;
    }
    if (m_draggingPoint && Input::GetMouseButton(0) && (mouse.x != m_lastX || mouse.y != m_lastY)) {
        // Dragged in the y-z plane: the live line and its mesh follow; the map file takes the
        // point once, when the button is let go, as one undo step.
        GameObject* piece = selected();
        LineRenderer* line = piece ? LineOf(*piece) : nullptr;
        const int index = selectedPoint();
        if (line && index >= 0 && index < line->positionCount()) {
            const Vector3 world = ScreenToWorld(mouse.x, mouse.y);
            Vector3& p = line->positions[static_cast<size_t>(index)];
            const Vector3 local =
                line->useWorldSpace ? world : line->transform()->InverseTransformPoint(world);
            p = Vector3(p.x, local.y, local.z);
            m_dragMoved = true;
            if (auto* cube = piece->GetComponent<DrawCube>())
                cube->Start();
        }
    }
    if (m_draggingPoint && !Input::GetMouseButton(0)) {
        m_draggingPoint = false;
        if (m_dragMoved)
            if (GameObject* piece = selected()) {
                const std::string what =
                    piece->name() + ": point " + std::to_string(selectedPoint()) + " moved";
                BeginEdit();
                WriteLine(*piece);
                EndEdit();
                SetStatus(what);
            }
    }
    m_lastX = mouse.x;
    m_lastY = mouse.y;
}

void LevelEditor::Update() {
    if (m_exitPrompt)
        return;
    if (!camera())
        return;
    FitViewport();
    HandleViewInput();
    if (Input::GetKeyDown(KeyCode::F))
        FrameAll();
    if (CtrlHeld() && Input::GetKeyDown(KeyCode::Z))
        ShiftHeld() ? Redo() : Undo();
    if (CtrlHeld() && Input::GetKeyDown(KeyCode::Y))
        Redo();
    if (CtrlHeld() && Input::GetKeyDown(KeyCode::S))
        Save();
    if (Input::GetKeyDown(KeyCode::Escape))
        Select(nullptr);
    if (GameObject* piece = selected(); piece && LineOf(*piece)) {
        if (Input::GetKeyDown(KeyCode::Insert) || (!CtrlHeld() && Input::GetKeyDown(KeyCode::N)))
            InsertPointAfter(*piece,
                             selectedPoint() >= 0 ? selectedPoint() : LineOf(*piece)->positionCount() - 1);
        else if ((Input::GetKeyDown(KeyCode::Delete) || Input::GetKeyDown(KeyCode::Backspace)) &&
                 selectedPoint() >= 0)
            RemovePoint(*piece, selectedPoint());
    }
    if (Input::GetKeyDown(KeyCode::F5))
        PlayTest();
}

void LevelEditor::DrawSelection() const {
    GameObject* go = selected();
    if (!go)
        return;
    // The outline: a box around the object (a piece: around its road).
    Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    const LineRenderer* line = LineOf(*go);
    const DrawCube* cube = go->GetComponent<DrawCube>();
    const float pad = cube ? cube->cubeY : 0.6f;
    if (line && line->positionCount() > 0) {
        for (int i = 0; i < line->positionCount(); ++i) {
            const Vector3 p = line->positions[static_cast<size_t>(i)];
            const Vector3 w = line->useWorldSpace ? p : line->transform()->TransformPoint(p);
            lo = Vector3::Min(lo, w);
            hi = Vector3::Max(hi, w);
        }
    } else {
        lo = hi = go->transform()->position();
    }
    lo -= Vector3(pad, pad, pad);
    hi += Vector3(pad, pad, pad);
    Gizmos::color = Color(1, 0.85f, 0.1f, 1);
    Gizmos::DrawWireCube((lo + hi) * 0.5f, hi - lo);
    if (!line)
        return;
    // Point handles: every point of the selected piece, the selected one larger.
    const float unitsPerPixel = 2 * camera()->orthographicSize / std::max(1.0f, camera()->pixelRect().height);
    // Zoomed far out the handles would pave the road: then only the selected one shows.
    const int n = line->positionCount();
    const float spanPixels =
        n > 1 ? Vector3::Distance(line->positions.front(), line->positions.back()) / unitsPerPixel : 0;
    const bool dense = n > 1 && spanPixels / static_cast<float>(n - 1) < 10.0f;
    for (int i = 0; i < n; ++i) {
        const Vector3 p = line->positions[static_cast<size_t>(i)];
        const Vector3 w = line->useWorldSpace ? p : line->transform()->TransformPoint(p);
        const bool chosen = i == selectedPoint();
        if (dense && !chosen)
            continue;
        Gizmos::color = chosen ? Color(1, 0.5f, 0, 1) : Color(1, 1, 1, 1);
        Gizmos::DrawSphere(w, (chosen ? 6.0f : 3.5f) * unitsPerPixel);
    }
}

void LevelEditor::LateUpdate() {
    // The editor draws the scene's debug shapes every frame: the components' own, then its
    // selection and handles.
    Gizmos::Collect(selected());
    if (camera())
        DrawSelection();
}

void LevelEditor::OnGUI() {
    EditorGui::Draw(*this);
}

// --- play-test and quitting

void LevelEditor::PlayTest() {
    EditorSession& s = session();
    auto tpl = Template::Parse(s.current.text, s.path.empty() ? "new level" : s.path);
    if (!tpl) {
        SetStatus("the map cannot be built, so it cannot be raced", true);
        return;
    }
    s.restoring = true;
    Resources::Override(typeid(Template), EditorPlaytest::MapResourcePath(s.playChapter, s.playLevel), tpl);
    GameData& data = GameData::Instance();
    data.battleBigLv = s.playChapter;
    data.battleSmallLv = s.playLevel;
    GameObject* back = GameObject::Create("EditorPlaytest");
    back->AddComponent<EditorPlaytest>();
    DontDestroyOnLoad(back);
    Debug::Log("editor: play-testing " + (s.path.empty() ? std::string("the new level") : s.path) +
               " as level " + std::to_string(s.playChapter) + "-" + std::to_string(s.playLevel) +
               "; F5 comes back");
    SceneManager::LoadScene(OrnGameConfig::RaceSceneOfChapter(s.playChapter));
}

void LevelEditor::AskToQuit() {
    if (!dirty()) {
        if (Engine* e = Engine::Current())
            e->RequestQuit();
        return;
    }
    m_exitPrompt = true;
}

void LevelEditor::AnswerExitPrompt(int choice) {
    m_exitPrompt = false;
    if (choice == 2)
        return;
    if (choice == 0 && !Save())
        return; // the status says why; stay
    if (Engine* e = Engine::Current())
        e->RequestQuit();
}
