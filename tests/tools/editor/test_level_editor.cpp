// The level editor run headless: opening and saving maps byte for byte, commands, field edits and
// point drags with undo and redo, the map checks, play-tests in the same process, and the prompt
// before quitting with unsaved changes.

#include "foundation/OwnLevels.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/EngineModule.h"
#include "platform/core/JSONBinary.h"
#include "platform/core/JSONNode.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/services/HouseAdSdk.h"
#include "race/DrawCube.h"
#include "race/FinishPointCon.h"
#include "race/GroundManager.h"
#include "race/MapChecks.h"
#include "race/MapInfo.h"
#include "race/StarCon.h"
#include "services/HouseAdCatalog.h"
#include "services/ServicesSettings.h"
#include "tests/race/RaceFixture.h"
#include "tools/MapLineConfig.h"
#include "tools/editor/EditorPlaytest.h"
#include "tools/editor/EditorSession.h"
#include "tools/editor/LevelEditor.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

namespace {
// These tests drive the level editor without a window and compare its map text, undo depth and
// files with what they were before. Open copies a shipped map into the data folder, keeps its
// bytes in original and loads the editor scene; a test then calls LevelEditor directly or sets
// Input state and runs frames so that the editor reads it. Edits rebuild the map, so game objects
// and components are looked up again by name after one. Nothing reaches the file before a save,
// which is why text() and ReadFile(file) are checked separately.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int DifferentLines(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string la, lb;
    int differ = 0;
    while (true) {
        const bool ha = static_cast<bool>(std::getline(x, la)), hb = static_cast<bool>(std::getline(y, lb));
        if (!ha && !hb)
            return differ;
        // Both reads must have succeeded before the strings are compared: after a text ends, its
        // string may be empty or still hold the last line and could match by chance.
        differ += !(ha && hb && la == lb);
    }
}

// The window asking to close, once.
class CloseOnce final : public EngineModule {
public:
    bool armed = false;
    // Returning false is the request to close. The flag is cleared first, so one arming gives one
    // request, and a test that wants a second must arm it again.
    bool OnBeginFrame(float) override {
        const bool close = armed;
        armed = false;
        return !close;
    }
};

class EditorTest : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        // There is no window to give a size, so it is fixed here; the pixel positions used by the
        // tests follow from it.
        Screen::SetSize(1280, 720);
        // The engine takes ownership on the next line; closer stays as a borrowed pointer so that
        // tests can arm it.
        closer = new CloseOnce;
        engine->AddModule(std::unique_ptr<EngineModule>(closer));
    }
    // A copy of a chapter-1 map to edit, opened in the editor.
    LevelEditor* Open(int level) {
        // The copy keeps the MapC_L form of the name because the session reads the chapter and
        // level to race from it: Open(3) makes Map1_3.json, which play-tests as level 1-3.
        file = dataDir + "/Map1_" + std::to_string(level) + ".json";
        std::filesystem::create_directories(dataDir);
        std::filesystem::copy_file(EditorSession::LevelFile(1, level), file,
                                   std::filesystem::copy_options::overwrite_existing);
        // Read from the copy before the editor touches it, so it is the reference for "unchanged"
        // in the byte comparisons.
        original = ReadFile(file);
        EditorSession::Open(file);
        EXPECT_TRUE(engine->LoadSceneNow(EditorSession::SceneIndex()));
        engine->RunFrames(2);
        return LevelEditor::Instance();
    }
    // Returns the first object of that name, or null. The pointer is good until the next edit,
    // undo or redo rebuilds the map, so callers ask again instead of keeping it.
    GameObject* Object(LevelEditor& e, const std::string& name) {
        for (auto [go, depth] : e.MapObjects())
            if (go->name() == name)
                return go;
        return nullptr;
    }
    // Full throttle until the race ends; the clock of the finish, or -1.
    float RaceToTheFinish() {
        Input::PressKey(KeyCode::UpArrow);
        // The loop is capped at 90 * 60 = 5400 frames, so a race that never ends cannot hang the
        // test.
        for (int frame = 0; frame < 90 * 60; ++frame) {
            engine->RunFrames(1);
            // isStartGame is also false before the race has begun. Without the wait of 60 frames
            // the loop could take that for the end and stop at the start line.
            if (frame > 60 && gc() && !gc()->isStartGame)
                break;
        }
        Input::ReleaseKey(KeyCode::UpArrow);
        return gc() && !gc()->isFailed ? gc()->gameTime : -1.0f;
    }
    CloseOnce* closer = nullptr;
    std::string file;
    std::string original;
};
} // namespace

TEST_F(EditorTest, OpeningAndSavingEveryChapterOneMapKeepsItsBytesAndItPassesTheChecks) {
    for (int level = 1; level <= 8; ++level) {
        SCOPED_TRACE(level);
        LevelEditor* e = Open(level);
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->dirty());
        EXPECT_TRUE(e->checks().empty()) << e->checks().front().message;
        // The copy already holds the expected bytes, so a Save that wrote nothing would pass the
        // comparison. With the file gone, the bytes read next can only come from this save.
        std::filesystem::remove(file);
        ASSERT_TRUE(e->Save());
        EXPECT_EQ(ReadFile(file), original);
        // The name carries the process id; a save must not leave such a temporary file beside the
        // map.
        EXPECT_FALSE(std::filesystem::exists(file + ".tmp-" + std::to_string(getpid())));
    }
}

TEST_F(EditorTest, ArcCommandAndFieldEditsUndoAndRedo) {
    LevelEditor* e = Open(1);
    GameObject* road = Object(*e, "Road0");
    ASSERT_NE(road, nullptr);
    const int before = LevelEditor::LineOf(*road)->positionCount();
    e->AddComponentTo(*road, "MapLineConfig");
    road = Object(*e, "Road0");
    e->Select(road);
    auto* config = road->GetComponent<MapLineConfig>();
    ASSERT_NE(config, nullptr);
    // A field edit in the inspector: the value changes in place, then the editor takes it.
    const TypeInfo* type = ComponentRegistry::TypeOf(*config);
    // The setters capture config by reference, not by value. The loop points config at the rebuilt
    // component before calling set(), so a setter writes to the component that is in the map at
    // that moment.
    for (auto [name, set] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"editorCircle", [&] { config->editorCircle = true; }},
             {"circleFrom", [&] { config->circleFrom = 20; }},
             {"circleRaidus", [&] { config->circleRaidus = 30; }},
             {"circlePoint", [&] { config->circlePoint = 5; }}}) {
        config = Object(*e, "Road0")->GetComponent<MapLineConfig>(); // each edit rebuilds the map
        set();
        // The order matters: the new value is in the component first, and CommitField then carries
        // this one field into the map text as one undo step.
        e->CommitField(*config, *type->FindField(name));
    }
    config = Object(*e, "Road0")->GetComponent<MapLineConfig>();
    EXPECT_TRUE(config->editorCircle);
    EXPECT_EQ(config->circlePoint, 5);
    EXPECT_NE(e->text().find("\"circleRaidus\": 30"), std::string::npos);
    ASSERT_TRUE(e->RunLineCommand(*config, LineCommand::Circle));
    road = Object(*e, "Road0");
    EXPECT_EQ(LevelEditor::LineOf(*road)->positionCount(), before + 5);
    EXPECT_FALSE(road->GetComponent<MapLineConfig>()->editorCircle) << "the command disarms its section";
    EXPECT_TRUE(e->dirty());
    EXPECT_EQ(e->undoDepth(), 6u); // the component, four fields, the arc

    const std::string edited = e->text();
    for (int i = 0; i < 6; ++i)
        e->Undo();
    EXPECT_EQ(e->text() + "", original);
    // Dirty follows the content and not the number of edits: undoing back to the text that was
    // opened makes the map clean again.
    EXPECT_FALSE(e->dirty());
    EXPECT_EQ(LevelEditor::LineOf(*Object(*e, "Road0"))->positionCount(), before);
    for (int i = 0; i < 6; ++i)
        e->Redo();
    EXPECT_EQ(e->text(), edited);
    // A new edit after undoing drops what could have been redone.
    e->Undo();
    // Undo has just left one step to redo, so the check below would fail if this edit kept it.
    e->MovePoint(*Object(*e, "Road0"), 0, Vector3(0, -1, -10));
    EXPECT_FALSE(e->canRedo());
}

TEST_F(EditorTest, AHundredAndTwentyEditsAllUndo) {
    LevelEditor* e = Open(2);
    // The height grows with i, so a move never repeats an earlier position and is a real change.
    // For i = 13 it is point 3 at y = 1.4 and z = 2 * 3 - 10 = -4. The depth of 120 below shows
    // that no step was dropped on the way.
    for (int i = 0; i < 120; ++i)
        e->MovePoint(*Object(*e, "Road0"), i % 10,
                     Vector3(0, 0.1f * static_cast<float>(i + 1), 2.0f * (i % 10) - 10));
    EXPECT_EQ(e->undoDepth(), 120u);
    while (e->canUndo())
        e->Undo();
    EXPECT_EQ(e->text(), original);
    EXPECT_EQ(ReadFile(file), original) << "nothing is written before a save";
}

TEST_F(EditorTest, CopyOutsideTheLineIsRefusedInTheEditorAndTheLog) {
    LevelEditor* e = Open(1);
    e->AddComponentTo(*Object(*e, "Road1"), "MapLineConfig");
    auto* config = Object(*e, "Road1")->GetComponent<MapLineConfig>();
    config->isEnableCopy = true;
    config->copyFrom = 2;
    config->copyTo = 500;
    // Taken after the component was added and just before the command, so the comparisons below
    // cover the refused command alone: it must leave neither a change nor an undo step.
    const std::string text = e->text();
    const size_t depth = e->undoDepth();
    EXPECT_FALSE(e->RunLineCommand(*config, LineCommand::Copy));
    EXPECT_TRUE(e->statusIsError());
    EXPECT_NE(e->status().find("copy refused on Road1: copyTo 500 is not a point of the line"),
              std::string::npos)
        << e->status();
    EXPECT_TRUE(Debug::HasLineContaining("copy refused on Road1: copyTo 500"));
    EXPECT_EQ(e->text(), text);
    EXPECT_EQ(e->undoDepth(), depth);
}

TEST_F(EditorTest, DraggingAPointMovesItInTheSideViewAsOneStep) {
    LevelEditor* e = Open(1);
    GameObject* road = Object(*e, "Road0");
    e->Select(road);
    const Vector3 p = LevelEditor::LineOf(*road)->positions[40];
    const Vector3 s = e->WorldToScreen(road->transform()->TransformPoint(p));
    // The pointer rests on the point for a frame before the button goes down, as a hand would;
    // pressing there selects point 40, and the drag starts from it.
    Input::SetMousePosition(s.x, s.y);
    engine->RunFrames(1);
    Input::PressMouseButton(0);
    engine->RunFrames(1);
    EXPECT_EQ(e->selectedPoint(), 40);
    // Worked out before the drag. The pointer grabs the point at its centre, so there is no offset
    // and the point must end exactly where the pointer does. Screen y grows upwards here.
    const Vector3 target = e->ScreenToWorld(s.x + 30, s.y + 45);
    // A stop on the way makes the drag last several frames, which shows that the undo depth of 1
    // below holds for a whole drag and not for a frame of it.
    Input::SetMousePosition(s.x + 15, s.y + 20);
    engine->RunFrames(1);
    Input::SetMousePosition(s.x + 30, s.y + 45);
    engine->RunFrames(1);
    Input::ReleaseMouseButton(0);
    engine->RunFrames(1);
    const Vector3 moved = LevelEditor::LineOf(*Object(*e, "Road0"))->positions[40];
    EXPECT_NEAR(moved.y, target.y, 1e-3f);
    EXPECT_NEAR(moved.z, target.z, 1e-3f);
    EXPECT_EQ(moved.x, p.x) << "points move in the y-z plane only";
    EXPECT_EQ(e->undoDepth(), 1u);
    EXPECT_EQ(DifferentLines(original, e->text()), 2) << "y and z of one point";
    e->Undo();
    EXPECT_EQ(LevelEditor::LineOf(*Object(*e, "Road0"))->positions[40], p);
}

TEST_F(EditorTest, PointKeysAddAndRemovePoints) {
    LevelEditor* e = Open(1);
    GameObject* road = Object(*e, "Road1");
    const std::vector<Vector3> pts = LevelEditor::LineOf(*road)->positions;
    e->Select(road, 3);
    Input::PressKey(KeyCode::N);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::N);
    engine->RunFrames(1);
    auto now = LevelEditor::LineOf(*Object(*e, "Road1"))->positions;
    ASSERT_EQ(now.size(), pts.size() + 1);
    // N with point 3 selected puts the new point halfway to point 4. It takes index 4, the old
    // point 4 becomes 5, and the new one is selected so that Delete removes it next.
    EXPECT_EQ(now[4], (pts[3] + pts[4]) * 0.5f);
    EXPECT_EQ(e->selectedPoint(), 4);
    Input::PressKey(KeyCode::Delete);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::Delete);
    engine->RunFrames(1);
    EXPECT_EQ(LevelEditor::LineOf(*Object(*e, "Road1"))->positions, pts);
    // No undo here: adding a point and deleting it must by itself give back the same bytes,
    // including the spelling of the untouched numbers.
    EXPECT_EQ(e->text(), original);
}

TEST_F(EditorTest, ViewPansZoomsAndFramesTheMap) {
    LevelEditor* e = Open(1);
    Camera* cam = e->camera();
    const float framed = cam->orthographicSize;
    const Vector3 start = cam->transform()->position();
    // The middle button drags the map along with the pointer.
    Input::SetMousePosition(600, 400);
    engine->RunFrames(1);
    // The world point under the pointer is noted before the pan. After dragging from (600, 400) to
    // (700, 350) the same world point must lie under the new pixel.
    const Vector3 under = e->ScreenToWorld(600, 400);
    Input::PressMouseButton(2);
    engine->RunFrames(1);
    Input::SetMousePosition(700, 350);
    engine->RunFrames(1);
    Input::ReleaseMouseButton(2);
    engine->RunFrames(1);
    const Vector3 after = e->ScreenToWorld(700, 350);
    EXPECT_NEAR(after.z, under.z, 1e-2f);
    EXPECT_NEAR(after.y, under.y, 1e-2f);
    // The wheel zooms about the pointer.
    Input::ScrollMouse(2);
    engine->RunFrames(1);
    // A smaller orthographic size shows less of the world, so the view came closer. The world
    // point under (700, 350) must not have moved meanwhile.
    EXPECT_LT(cam->orthographicSize, framed);
    const Vector3 still = e->ScreenToWorld(700, 350);
    EXPECT_NEAR(still.z, under.z, 1e-2f);
    // With nothing selected F frames the whole map, so it must return to the size and place the
    // editor opened with; with a selection it goes to that instead.
    Input::PressKey(KeyCode::F);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::F);
    EXPECT_FLOAT_EQ(cam->orthographicSize, framed);
    EXPECT_NEAR(cam->transform()->position().z, start.z, 1e-3f);
}

TEST_F(EditorTest, ClicksPickPointsObjectsAndTheRoad) {
    LevelEditor* e = Open(1);
    GameObject* star = Object(*e, "Star1");
    const Vector3 s = e->WorldToScreen(star->transform()->position());
    // A click a few pixels off the centre must still pick the star.
    e->ClickAt(s.x + 3, s.y - 2);
    EXPECT_EQ(e->selected(), star);
    LineRenderer* line = LevelEditor::LineOf(*Object(*e, "Road1"));
    const Vector3 a = e->WorldToScreen(line->transform()->TransformPoint(line->positions[5]));
    // Clicking a point selects two things at once, the road that owns it and the index of the
    // point.
    e->ClickAt(a.x, a.y);
    EXPECT_EQ(e->selected(), Object(*e, "Road1"));
    EXPECT_EQ(e->selectedPoint(), 5);
    e->ClickAt(a.x, a.y + 300);
    EXPECT_EQ(e->selected(), nullptr) << "a click in the sky selects nothing";
}

TEST_F(EditorTest, ASavedMapRacesLikeTheEditedOne) {
    LevelEditor* e = Open(1);
    // Raise the last point of the road past the finish: a real edit the race does not reach.
    GameObject* road = Object(*e, "Road1");
    LineRenderer* line = LevelEditor::LineOf(*road);
    Vector3 last = line->positions.back();
    last.y += 0.5f;
    e->MovePoint(*road, line->positionCount() - 1, last);
    ASSERT_TRUE(e->Save());
    const std::string saved = ReadFile(file);
    EXPECT_EQ(saved, e->text());
    // The height of one point is the only value that changed, and a coordinate has a line of its
    // own in the map file, so one line differs.
    EXPECT_EQ(DifferentLines(original, saved), 1);
    EXPECT_FALSE(e->dirty());

    // The race of the map as the editor holds it, then of the file the loader reads back.
    const std::string edited = e->text();
    float times[2] = {};
    for (int run = 0; run < 2; ++run) {
        // A fresh engine for both runs, so the second race starts from the same state as the first
        // and the times can be compared exactly.
        NewEngine();
        auto tpl = run == 0 ? Template::Parse(edited, "edited") : Template::LoadFile(file, file);
        ASSERT_NE(tpl, nullptr);
        // Puts the map under test in place of the shipped one, at the resource path from which the
        // race loads level 1-1.
        Resources::Override(typeid(Template), "MapObject/Map/Map1_1", tpl);
        StartLevel(1, 1);
        times[run] = RaceToTheFinish();
    }
    // Rules out an empty success: two failed races would both give -1 and pass the equality that
    // follows. The equality is exact, since the same map and the same input must give the same
    // race.
    EXPECT_GT(times[0], 10.0f);
    EXPECT_EQ(times[0], times[1]);
}

TEST_F(EditorTest, PlayTestRacesTheEditedMapAndComesBack) {
    LevelEditor* e = Open(1);
    GameObject* road = Object(*e, "Road1");
    const int index = LevelEditor::LineOf(*road)->positionCount() - 1;
    Vector3 last = LevelEditor::LineOf(*road)->positions.back();
    last.y += 2;
    e->MovePoint(*road, index, last);
    e->Select(Object(*e, "Star2"));
    // Copied before the play-test, because the race scene replaces the editor and e points to
    // nothing usable until it is fetched again after F5.
    const std::string text = e->text();
    e->PlayTest();
    engine->RunFrames(3);
    ASSERT_NE(gc(), nullptr) << "the race scene runs";
    EXPECT_EQ(LevelEditor::Instance(), nullptr);
    GameObject* raced = gc()->groundManager->firstRoad.Get();
    ASSERT_NE(raced, nullptr);
    // The race builds its own objects from the map, so the edited road is looked up by name under
    // the piece the race holds, and its last point compared with the edit.
    EXPECT_EQ(raced->transform()->Find("Road1")->GetComponent<LineRenderer>()->positions.back(), last)
        << "the race drives the map as edited, before it is saved";
    EXPECT_EQ(ReadFile(file), original);

    Input::PressKey(KeyCode::F5);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::F5);
    engine->RunFrames(3);
    e = LevelEditor::Instance();
    ASSERT_NE(e, nullptr);
    // The editor that comes back is a new instance. Its text, dirty state, undo steps and
    // selection must have been carried across the race for these checks to hold.
    EXPECT_EQ(e->text(), text);
    EXPECT_TRUE(e->dirty());
    EXPECT_EQ(e->undoDepth(), 1u);
    EXPECT_EQ(e->selected(), Object(*e, "Star2"));
    // A play-test puts the edited map in place of the level's own. On return that must be lifted,
    // or a later normal race of 1-1 would run the edited map.
    EXPECT_EQ(Resources::Load<Template>("MapObject/Map/Map1_1")->file().find(dataDir), std::string::npos)
        << "the race's own map is back";
}

TEST_F(EditorTest, ClosingWithUnsavedChangesAsksFirst) {
    LevelEditor* e = Open(1);
    e->MovePoint(*Object(*e, "Road0"), 0, Vector3(0, 1, -10));
    // A close request with unsaved edits must turn into the prompt and not into a quit; the engine
    // goes on running until the prompt is answered.
    closer->armed = true;
    engine->RunFrames(1);
    EXPECT_FALSE(engine->quitRequested());
    EXPECT_TRUE(e->exitPromptOpen());
    e->AnswerExitPrompt(2); // stay
    EXPECT_FALSE(e->exitPromptOpen());
    EXPECT_FALSE(engine->quitRequested());
    // The first request used itself up, so the closer is armed again to bring the prompt back.
    closer->armed = true;
    engine->RunFrames(1);
    e->AnswerExitPrompt(1); // quit without saving
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_EQ(ReadFile(file), original);
}

TEST_F(EditorTest, ClosingWithNothingToLoseQuitsAtOnce) {
    Open(1);
    closer->armed = true;
    engine->RunFrames(1);
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(EditorTest, NewLevelFromTheTemplateIsPlayableAndSavesIntoMyLevels) {
    LevelEditor* e = Open(1);
    e->NewLevel();
    EXPECT_TRUE(e->checks().empty()) << e->checks().front().message;
    EXPECT_TRUE(e->untitled());
    EXPECT_EQ(e->path(), OwnLevels::Folder() + "/New level.json") << "proposed in the data folder's Levels/";
    // Ctrl+S on a level with no name yet opens Save as and writes nothing.
    Input::PressKey(KeyCode::LeftControl);
    Input::PressKey(KeyCode::S);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::S);
    Input::ReleaseKey(KeyCode::LeftControl);
    engine->RunFrames(1);
    // Taking the request also clears it, so whoever polls it opens the dialog once per Ctrl+S and
    // not on every frame.
    EXPECT_TRUE(e->TakeSaveAsRequest());
    EXPECT_FALSE(e->TakeSaveAsRequest()) << "once";
    EXPECT_FALSE(std::filesystem::exists(e->path()));
    EXPECT_EQ(ReadFile(file), original) << "a new level is not saved over the file it replaced";
    EXPECT_EQ(e->mapRoot()->GetComponentsInChildren<StarCon>(true).size(), 3u);
    ASSERT_NE(e->mapRoot()->GetComponentInChildren<FinishPointCon>(true), nullptr);
    const std::string proposed = e->path();
    ASSERT_TRUE(e->SaveAs(proposed)) << e->status() << " (Levels/ is made when missing)";
    EXPECT_FALSE(e->untitled());
    // Read back through a separate document, so that the file itself is compared with the editor's
    // text and not the editor with itself.
    LevelDocument reread;
    ASSERT_TRUE(reread.LoadFile(proposed, nullptr));
    EXPECT_EQ(reread.Text(), e->text());
    // The first free name is proposed: "New level.json" exists now that it was saved, so the next
    // proposal is numbered 2.
    EXPECT_EQ(EditorSession::NewLevelFile(), OwnLevels::Folder() + "/New level (2).json");
    // The new level was one undo step over the map opened before it, and the step holds the path
    // as well as the text. Saving in between does not cut the way back.
    e->Undo();
    EXPECT_EQ(e->text(), original);
    EXPECT_EQ(e->path(), file) << "undoing the new level brings its file back";
    EXPECT_FALSE(e->untitled());
}

TEST(MapChecksTest, NamesWhatMakesAMapUnplayable) {
    Debug::SetEchoToStderr(false);
    RegisterAllComponents();
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    o.openLogFile = false;
    Engine engine(o);
    using Json = nlohmann::ordered_json;
    struct Case {
        const char* what;
        std::function<void(Json&)> breakIt;
        const char* message;
        bool unplayable;
    } cases[] = {
        {"no finish", [](Json& m) { m["children"].erase(4); }, "finish missing", true},
        {"a star far above the road", [](Json& m) { m["children"][2]["transform"]["position"][1] = 25.0; },
         "Star1 is 24.5 m above the road", false},
        {"a star inside the road", [](Json& m) { m["children"][1]["transform"]["position"][1] = -1.0; },
         "Star0 is 1.5 m under the road's top", false},
        {"a star past the road's end", [](Json& m) { m["children"][3]["transform"]["position"][2] = 400.0; },
         "Star2 is off the road", false},
        {"a line of one point",
         [](Json& m) {
             // Replaces the positions of the road's line with a single point; a road needs two to
             // have any length.
             m["children"][0]["components"][0]["positions"] = Json::array({Json::array({0, 0, 0})});
         },
         "Road0: a line of fewer than two points (1)", true},
        // The race builds a piece from its DrawCube's link alone: a line beside it does not count.
        {"a line link that finds nothing",
         [](Json& m) { m["children"][0]["components"][4]["lineRenderer"]["ref"] = "Road9#LineRenderer"; },
         "Road0: its DrawCube's lineRenderer link finds no line", true},
        {"two stars", [](Json& m) { m["children"].erase(3); }, "2 stars: a level has three", false},
        {"no MapInfo", [](Json& m) { m["components"] = Json::array(); }, "MapInfo missing", true},
        {"the finish past the road's end",
         [](Json& m) { m["children"][4]["transform"]["position"][2] = 200.0; },
         "FinishPoint is beside the road", true},
        {"the finish in the ground", [](Json& m) { m["children"][4]["transform"]["position"][1] = -8.0; },
         "FinishPoint is buried", true},
        {"the start beside the road", [](Json& m) { m["components"][0]["startPosition"][2] = -30.0; },
         "beside the road", true},
        {"the start inside the road", [](Json& m) { m["components"][0]["startPosition"][1] = -0.2; },
         "the start is 0.7 m inside the road", true},
    };
    // The cases reach into the template by index: child 0 is the road, 1 to 3 are the stars and 4
    // the finish, so reordering the template breaks them. The road's top is at y = 0.5, which
    // gives the distances in the messages: a star at 25 is 24.5 above, one at -1 is 1.5 under, a
    // start at -0.2 is 0.7 inside. The unbroken template must pass first, so that what is found
    // later comes from the break.
    const Json fresh = Json::parse(LevelDocument::NewLevelText("MapNew"));
    EXPECT_TRUE(MapChecks::CheckText(fresh.dump(), "fresh").empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json map = fresh;
        c.breakIt(map);
        const std::vector<MapProblem> found = MapChecks::CheckText(map.dump(), c.what);
        ASSERT_FALSE(found.empty());
        bool named = false;
        // One break may lead to several findings, so any of them may match, but the wording and
        // the severity must match in the same one.
        for (const MapProblem& m : found)
            named = named || (m.message.find(c.message) != std::string::npos && m.unplayable == c.unplayable);
        EXPECT_TRUE(named) << found.front().message;
        // Empty means that nothing stops the map from being raced. A case marked false must
        // therefore cause warnings and no unplayable finding at all.
        EXPECT_EQ(MapChecks::FirstUnplayable(found).empty(), !c.unplayable);
        EXPECT_EQ(MapChecks::FirstUnplayableBrief(found).empty(), !c.unplayable)
            << "a player's toast says why";
    }
    // Text that is no map says why, as the reader found it.
    const auto broken = MapChecks::CheckText("{\"name\": \"Map\", \"children\": [", "Broken.json");
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_TRUE(broken[0].unplayable);
    // The text is 29 characters long and ends after the opening bracket, so the reader misses its
    // next character at column 30.
    EXPECT_EQ(broken[0].message, "not a map (the JSON breaks off at line 1, column 30)");
    EXPECT_EQ(broken[0].brief, "bad JSON at line 1, column 30");
    Debug::SetEchoToStderr(true);
}

TEST_F(EditorTest, ABrokenMapFileIsLeftAloneAndSaidSo) {
    std::filesystem::create_directories(dataDir);
    file = dataDir + "/Broken.json";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the editor opens the file.
    std::ofstream(file) << "{\"name\": \"Map\", \"children\": [";
    EditorSession::Open(file);
    ASSERT_TRUE(engine->LoadSceneNow(EditorSession::SceneIndex()));
    engine->RunFrames(2);
    LevelEditor* e = LevelEditor::Instance();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->statusIsError());
    EXPECT_NE(e->status().find("Broken.json"), std::string::npos) << e->status();
    EXPECT_TRUE(Debug::HasLineContaining("editor: cannot open"));
    // No map was loaded, so a save has nothing valid to write; it must refuse and leave the broken
    // text as it is for its owner to repair.
    EXPECT_FALSE(e->Save());
    EXPECT_EQ(ReadFile(file), "{\"name\": \"Map\", \"children\": [");
}

TEST_F(EditorTest, TheSessionKnowsWhichLevelAMapFileRacesAs) {
    struct Case {
        const char* arg;
        int chapter, level;
        bool underAssets;
    } cases[] = {
        {"1-3", 1, 3, true},
        {"2-8", 2, 8, true},
        {"some/dir/Map3_5.json", 3, 5, false},
        {"Map2_9.json", 2, 1, false},
        {"my-level.json", 1, 1, false},
        {"Map_x.json", 1, 1, false},
    };
    // A short form such as 2-8 means a shipped map, so its path lies under the assets; a file
    // argument is kept outside them. Levels run from 1 to 8, so Map2_9 keeps chapter 2 and falls
    // back to level 1, and names without two numbers race as 1-1.
    for (const Case& c : cases) {
        EditorSession::Open(c.arg);
        const EditorSession& s = EditorSession::Get();
        EXPECT_EQ(s.playChapter, c.chapter) << c.arg;
        EXPECT_EQ(s.playLevel, c.level) << c.arg;
        // rfind with start 0 can match at the very beginning only, so this asks whether the path
        // starts with the assets root.
        EXPECT_EQ(s.path.rfind(Resources::root(), 0) == 0, c.underAssets) << s.path;
    }
}

TEST_F(EditorTest, RenamingAPieceKeepsItsRoadAndRefusesNamesThatBreakLinks) {
    LevelEditor* e = Open(1);
    ASSERT_TRUE(e->RenameObject(*Object(*e, "Road0"), "Hill"));
    EXPECT_NE(e->text().find("\"Hill#LineRenderer\""), std::string::npos) << "the link follows the name";
    EXPECT_EQ(e->text().find("Road0"), std::string::npos);
    GameObject* hill = Object(*e, "Hill");
    ASSERT_NE(hill, nullptr);
    // The text alone could look right and still point nowhere; this asks the rebuilt piece whether
    // its link finds the line.
    EXPECT_NE(hill->GetComponent<DrawCube>()->lineRenderer.Get(), nullptr)
        << "the piece still builds its road";
    EXPECT_TRUE(e->checks().empty()) << e->checks().front().message;
    EXPECT_EQ(e->undoDepth(), 1u);
    // Names a reference cannot spell, or a sibling already has, change nothing.
    const std::string text = e->text();
    // A link is written as object#component, with / between the parts of a path, so neither sign
    // may be in a name. An empty name or a sibling's name would leave a link with no single
    // target.
    for (const char* bad : {"", "a/b", "Road#1", "Road1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(e->RenameObject(*Object(*e, "Hill"), bad));
        EXPECT_TRUE(e->statusIsError());
        EXPECT_EQ(e->text(), text);
    }
    // The name and the links that follow it are one step, so a single undo must bring back both.
    e->Undo();
    EXPECT_EQ(e->text(), original);
}

TEST_F(EditorTest, APressBecomesADragOnlyPastFourPixelsAndKeepsWhereItWasGrabbed) {
    LevelEditor* e = Open(1);
    GameObject* road = Object(*e, "Road0");
    e->Select(road);
    const Vector3 p = LevelEditor::LineOf(*road)->positions[40];
    const Vector3 near = e->WorldToScreen(road->transform()->TransformPoint(p));
    e->Zoom(8, near.x, near.y); // points tens of pixels apart
    // Measured again after the zoom, which changes where the point lies in pixels; the earlier
    // value served only to aim the zoom.
    const Vector3 s = e->WorldToScreen(road->transform()->TransformPoint(p));
    // Pressed 3 px beside the point's centre, slipped by 3 px: a click, nothing moves.
    Input::SetMousePosition(s.x + 3, s.y);
    engine->RunFrames(1);
    Input::PressMouseButton(0);
    engine->RunFrames(1);
    ASSERT_EQ(e->selectedPoint(), 40);
    Input::SetMousePosition(s.x + 3, s.y + 3);
    engine->RunFrames(1);
    Input::ReleaseMouseButton(0);
    engine->RunFrames(2);
    EXPECT_EQ(LevelEditor::LineOf(*Object(*e, "Road0"))->positions[40], p);
    EXPECT_EQ(e->undoDepth(), 0u) << "a slip of the hand is no edit";
    // Dragged 40 px up: the point moves 40 px up, staying 3 px left of the pointer as grabbed.
    Input::SetMousePosition(s.x + 3, s.y);
    engine->RunFrames(1);
    Input::PressMouseButton(0);
    engine->RunFrames(1);
    Input::SetMousePosition(s.x + 3, s.y + 40);
    engine->RunFrames(1);
    Input::ReleaseMouseButton(0);
    engine->RunFrames(2);
    const Vector3 moved = LevelEditor::LineOf(*Object(*e, "Road0"))->positions[40];
    // The point was grabbed 3 px left of the pointer and keeps that distance: the pointer ends at
    // s.x + 3, so the point belongs at s.x, 40 px higher.
    const Vector3 expected = e->ScreenToWorld(s.x, s.y + 40);
    EXPECT_NEAR(moved.y, expected.y, 1e-3f);
    EXPECT_NEAR(moved.z, p.z, 1e-3f) << "not snapped to the pointer's 3 px";
    EXPECT_EQ(e->undoDepth(), 1u);
}

TEST_F(EditorTest, DragsSnapToTheGridAndShiftKeepsOneAxis) {
    LevelEditor* e = Open(1);
    GameObject* star = Object(*e, "Star1");
    e->Select(star);
    const Vector3 from = star->transform()->position();
    const Vector3 s = e->WorldToScreen(from);
    // Presses at the star's first place, moves by the given pixels and lets go, with a frame
    // between the steps. Shift goes down after the button and up after it, so it is held while the
    // pointer moves. The star is looked up again at the end, since the drop rebuilds the map.
    auto drag = [&](float dx, float dy, bool shift) {
        Input::SetMousePosition(s.x, s.y);
        engine->RunFrames(1);
        Input::PressMouseButton(0);
        engine->RunFrames(1);
        if (shift)
            Input::PressKey(KeyCode::LeftShift);
        Input::SetMousePosition(s.x + dx, s.y + dy);
        engine->RunFrames(1);
        Input::ReleaseMouseButton(0);
        engine->RunFrames(1);
        Input::ReleaseKey(KeyCode::LeftShift);
        engine->RunFrames(1);
        return Object(*e, "Star1")->transform()->position();
    };
    // Stars drag like points: along the road by 57 px and up by 23 px, on the half-metre grid.
    e->SetSnapping(true);
    EXPECT_FLOAT_EQ(e->gridSize(), 0.5f);
    Vector3 p = drag(57, 23, false);
    EXPECT_FLOAT_EQ(std::fmod(std::fabs(p.y), 0.5f), 0.0f) << p.y;
    EXPECT_FLOAT_EQ(std::fmod(std::fabs(p.z), 0.5f), 0.0f) << p.z;
    EXPECT_GT(p.z, from.z + 1.0f);
    EXPECT_EQ(e->undoDepth(), 1u);
    // Shift keeps the axis it moved most along: 60 px along, 25 px up, only z changes.
    e->SetSnapping(false);
    e->Undo();
    // Undo rebuilt the map, so the star is a new object and must be selected again before it can
    // be dragged.
    e->Select(Object(*e, "Star1"));
    p = drag(60, 25, true);
    EXPECT_EQ(p.y, from.y);
    EXPECT_GT(p.z, from.z + 1.0f);
    // The grid and Shift as rules, one table.
    e->SetSnapping(true);
    e->SetGridSize(0.5f);
    struct Case {
        Vector3 from, to;
        bool lock;
        Vector3 expected;
    } cases[] = {
        {{0, 1, 1}, {0, 1.26f, 3.74f}, false, {0, 1.5f, 3.5f}},
        {{0, 1.1f, 1}, {0, 1.9f, 3.74f}, true, {0, 1.1f, 3.5f}}, // z moved more: y stays, off the grid
        {{0.5f, 1, 1}, {9, 4.2f, 1.2f}, true, {0.5f, 4.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        // With a grid of 0.5, the first case takes y 1.26 to 1.5 and z 3.74 to 3.5. In the second,
        // z moved 2.74 and y 0.8, so y keeps its 1.1 unrounded. In the third, y moved 3.2 and z
        // 0.2, so y snaps to 4.0 and z stays at 1. In that case x asks for 9 and keeps 0.5,
        // because drags stay in the y-z plane.
        const Vector3 got = e->DragTarget(c.from, c.to, c.lock);
        EXPECT_FLOAT_EQ(got.x, c.expected.x);
        EXPECT_FLOAT_EQ(got.y, c.expected.y);
        EXPECT_FLOAT_EQ(got.z, c.expected.z);
    }
}

TEST_F(EditorTest, TheStartAndTheFinishAreMarkedGrabbedAndDragged) {
    LevelEditor* e = Open(3);
    e->FrameAll();
    MapInfo* info = e->mapInfo();
    ASSERT_NE(info, nullptr);
    const Vector3 start = info->startPosition;
    // Zoomed out whole, the start is still a target of a few pixels.
    const Vector3 s = e->WorldToScreen(e->mapRoot()->transform()->TransformPoint(start));
    // Two pixels inside the marker's reach, so this fails if the start can be picked only at its
    // centre.
    e->ClickAt(s.x + LevelEditor::kMarkerPixels - 2, s.y);
    ASSERT_TRUE(e->startSelected());
    Input::SetMousePosition(s.x, s.y);
    engine->RunFrames(1);
    Input::PressMouseButton(0);
    engine->RunFrames(1);
    Input::SetMousePosition(s.x + 20, s.y);
    engine->RunFrames(1);
    Input::ReleaseMouseButton(0);
    engine->RunFrames(2);
    EXPECT_GT(e->mapInfo()->startPosition.z, start.z + 1.0f);
    EXPECT_TRUE(e->startSelected());
    EXPECT_EQ(e->undoDepth(), 1u);
    EXPECT_NE(e->text().find("\"startPosition\""), std::string::npos);

    GameObject* finish = Object(*e, "FinishPoint");
    // Aims 3 m above the finish's own position, so the click lands on its body and not on the road
    // at its foot.
    const Vector3 f = e->WorldToScreen(finish->transform()->position() + Vector3(0, 3, 0));
    e->ClickAt(f.x, f.y + 3);
    EXPECT_EQ(e->selected(), Object(*e, "FinishPoint"));
    // Framing the selection comes close to it.
    const float whole = e->camera()->orthographicSize;
    Input::PressKey(KeyCode::F);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::F);
    engine->RunFrames(1);
    EXPECT_LT(e->camera()->orthographicSize, whole / 4);
    EXPECT_NEAR(e->camera()->transform()->position().z, finish->transform()->position().z, 1.0f);
}

TEST_F(EditorTest, SaveAsAsksBeforeReplacingAFile) {
    LevelEditor* e = Open(1);
    e->MovePoint(*Object(*e, "Road0"), 0, Vector3(0, 1, -10));
    const std::string other = dataDir + "/Other.json";
    std::ofstream(other) << "{\"keep\": true}\n";
    EXPECT_FALSE(e->SaveAs(other));
    EXPECT_NE(e->question().find("Other.json already exists"), std::string::npos) << e->question();
    EXPECT_EQ(ReadFile(other), "{\"keep\": true}\n") << "nothing is written before the answer";
    // A refusal drops the pending save altogether: the file, the path and the question are as
    // before, and the next SaveAs has to ask again.
    e->Answer(false);
    EXPECT_TRUE(e->question().empty());
    EXPECT_EQ(ReadFile(other), "{\"keep\": true}\n");
    EXPECT_EQ(e->path(), file);
    EXPECT_FALSE(e->SaveAs(other));
    // The answer itself carries out the waiting save, with no second call to SaveAs, and the
    // editor then goes on with the new path.
    e->Answer(true);
    EXPECT_EQ(ReadFile(other), e->text());
    EXPECT_EQ(e->path(), other);
    // Its own file is saved over without a question.
    EXPECT_TRUE(e->SaveAs(other));
    EXPECT_TRUE(e->question().empty());
}

TEST_F(EditorTest, ResettingALineAsksFirst) {
    LevelEditor* e = Open(1);
    e->AddComponentTo(*Object(*e, "Road0"), "MapLineConfig");
    const std::string text = e->text();
    const int n = LevelEditor::LineOf(*Object(*e, "Road0"))->positionCount();
    // RequestLineCommand asks before a reset, while RunLineCommand carries it out at once. The
    // line must stay whole until the answer, and the component is fetched again for the second
    // request.
    e->RequestLineCommand(*Object(*e, "Road0")->GetComponent<MapLineConfig>(), LineCommand::Reset);
    EXPECT_NE(e->question().find("Reset the line of Road0? Its " + std::to_string(n) + " points"),
              std::string::npos)
        << e->question();
    EXPECT_EQ(e->text(), text);
    e->Answer(false);
    EXPECT_EQ(LevelEditor::LineOf(*Object(*e, "Road0"))->positionCount(), n);
    e->RequestLineCommand(*Object(*e, "Road0")->GetComponent<MapLineConfig>(), LineCommand::Reset);
    e->Answer(true);
    EXPECT_EQ(LevelEditor::LineOf(*Object(*e, "Road0"))->positionCount(), 2);
}

TEST_F(EditorTest, NAddsAPointWhereItIsAskedForAndNowhereWhenNothingIsSelected) {
    LevelEditor* e = Open(1);
    const std::string text = e->text();
    e->Select(nullptr);
    // The pointer is put over the scene, so N has a place to add a point and is refused for want
    // of a selection alone.
    Input::SetMousePosition(640, 400);
    engine->RunFrames(1);
    Input::PressKey(KeyCode::N);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::N);
    engine->RunFrames(1);
    EXPECT_EQ(e->text(), text) << "nothing selected: no point";
    EXPECT_NE(e->status().find("select a road"), std::string::npos) << e->status();
    // A road selected without a point: the new point is where the pointer is, between its neighbours.
    GameObject* road = Object(*e, "Road0");
    e->Select(road);
    const std::vector<Vector3> pts = LevelEditor::LineOf(*road)->positions;
    const Vector3 a = road->transform()->TransformPoint(pts[20]),
                  b = road->transform()->TransformPoint(pts[21]);
    // Halfway between points 20 and 21 and 0.3 m above the line, so the new point must go into
    // that segment even though the pointer is not exactly on it. It takes index 21.
    const Vector3 at = e->WorldToScreen((a + b) * 0.5f + Vector3(0, 0.3f, 0));
    e->AddPointAt(at.x, at.y);
    const auto now = LevelEditor::LineOf(*Object(*e, "Road0"))->positions;
    ASSERT_EQ(now.size(), pts.size() + 1);
    EXPECT_EQ(e->selectedPoint(), 21);
    EXPECT_GT(now[21].z, pts[20].z);
    EXPECT_LT(now[21].z, pts[21].z);
    const Vector3 shown = e->WorldToScreen(Object(*e, "Road0")->transform()->TransformPoint(now[21]));
    EXPECT_TRUE(e->InSceneView(shown.x, shown.y))
        << at.x << "," << at.y << " -> " << shown.x << "," << shown.y;
}

TEST_F(EditorTest, AQuickCtrlZInsideOneFrameStillUndoes) {
    LevelEditor* e = Open(1);
    e->MovePoint(*Object(*e, "Road0"), 0, Vector3(0, 1, -10));
    ASSERT_EQ(e->undoDepth(), 1u);
    // Ctrl down, Z down, Z up, Ctrl up, all before the next frame.
    Input::PressKey(KeyCode::LeftControl);
    Input::PressKey(KeyCode::Z);
    Input::ReleaseKey(KeyCode::Z);
    Input::ReleaseKey(KeyCode::LeftControl);
    // By now neither key is held, so the editor has to notice that both were pressed since the
    // last frame; reading only the keys held down would miss the undo.
    engine->RunFrames(2);
    EXPECT_EQ(e->undoDepth(), 0u);
    EXPECT_EQ(e->text(), original);
}

TEST_F(EditorTest, PointLabelsThinOutAsTheViewZoomsOut) {
    LevelEditor* e = Open(1);
    const LineRenderer* line = LevelEditor::LineOf(*Object(*e, "Road0"));
    e->FrameAll();
    // A step of n labels one point in n. Points 10 px apart would need a step of 3 for the 28 px
    // asked below, since 2 gives just 20.
    const int far = e->LabelStep(*line);
    EXPECT_GE(far, 2) << "2 m apart at frame-all, labels would touch";
    const Vector3 s = e->WorldToScreen(line->transform()->TransformPoint(line->positions[20]));
    e->Zoom(14, s.x, s.y);
    EXPECT_EQ(e->LabelStep(*line), 1) << "close up, every point";
    // Each step keeps labels at least a label's width apart.
    e->FrameAll();
    const float gap = Vector3::Distance(line->positions[0], line->positions[1]) / e->UnitsPerPixel();
    EXPECT_GE(gap * static_cast<float>(far), 28.0f);
}

TEST_F(EditorTest, TheEditorAndItsPlayTestsShowNoHouseAds) {
    AdSdk::Install(std::make_shared<HouseAdSdk>(&HouseAdCatalog::Build));
    ServicesSettings::Apply();
    // Ads must be on before the editor opens, or the checks for off that follow would prove
    // nothing.
    ASSERT_TRUE(HouseAdSdk::Installed()->enabled());
    LevelEditor* e = Open(1);
    EXPECT_FALSE(HouseAdSdk::Installed()->enabled());
    e->PlayTest();
    engine->RunFrames(3);
    ASSERT_NE(gc(), nullptr);
    EXPECT_FALSE(HouseAdSdk::Installed()->enabled());
}

TEST_F(EditorTest, EveryShippedMapPassesTheChecks) {
    // Four chapters of eight levels, 32 maps, read from the assets as text and checked without
    // opening the editor for them.
    for (int chapter = 1; chapter <= 4; ++chapter)
        for (int level = 1; level <= 8; ++level) {
            std::string text, error;
            ASSERT_TRUE(OwnLevels::ReadMap(EditorSession::LevelFile(chapter, level), text, error)) << error;
            const std::vector<MapProblem> problems = MapChecks::CheckText(text, "shipped");
            EXPECT_TRUE(problems.empty()) << chapter << "-" << level << ": " << problems.front().message;
        }
}

TEST_F(EditorTest, CalibrateSetsTheMedalTimesByTheAutopilotAndKeepsItsRunAsTheGhost) {
    // Points the calibration at the autopilot program named by the build, replacing a value that
    // may already be set.
    setenv("GHOSTRIDGE_AUTOPILOT", GHOSTRIDGE_AUTOPILOT, 1);
    // The map lies in the player's own levels under the name Flat, and the ghost checked below is
    // found by that same name.
    file = OwnLevels::MapFile("Flat");
    std::filesystem::create_directories(OwnLevels::Folder());
    std::ofstream(file) << LevelDocument::NewLevelText("Flat");
    EditorSession::Open(file);
    ASSERT_TRUE(engine->LoadSceneNow(EditorSession::SceneIndex()));
    engine->RunFrames(2);
    LevelEditor* e = LevelEditor::Instance();
    ASSERT_NE(e, nullptr);
    const std::vector<float> before = e->mapInfo()->levelTime;
    auto waitForIt = [&] {
        // The autopilot runs in real time beside the editor's frames.
        for (int i = 0; i < 1200 && e->calibration().running(); ++i) {
            // Sleeping 50 ms a round gives the autopilot time to work; 1200 rounds end the wait
            // after about a minute if it hangs.
            engine->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        engine->RunFrames(1);
    };

    // Canceled: nothing changes, and the search stops.
    ASSERT_TRUE(e->Calibrate(60)) << e->status();
    EXPECT_TRUE(e->calibration().running());
    engine->RunFrames(1);
    e->CancelCalibration();
    EXPECT_EQ(e->calibration().state(), EditorCalibration::State::Canceled);
    EXPECT_EQ(e->mapInfo()->levelTime, before);
    EXPECT_EQ(e->undoDepth(), 0u);

    // A short search on a short map: the medals follow its time, its run is the level's ghost.
    // The real autopilot runs, so this takes its budget (the first planner finishes this map with
    // three stars in half a second on one core; a sanitized build is several times slower).
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kBudget = 8;
#else
    constexpr int kBudget = 3;
#endif
    ASSERT_TRUE(e->Calibrate(kBudget)) << e->status();
    waitForIt();
    ASSERT_EQ(e->calibration().state(), EditorCalibration::State::Succeeded) << e->status();
    const float best = e->calibration().bestTime();
    EXPECT_GT(best, 4.0f);
    // The limits in the map must be those worked out from the time the search proved, not from the
    // time left in the template.
    EXPECT_EQ(e->mapInfo()->levelTime, EditorCalibration::MedalLimits(best));
    EXPECT_LT(e->mapInfo()->GetMedalLevel(best), 4);
    EXPECT_EQ(e->mapInfo()->GetMedalLevel(best), 3) << "the proven run earns gold";
    EXPECT_EQ(e->undoDepth(), 1u) << "one edit, undone like any";
    EXPECT_TRUE(e->dirty());
    ASSERT_TRUE(std::filesystem::exists(OwnLevels::DefaultGhostFile("Flat")));
    const JSONParseResult ghost = JSONBinary::LoadFile(OwnLevels::DefaultGhostFile("Flat"));
    EXPECT_GT(ghost.node["PosData"].Count(), 60) << "a replay of the run, as the race writes one";

    // The shipped ratios, as scripts/gen-levels rounds them.
    EXPECT_EQ(EditorCalibration::MedalLimits(17.93f), (std::vector<float>{34, 27, 22}));
    EXPECT_EQ(EditorCalibration::MedalLimits(10.0f), (std::vector<float>{19, 15, 12}));

    // A level with no file yet is not calibrated: it asks for a name first.
    e->NewLevel();
    // The medal times and the ghost belong to a saved level, so without a file the call returns
    // false and raises the same request as Ctrl+S does.
    EXPECT_FALSE(e->Calibrate(2));
    EXPECT_TRUE(e->TakeSaveAsRequest());
}
