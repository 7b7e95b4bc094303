/*
 * Draws the whole of the level editor's interface with ImGui, once a frame through Draw: menu bar,
 * hierarchy, inspector, map checks, point labels and popups. Widgets write straight into the live
 * components while a value is being changed, and the finished change is handed to LevelEditor as
 * an edit. Such edits are queued by Later and run as the last step of Draw, because they may
 * rebuild the objects the panels hold pointers to. The queue, the file dialog and the calibration
 * budget are static, so they outlast a frame. AddCjkFont is separate and has to run before the
 * font atlas is built.
 */
#include "tools/editor/EditorGui.h"

#include "foundation/OwnLevels.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/LineRenderer.h"
#include "race/MapInfo.h"
#include "tools/MapLineConfig.h"
#include "tools/editor/EditorSession.h"
#include "tools/editor/LevelEditor.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr float kSideWidth = LevelEditor::kSideWidth;
constexpr float kInspectorWidth = LevelEditor::kInspectorWidth;
constexpr float kBottomHeight = LevelEditor::kBottomHeight;
const ImVec4 kRed(1.0f, 0.45f, 0.4f, 1.0f);
const ImVec4 kOrange(1.0f, 0.75f, 0.35f, 1.0f);

// An edit rebuilds the map and with it every object the panels are walking: the panels only
// note what was asked, and it runs once they are done (one edit a frame).
std::function<void()> s_pending;
// The first request of a frame wins and later ones are dropped, not kept for the next frame. The
// lambdas may hold references to objects and components because they run in the same frame, before
// anything has been rebuilt; locals of a panel must be captured by value.
void Later(std::function<void()> edit) {
    if (!s_pending)
        s_pending = std::move(edit);
}
const ImVec4 kGreen(0.5f, 0.9f, 0.5f, 1.0f);

// A value edited in place is handed to the editor once the edit is over (a drag let go, a
// field left, a box ticked), so one edit is one undo step.
bool Finished(bool changed) {
    // A held drag reports a change on many frames; the item is active then, so these do not count,
    // and letting go fires the first test. The second test takes a change reported by an item that
    // is not active, which is complete at once.
    return ImGui::IsItemDeactivatedAfterEdit() || (changed && !ImGui::IsItemActive());
}

// Lists are shown but not edited. The cast of the address relies on the field's kind naming its
// real type; a kind without a case here gets a line with its name only.
void ListField(const FieldInfo& f, Component& c) {
    void* p = f.address(c);
    auto show = [&](size_t count, auto&& line) {
        // The field name is the node's id and the count only part of its text, so an open list
        // stays open when its length changes.
        if (!ImGui::TreeNode(f.name.c_str(), "%s (%zu)", f.name.c_str(), count))
            return;
        // The clipper asks only for the rows in view, so a list of thousands costs no more than a
        // screenful each frame.
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(count));
        while (clipper.Step())
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
                line(static_cast<size_t>(i));
        ImGui::TreePop();
    };
    switch (f.kind) {
    case FieldKind::IntList: {
        auto& v = *static_cast<std::vector<int>*>(p);
        show(v.size(), [&](size_t i) { ImGui::Text("%zu: %d", i, v[i]); });
        break;
    }
    case FieldKind::FloatList: {
        auto& v = *static_cast<std::vector<float>*>(p);
        show(v.size(), [&](size_t i) { ImGui::Text("%zu: %g", i, static_cast<double>(v[i])); });
        break;
    }
    case FieldKind::Vector2List: {
        auto& v = *static_cast<std::vector<Vector2>*>(p);
        show(v.size(), [&](size_t i) {
            ImGui::Text("%zu: (%g, %g)", i, static_cast<double>(v[i].x), static_cast<double>(v[i].y));
        });
        break;
    }
    case FieldKind::Vector3List: {
        auto& v = *static_cast<std::vector<Vector3>*>(p);
        show(v.size(), [&](size_t i) {
            ImGui::Text("%zu: (%g, %g, %g)", i, static_cast<double>(v[i].x), static_cast<double>(v[i].y),
                        static_cast<double>(v[i].z));
        });
        break;
    }
    default:
        ImGui::TextDisabled("%s: %s", f.name.c_str(), FieldKindName(f.kind));
        break;
    }
}

// Picks a widget by the field's kind and lets it edit the component's memory in place. By the time
// CommitField runs, the component already holds the new value. The queued edit keeps a reference
// to f, so f must be part of lasting type information and not a temporary.
void FieldWidget(LevelEditor& e, Component& c, const FieldInfo& f) {
    if (!f.address) {
        ImGui::TextDisabled("%s: %s", f.name.c_str(), FieldKindName(f.kind));
        return;
    }
    void* p = f.address(c);
    const char* label = f.name.c_str();
    bool done = false;
    switch (f.kind) {
    case FieldKind::Bool:
        done = ImGui::Checkbox(label, static_cast<bool*>(p));
        break;
    case FieldKind::Int:
        // The int widgets write sizeof(int) bytes, so a field of another size must not reach them:
        // they would overwrite its neighbours.
        if (f.intSize != sizeof(int)) {
            ImGui::TextDisabled("%s: enum", label);
            return;
        }
        if (f.name == "circlePoint")
            done =
                Finished(ImGui::SliderInt(label, static_cast<int*>(p), 1, MapLineConfig::kMaxCirclePoints));
        else
            done = Finished(ImGui::InputInt(label, static_cast<int*>(p)));
        break;
    case FieldKind::Float:
        done = Finished(ImGui::DragFloat(label, static_cast<float*>(p), 0.05f));
        break;
    case FieldKind::Vector2:
        // ImGui takes the address of the first member as an array, here and in the cases below, so
        // the members must lie one after another in the order shown.
        done = Finished(ImGui::DragFloat2(label, &static_cast<Vector2*>(p)->x, 0.05f));
        break;
    case FieldKind::Vector3:
        done = Finished(ImGui::DragFloat3(label, &static_cast<Vector3*>(p)->x, 0.05f));
        break;
    case FieldKind::Vector4:
        done = Finished(ImGui::DragFloat4(label, &static_cast<Vector4*>(p)->x, 0.05f));
        break;
    case FieldKind::Color:
        done = Finished(ImGui::ColorEdit4(label, &static_cast<Color*>(p)->r));
        break;
    case FieldKind::String: {
        auto& s = *static_cast<std::string*>(p);
        char buf[256];
        // The text is edited in a copy refreshed each frame and written back only when InputText
        // reports a change, so merely showing a string leaves it alone. The commit waits until the
        // field is left, so typing a word is one undo step.
        std::snprintf(buf, sizeof buf, "%s", s.c_str());
        if (ImGui::InputText(label, buf, sizeof buf))
            s = buf;
        done = ImGui::IsItemDeactivatedAfterEdit();
        break;
    }
    default:
        ListField(f, c);
        return;
    }
    if (done)
        Later([&e, &c, &f] { e.CommitField(c, f); });
}

// Draws one field by its registered name. An unregistered type or an unknown name draws nothing
// and gives no error, so the names passed in must match the registration letter for letter, odd
// spellings included.
void Field(LevelEditor& e, Component& c, const char* name) {
    if (const TypeInfo* t = ComponentRegistry::TypeOf(c))
        if (const FieldInfo* f = t->FindField(name))
            FieldWidget(e, c, *f);
}

void Heading(const char* text, const char* gloss) {
    ImGui::Spacing();
    ImGui::TextColored(ImVec4(0.95f, 0.8f, 0.4f, 1), "%s", text);
    ImGui::SameLine();
    ImGui::TextDisabled("(%s)", gloss);
    ImGui::Separator();
}

// A button inside BeginDisabled never reports a press, so the result is true only when armed.
bool CommandButton(const char* label, bool armed) {
    ImGui::BeginDisabled(!armed);
    const bool pressed = ImGui::Button(label);
    ImGui::EndDisabled();
    return pressed;
}

// Takes the place of the plain field list for MapLineConfig: each command's fields stand under its
// heading, with its button greyed until the command's own checkbox is ticked. The checkbox and the
// numbers are ordinary fields, so changing them is an edit of its own, separate from applying the
// command.
void LineConfigSections(LevelEditor& e, MapLineConfig& c) {
    Field(e, c, "isShowlineIndex");
    ImGui::SameLine();
    // Reset has no checkbox to arm it and goes to RequestLineCommand, while the armed commands
    // call RunLineCommand.
    if (ImGui::Button("Reset line"))
        Later([&e, &c] { e.RequestLineCommand(c, LineCommand::Reset); });

    Heading(MapLineConfig::kScaleHeading, "scale every point");
    Field(e, c, "isEnableScale");
    Field(e, c, "positionScale");
    Field(e, c, "scaleObjPos");
    if (CommandButton("Apply scale", c.isEnableScale))
        Later([&e, &c] { e.RunLineCommand(c, LineCommand::Scale); });

    Heading(MapLineConfig::kMoveHeading, "move every point");
    Field(e, c, "isEnableMove");
    Field(e, c, "positionMove");
    if (CommandButton("Apply move", c.isEnableMove))
        Later([&e, &c] { e.RunLineCommand(c, LineCommand::Move); });

    Heading(MapLineConfig::kCopyHeading, "copy points");
    Field(e, c, "isEnableCopy");
    Field(e, c, "copyFrom");
    Field(e, c, "copyTo");
    Field(e, c, "copyAt");
    // Worked out anew each frame, so the message follows the numbers as they are changed; an empty
    // string means there is nothing to report.
    const std::string copyError = c.CopyRangeError();
    if (c.isEnableCopy && !copyError.empty())
        ImGui::TextColored(kRed, "%s", copyError.c_str());
    if (CommandButton("Apply copy", c.isEnableCopy))
        Later([&e, &c] { e.RunLineCommand(c, LineCommand::Copy); });

    ImGui::NewLine();
    Heading(MapLineConfig::kCircleHeading, "bend a segment into an arc");
    Field(e, c, "editorCircle");
    Field(e, c, "center_clockwise");
    Field(e, c, "points_clockwise");
    Field(e, c, "circleFrom");
    Field(e, c, "circleRaidus");
    Field(e, c, "centerOffSet");
    Field(e, c, "circlePoint");
    if (c.editorCircle)
        ImGui::TextDisabled("%zu arc points previewed", c.circlePoints.size());
    if (CommandButton("Apply arc", c.editorCircle))
        Later([&e, &c] { e.RunLineCommand(c, LineCommand::Circle); });
}

void StartInspector(LevelEditor& e) {
    MapInfo* info = e.mapInfo();
    if (!info)
        return;
    ImGui::TextColored(ImVec4(0.4f, 0.9f, 0.95f, 1), "The start");
    ImGui::TextDisabled("Where the car stands before the race: MapInfo.startPosition of the map's root.");
    // Only this one field is shown here. The rest of MapInfo appears when the object that carries
    // it is selected.
    if (const TypeInfo* t = ComponentRegistry::TypeOf(*info))
        if (const FieldInfo* f = t->FindField("startPosition"))
            FieldWidget(e, *info, *f);
    ImGui::TextDisabled("Drag it in the scene view; G snaps to the grid, Shift keeps one axis.");
}

// Shows one object from top to bottom: name, position, the selected point of its line, its
// components and the buttons to add one. Changes of position and points are visible while dragging
// and are committed on release.
void Inspector(LevelEditor& e, GameObject& go) {
    char name[128];
    std::snprintf(name, sizeof name, "%s", go.name().c_str());
    ImGui::InputText("name", name, sizeof name);
    // The buffer is gone when the queued edit runs, so the text goes along as a string of its own.
    if (ImGui::IsItemDeactivatedAfterEdit())
        Later([&e, &go, text = std::string(name)] { e.RenameObject(go, text); });
    Vector3 pos = go.transform()->localPosition();
    // Set on the transform while dragging, so the piece moves in the scene at once. The release
    // below queues CommitPosition, which takes no value and therefore needs the transform to be up
    // to date.
    if (ImGui::DragFloat3("position", &pos.x, 0.05f))
        go.transform()->SetLocalPosition(pos);
    if (ImGui::IsItemDeactivatedAfterEdit())
        Later([&e, &go] { e.CommitPosition(go); });

    if (LineRenderer* line = LevelEditor::LineOf(go)) {
        const int point = e.selectedPoint();
        ImGui::Text("line: %d points", line->positionCount());
        // A negative index means no point is selected. The upper bound guards the read below
        // against an index past the end of this line.
        if (point >= 0 && point < line->positionCount()) {
            Vector3 p = line->positions[static_cast<size_t>(point)];
            // Points are edited in y and z only; x is put back as it was.
            float yz[2] = {p.y, p.z};
            char label[32];
            // The number is part of the label and so of the widget's id: each point has its own
            // drag, and one cannot carry over to another point.
            std::snprintf(label, sizeof label, "point %d (y, z)", point);
            if (ImGui::DragFloat2(label, yz, 0.05f))
                line->positions[static_cast<size_t>(point)] = Vector3(p.x, yz[0], yz[1]);
            // The point is read from the line again after the write above, so the value committed
            // is the one last dragged.
            if (ImGui::IsItemDeactivatedAfterEdit())
                Later([&e, &go, point, p = line->positions[static_cast<size_t>(point)]] {
                    e.MovePoint(go, point, p);
                });
        }
        // With no point selected, the new one goes after the last: on a line of 5 points, at is 4.
        if (ImGui::Button("Add point (N)"))
            Later([&e, &go, at = point >= 0 ? point : line->positionCount() - 1] {
                e.InsertPointAfter(go, at);
            });
        ImGui::SameLine();
        ImGui::BeginDisabled(point < 0);
        if (ImGui::Button("Remove point (Del)"))
            Later([&e, &go, point] { e.RemovePoint(go, point); });
        ImGui::EndDisabled();
    }

    int index = 0;
    for (const auto& owned : go.components()) {
        Component* c = owned.get();
        const TypeInfo* type = ComponentRegistry::TypeOf(*c);
        // The transform is left out because its position has a widget above. A component being
        // destroyed may still be in the list, and an edit must not be queued for it.
        if (!type || c->typeName() == "Transform" || c->isDestroying())
            continue;
        // Two components may have fields of the same name; the pushed number keeps their widget
        // ids apart.
        ImGui::PushID(index++);
        // The engine's parts of a piece start folded, so the game's own components show first.
        static const std::string_view kFolded[] = {"LineRenderer", "MeshFilter",  "MeshRenderer",
                                                   "MeshCollider", "BoxCollider", "SphereCollider"};
        const bool folded =
            std::find(std::begin(kFolded), std::end(kFolded), c->typeName()) != std::end(kFolded);
        // The flag sets only how a header starts. Once the user has folded or opened it, ImGui
        // remembers that.
        if (ImGui::CollapsingHeader(c->typeName().c_str(), folded ? 0 : ImGuiTreeNodeFlags_DefaultOpen)) {
            if (auto* config = dynamic_cast<MapLineConfig*>(c)) {
                LineConfigSections(e, *config);
            } else {
                // Goes from the component's own type up through its bases, so its own fields come
                // first and inherited ones after them.
                for (const TypeInfo* t = type; t; t = t->base)
                    for (const FieldInfo& f : t->fields)
                        FieldWidget(e, *c, f);
            }
        }
        ImGui::PopID();
    }
    ImGui::Separator();
    static const char* const kAddable[] = {"MapLineConfig", "TestMeshViewer"};
    for (const char* type : kAddable)
        if (!go.GetComponent(type)) {
            char label[64];
            std::snprintf(label, sizeof label, "Add %s", type);
            if (ImGui::Button(label))
                Later([&e, &go, type] { e.AddComponentTo(go, type); });
            ImGui::SameLine();
        }
    // Each button above ends with SameLine; this closes the row.
    ImGui::NewLine();
}

// Writes point numbers over the scene for pieces that have isShowlineIndex set. The background
// list is drawn behind every window, so the panels cover labels rather than the other way round.
void PointLabels(LevelEditor& e) {
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    const float height = static_cast<float>(Screen::height());
    const Rect view = e.camera() ? e.camera()->pixelRect() : Rect();
    for (auto [go, depth] : e.MapObjects()) {
        const auto* config = go->GetComponent<MapLineConfig>();
        const LineRenderer* line = LevelEditor::LineOf(*go);
        if (!config || !config->isShowlineIndex || !line)
            continue;
        // Zoomed out, every step-th point: labels never run together.
        const int step = e.LabelStep(*line);
        const bool chosenPiece = e.selected() == go;
        for (int i = 0; i < line->positionCount(); ++i) {
            const bool chosen = chosenPiece && i == e.selectedPoint();
            // With 13 points and a step of 5, the labels are 0, 5, 10 and the last, 12. The
            // selected point keeps its label whatever the step.
            if (i % step != 0 && i != line->positionCount() - 1 && !chosen)
                continue;
            const Vector3 p = line->positions[static_cast<size_t>(i)];
            // Points in world space are used as they are; others go through the line's transform
            // first.
            const Vector3 s = e.WorldToScreen(line->useWorldSpace ? p : line->transform()->TransformPoint(p));
            // The right and upper margins leave room for the text, so a label does not spill out
            // of the scene view.
            if (s.x < view.x || s.x > view.x + view.width - 20 || s.y < view.y ||
                s.y > view.y + view.height - 16)
                continue;
            char text[16];
            std::snprintf(text, sizeof text, "%d", i);
            // Screen positions count y from the bottom and ImGui from the top. At a height of 720,
            // a point at y 100 lies at 620, and the text starts 16 above it, at 604.
            draw->AddText(ImVec2(s.x + 4, height - s.y - 16),
                          chosen ? IM_COL32(255, 160, 40, 255) : IM_COL32(255, 255, 255, 255), text);
        }
    }
}

// The editor holds the wish to quit and the popup only mirrors it: the popup is opened when the
// wish is there and no popup is, not on each frame. The answers are 0 to save and quit, 1 to quit
// without saving and 2 to stay.
void ExitPrompt(LevelEditor& e) {
    if (e.exitPromptOpen() && !ImGui::IsPopupOpen("Unsaved changes"))
        ImGui::OpenPopup("Unsaved changes");
    if (!ImGui::BeginPopupModal("Unsaved changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    ImGui::Text("%s has changes that are not saved.",
                e.untitled() ? "The new level" : EditorSession::DisplayPath(e.path()).c_str());
    if (ImGui::Button("Save and quit")) {
        e.AnswerExitPrompt(0);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Quit without saving")) {
        e.AnswerExitPrompt(1);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
        e.AnswerExitPrompt(2);
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// Opens by the editor's question text in the same way. If Later drops an answer because another
// edit came first in the frame, the question is still standing and the popup opens again on the
// next frame.
void QuestionPopup(LevelEditor& e) {
    if (!e.question().empty() && !ImGui::IsPopupOpen("Are you sure?"))
        ImGui::OpenPopup("Are you sure?");
    if (!ImGui::BeginPopupModal("Are you sure?", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 32);
    ImGui::TextUnformatted(e.question().c_str());
    ImGui::PopTextWrapPos();
    const bool yes = ImGui::Button("Yes");
    ImGui::SameLine();
    const bool no = ImGui::Button("No") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    // A question that has gone empty while the popup is open closes it without sending an answer.
    if (yes || no || e.question().empty()) {
        ImGui::CloseCurrentPopup();
        if (yes || no)
            Later([&e, yes] { e.Answer(yes); });
    }
    ImGui::EndPopup();
}

// A file browser of our own: the folders and map files of one folder, the data folder's Levels/
// and the chapter maps a click away. Open reads the file picked; Save as writes the name given.
struct FileDialog {
    struct Entry {
        std::string name;
        bool folder = false;
    };
    bool saving = false;
    std::string folder;
    char name[256] = {};
    std::vector<Entry> entries;
    std::string error;

    // Reads the folder once and keeps the result, so files that appear later show up only after
    // another call. A folder that cannot be listed leaves no entries and a message for the popup.
    void Show(const std::string& dir) {
        namespace fs = std::filesystem;
        folder = dir;
        entries.clear();
        error.clear();
        std::error_code ec;
        fs::directory_iterator it(folder, ec), end;
        if (ec)
            error = "cannot list " + folder + ": " + ec.message();
        constexpr size_t kMaxEntries = 2000; // a huge folder is shown in part
        // The limit counts entries kept, in the order the system returns them, before sorting. An
        // error in the middle of a folder ends the loop and keeps what was found so far.
        for (; !ec && it != end && entries.size() < kMaxEntries; it.increment(ec)) {
            const std::string file = it->path().filename().string();
            if (file.empty() || file[0] == '.')
                continue;
            // A separate error code: one entry whose type cannot be read, such as a broken link,
            // must not end the whole listing through ec.
            std::error_code typeError;
            if (it->is_directory(typeError))
                entries.push_back({file, true});
            else if (it->path().extension() == ".json")
                entries.push_back({file, false});
        }
        // Folders first, then by name in byte order, so capitals come before small letters: "Zed"
        // before "abc".
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.folder != b.folder ? a.folder : a.name < b.name;
        });
    }
};
FileDialog s_files;

// Prepares the shared dialog and opens its popup. The mode must be set first, because
// FileDialogPopup derives the title, and with it the popup's id, from s_files.saving.
void OpenFileDialog(LevelEditor& e, bool saving) {
    namespace fs = std::filesystem;
    s_files.saving = saving;
    // Where the map is (a new level: the proposed Levels/), else the data folder's Levels/.
    std::string dir = e.path().empty() ? OwnLevels::Folder() : fs::path(e.path()).parent_path().string();
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        dir = OwnLevels::Folder();
    // Created before the listing below, so a first save does not meet a missing folder.
    if (saving)
        fs::create_directories(dir, ec);
    // A name is proposed only for saving; opening starts empty and waits for a pick. The temporary
    // string lives to the end of this statement, long enough for the copy.
    std::snprintf(s_files.name, sizeof s_files.name, "%s",
                  saving && !e.path().empty() ? fs::path(e.path()).filename().string().c_str() : "");
    s_files.Show(dir);
    ImGui::OpenPopup(saving ? "Save the map as" : "Open a map");
}

// Draws the dialog while it is open and turns an accepted name into one queued Open or SaveAs. Its
// title has to equal the one given to OpenPopup.
void FileDialogPopup(LevelEditor& e) {
    namespace fs = std::filesystem;
    const char* title = s_files.saving ? "Save the map as" : "Open a map";
    ImGui::SetNextWindowSize(ImVec2(560, 0), ImGuiCond_Appearing);
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_NoSavedSettings))
        return;
    ImGui::TextWrapped("%s", EditorSession::DisplayPath(s_files.folder).c_str());
    // At the root, the parent path is the root again, so the button simply lists it once more.
    if (ImGui::Button("Up"))
        s_files.Show(fs::path(s_files.folder).parent_path().string());
    ImGui::SameLine();
    if (ImGui::Button("My levels")) {
        std::error_code ec;
        fs::create_directories(OwnLevels::Folder(), ec);
        s_files.Show(OwnLevels::Folder());
    }
    ImGui::SameLine();
    if (ImGui::Button("Chapter maps"))
        s_files.Show(Resources::root() + "/MapObject/Map");
    if (!s_files.error.empty())
        ImGui::TextColored(kRed, "%s", s_files.error.c_str());
    bool accept = false;
    // A folder clicked is only noted here: Show clears the entries, which would pull the list from
    // under the loop. It is entered after the loop.
    std::string enter;
    if (ImGui::BeginChild("files", ImVec2(0, 260), true)) {
        for (const FileDialog::Entry& entry : s_files.entries) {
            const std::string label = entry.folder ? "[" + entry.name + "]" : entry.name;
            if (ImGui::Selectable(label.c_str(), !entry.folder && entry.name == s_files.name,
                                  ImGuiSelectableFlags_AllowDoubleClick)) {
                if (entry.folder) {
                    enter = entry.name;
                } else {
                    std::snprintf(s_files.name, sizeof s_files.name, "%s", entry.name.c_str());
                    // The first click of a double click picks the file, and the second accepts it
                    // as the button would.
                    accept = ImGui::IsMouseDoubleClicked(0);
                }
            }
        }
    }
    // EndChild is due whatever BeginChild returned, unlike EndPopup, which belongs only to a popup
    // that is open.
    ImGui::EndChild();
    if (!enter.empty())
        s_files.Show((fs::path(s_files.folder) / enter).string());
    if (s_files.saving)
        ImGui::InputText("file name", s_files.name, sizeof s_files.name);
    else
        ImGui::Text("file: %s", s_files.name[0] ? s_files.name : "(pick one)");
    // The button stands first in the condition: with accept in front, a double click would skip
    // the call and the button would be missing for that frame.
    accept = ImGui::Button(s_files.saving ? "Save" : "Open") || accept;
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    // Without a name, accepting does nothing and the dialog stays open.
    if (accept && s_files.name[0]) {
        std::string file = s_files.name;
        // "track" becomes "track.json" and "track.v2" becomes "track.v2.json"; a name that already
        // ends in .json stays. Otherwise the listing, which shows only .json files, would not find
        // it again.
        if (s_files.saving && fs::path(file).extension() != ".json")
            file += ".json";
        const std::string path = (fs::path(s_files.folder) / file).string();
        ImGui::CloseCurrentPopup();
        if (s_files.saving)
            Later([&e, path] { e.SaveAs(path); });
        else
            Later([&e, path] { e.Open(path); });
    } else if (cancel) {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// open is true only in the frame the menu item was chosen; after that ImGui keeps the popup open
// by itself. The view switches between progress and settings by whether a run is going.
void CalibratePopup(LevelEditor& e, bool open) {
    // Static, so the chosen budget is still there when the popup is opened again, and the lambda
    // below can read it without a capture.
    static int budget = 60;
    if (open)
        ImGui::OpenPopup("Calibrate");
    if (!ImGui::BeginPopupModal("Calibrate", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    const EditorCalibration& c = e.calibration();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30);
    ImGui::TextUnformatted(
        "The autopilot searches the map as it is now for a fast run with all three stars, in "
        "a process of its own. Its best time sets the medals (gold 1.2x, silver 1.5x, bronze "
        "1.9x) and its run becomes the level's default ghost, beside the map file.");
    ImGui::PopTextWrapPos();
    if (c.running()) {
        char overlay[64];
        std::snprintf(overlay, sizeof overlay, "%.0f of %d s", static_cast<double>(c.elapsedSeconds()),
                      c.budgetSeconds());
        ImGui::ProgressBar(c.progress(), ImVec2(360, 0), overlay);
        if (ImGui::Button("Cancel"))
            Later([&e] { e.CancelCalibration(); });
        ImGui::SameLine();
        // Closes the popup only: the run goes on and its progress remains in the menu bar.
        if (ImGui::Button("Hide"))
            ImGui::CloseCurrentPopup();
    } else {
        ImGui::SliderInt("budget (s)", &budget, 5, 600);
        // Before the first run there is no outcome to show. Green is for success; a failed or
        // canceled run is orange.
        if (c.state() != EditorCalibration::State::Idle)
            ImGui::TextColored(c.state() == EditorCalibration::State::Succeeded ? kGreen : kOrange, "%s",
                               e.status().c_str());
        if (ImGui::Button("Start"))
            Later([&e] { e.Calibrate(budget); });
        ImGui::SameLine();
        if (ImGui::Button("Close") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
            ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}
} // namespace

// AddCjkFont takes its extra glyphs from this list. A new Chinese text must be added here, or
// characters outside the common range will have no glyph.
const std::vector<const char*>& EditorGui::ChineseTexts() {
    // Everything the editor draws in Chinese: the line tool's headings and its words in the status.
    static const std::vector<const char*> texts = {MapLineConfig::kScaleHeading,
                                                   MapLineConfig::kMoveHeading,
                                                   MapLineConfig::kCopyHeading,
                                                   MapLineConfig::kCircleHeading,
                                                   "应用成功::",
                                                   "非目标对象~~"};
    return texts;
}

bool EditorGui::AddCjkFont() {
    // The font atlas belongs to the ImGui context, so without a context there is nothing to add
    // to.
    if (!ImGui::GetCurrentContext())
        return false;
    // Fonts already there (a second editor in this GUI's life) or an atlas already built: too late.
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (atlas->Fonts.Size > 0 || atlas->IsBuilt())
        return false;
    const std::string path = Font::FindSystemFont("DroidSansFallbackFull.ttf");
    // Returns with the atlas untouched, so ImGui can still fall back on its own default font.
    if (path.empty()) {
        Debug::Log("editor: no CJK font (install fonts-droid-fallback); Chinese text shows as ?");
        return false;
    }
    // Must come first: merge mode adds glyphs to the font before it, so Latin letters keep the
    // default font and the Chinese ones join it.
    atlas->AddFontDefault();
    // The common simplified characters lack some of ours (弧 of the arc heading): every character
    // the editor draws is added by name. The ranges must outlive the atlas's build.
    static ImVector<ImWchar> ranges;
    // BuildRanges appends to the vector, so ranges left from an earlier call have to go.
    ranges.clear();
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas->GetGlyphRangesChineseSimplifiedCommon());
    for (const char* text : ChineseTexts())
        builder.AddText(text);
    builder.BuildRanges(&ranges);
    ImFontConfig merge;
    merge.MergeMode = true;
    merge.PixelSnapH = true;
    // 13 pixels is the size of ImGui's default font, so both scripts match in height.
    return atlas->AddFontFromFileTTF(path.c_str(), 13.0f, &merge, ranges.Data) != nullptr;
}

// Draws one frame in a fixed order: menu bar, panels, labels, popups, then the queued edit. Menus
// are asked before the panels, so a menu command wins over a panel edit in the same frame.
void EditorGui::Draw(LevelEditor& e) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Menu items only set these flags. A popup's id depends on the window it is opened from, so
    // opening it inside the menu would not match the BeginPopupModal called further down, outside
    // any menu.
    bool openFile = false, saveAs = e.TakeSaveAsRequest(), calibrate = false;
    if (ImGui::BeginMainMenuBar()) {
        if (ImGui::BeginMenu("File")) {
            // The key names in the menu items are only text: ImGui does not act on them, so a key
            // changed elsewhere has to be changed here too.
            if (ImGui::MenuItem("New level"))
                Later([&e] { e.NewLevel(); });
            if (ImGui::MenuItem("Open...", "Ctrl+O"))
                openFile = true;
            if (ImGui::MenuItem("Save", "Ctrl+S"))
                Later([&e] { e.Save(); });
            if (ImGui::MenuItem("Save as..."))
                saveAs = true;
            ImGui::Separator();
            if (ImGui::MenuItem("Calibrate medal times..."))
                calibrate = true;
            if (ImGui::MenuItem("Play-test", "F5"))
                Later([&e] { e.PlayTest(); });
            ImGui::Separator();
            if (ImGui::MenuItem("Quit"))
                e.AskToQuit();
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Edit")) {
            if (ImGui::MenuItem("Undo", "Ctrl+Z", false, e.canUndo()))
                Later([&e] { e.Undo(); });
            if (ImGui::MenuItem("Redo", "Ctrl+Y", false, e.canRedo()))
                Later([&e] { e.Redo(); });
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("View")) {
            // The View commands act at once instead of going through Later, as does the grid
            // setting.
            if (ImGui::MenuItem("Frame selection", "F"))
                e.FrameSelection();
            if (ImGui::MenuItem("Frame all", "Home"))
                e.FrameAll();
            ImGui::Separator();
            // MenuItem flips this copy when clicked; the setter passes it on to the editor.
            bool snap = e.snapping();
            if (ImGui::MenuItem("Snap to the grid", "G", &snap))
                e.SetSnapping(snap);
            float grid = e.gridSize();
            ImGui::SetNextItemWidth(80);
            if (ImGui::InputFloat("grid (m)", &grid, 0, 0, "%.2f"))
                e.SetGridSize(grid);
            ImGui::EndMenu();
        }
        const std::string file = e.path().empty() ? std::string("new level")
                                                  : std::filesystem::path(e.path()).filename().string() +
                                                        (e.untitled() ? " (new)" : "");
        ImGui::TextDisabled("|");
        ImGui::Text("%s%s", file.c_str(), e.dirty() ? " *" : "");
        if (e.snapping())
            ImGui::TextColored(kGreen, "grid %.2f m", static_cast<double>(e.gridSize()));
        if (e.calibration().running())
            ImGui::ProgressBar(e.calibration().progress(), ImVec2(120, 0), "calibrating");
        ImGui::TextDisabled("  middle drag / Space+drag: pan   wheel: zoom   F: frame   N / Del: point   "
                            "Shift: one axis");
        ImGui::EndMainMenuBar();
    }
    // The request is taken first, so it is always used up. With openFile in front, a click in the
    // menu would skip the call and the request would open the dialog again a frame later.
    openFile = e.TakeOpenRequest() || openFile;
    // The main menu bar is one frame height tall, so the panels start right below it.
    const float top = ImGui::GetFrameHeight();
    // Side panels fill what the menu bar and the bottom panel leave, but never less than 100, so a
    // very low window still gives them a valid size.
    const float middle = std::max(100.0f, display.y - top - kBottomHeight);
    constexpr ImGuiWindowFlags kPanel = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(kSideWidth, middle));
    ImGui::SetNextWindowBgAlpha(0.85f);
    // End is called below whether or not Begin returned true, as ImGui requires for windows.
    if (ImGui::Begin("Hierarchy", nullptr, kPanel)) {
        GameObject* selected = e.selected();
        int id = 0;
        for (auto [go, depth] : e.MapObjects()) {
            // Objects may share a name, so the row number keeps their ids apart.
            ImGui::PushID(id++);
            // ImGui takes an indent of 0 as its default width, so the 1 keeps the root near the
            // edge: depths 0, 1 and 2 give 1, 13 and 25. Unindent must take back the same amount.
            ImGui::Indent(12.0f * static_cast<float>(depth) + 1);
            if (ImGui::Selectable(go->name().c_str(), go == selected && !e.startSelected()))
                e.Select(go);
            ImGui::Unindent(12.0f * static_cast<float>(depth) + 1);
            ImGui::PopID();
        }
        // The start is a field of the root's MapInfo, listed after the objects.
        if (e.mapInfo()) {
            // The indent of depth 1, so the start lines up with the root's children.
            ImGui::Indent(13.0f);
            if (ImGui::Selectable("(start)", e.startSelected()))
                e.SelectStart();
            ImGui::Unindent(13.0f);
        }
    }
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(display.x - kInspectorWidth, top));
    ImGui::SetNextWindowSize(ImVec2(kInspectorWidth, middle));
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("Inspector", nullptr, kPanel)) {
        // The start goes before the selected object here, just as the hierarchy drops the object's
        // highlight while the start is selected.
        if (e.startSelected())
            StartInspector(e);
        else if (GameObject* go = e.selected())
            Inspector(e, *go);
        else
            ImGui::TextDisabled("Click an object in the scene or the hierarchy.");
    }
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(0, display.y - kBottomHeight));
    ImGui::SetNextWindowSize(ImVec2(display.x, kBottomHeight));
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("Map checks", nullptr, kPanel)) {
        ImGui::TextColored(e.statusIsError() ? kRed : ImVec4(0.8f, 0.8f, 0.8f, 1), "%s", e.status().c_str());
        ImGui::Separator();
        if (e.checks().empty())
            ImGui::TextColored(kGreen,
                               "The map is playable: a finish and a start on the road, three reachable "
                               "stars, every line linked and of two points or more.");
        // Problems that make the map unplayable are red and say so; the others are orange.
        for (const MapProblem& problem : e.checks())
            ImGui::TextColored(problem.unplayable ? kRed : kOrange, "%s%s",
                               problem.unplayable ? "unplayable: " : "", problem.message.c_str());
    }
    ImGui::End();

    PointLabels(e);
    // If both were asked for in one frame, saving wins, since there is a single dialog.
    if (openFile || saveAs)
        OpenFileDialog(e, saveAs);
    FileDialogPopup(e);
    CalibratePopup(e, calibrate);
    QuestionPopup(e);
    ExitPrompt(e);
    if (s_pending) {
        // Moved out and cleared before it runs, so an edit that itself calls Later finds the queue
        // empty and its request waits for the next frame. Nothing may use the selected object or
        // its components after this call.
        std::function<void()> edit = std::move(s_pending);
        s_pending = nullptr;
        edit();
    }
}
