// The level editor run headless: opening and saving maps byte for byte, commands, field edits and
// point drags with undo and redo, the map checks, play-tests in the same process, and the prompt
// before quitting with unsaved changes.

#include "platform/core/ComponentRegistry.h"
#include "platform/core/EngineModule.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "race/FinishPointCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "race/StarCon.h"
#include "tests/race/RaceFixture.h"
#include "tools/MapLineConfig.h"
#include "tools/editor/EditorPlaytest.h"
#include "tools/editor/EditorSession.h"
#include "tools/editor/LevelEditor.h"
#include "tools/editor/MapChecks.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {
// Drives LevelEditor on a copy of a chapter-1 map and measures it by the map's text: after undo
// and save, the text is compared with the bytes read at opening. EditorTest::Open makes the copy,
// loads the editor scene and returns the live editor; tests then call it directly or press keys
// and run frames. An edit rebuilds the map's objects, so tests look them up by name again
// afterwards. Two tests go on to race the edited map, and MapChecksTest works without the editor,
// on templates broken in one way at a time.
std::string ReadFile(const std::string& path) {
    // Binary mode keeps the line endings as stored, which the byte comparisons rely on. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Compares line by line at the same position, so it is not a diff: an inserted line also shifts
// those after it. "a, b" against "a, c, d" gives 2, one for the changed line and one for the extra
// line.
int DifferentLines(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string la, lb;
    int differ = 0;
    while (true) {
        // Both streams are read before either result is looked at, which keeps them in step.
        const bool ha = static_cast<bool>(std::getline(x, la)), hb = static_cast<bool>(std::getline(y, lb));
        if (!ha && !hb)
            return differ;
        // A read past the end can leave the previous line in its string, so the texts count as
        // equal only when both reads succeeded.
        differ += !(ha && hb && la == lb);
    }
}

// The window asking to close, once.
class CloseOnce final : public EngineModule {
public:
    bool armed = false;
    // Returning false asks the engine to quit. The flag is cleared first, so each arming makes a
    // single request and the frames after it run on.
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
        // A fixed size keeps the conversions between screen and world the same on every run.
        Screen::SetSize(1280, 720);
        // The engine owns the module; closer is kept only so that a test can arm it.
        closer = new CloseOnce;
        engine->AddModule(std::unique_ptr<EngineModule>(closer));
    }
    // A copy of a chapter-1 map to edit, opened in the editor.
    LevelEditor* Open(int level) {
        // The copy keeps the Map1_N name, because the session reads from it which level a
        // play-test races as.
        file = dataDir + "/Map1_" + std::to_string(level) + ".json";
        std::filesystem::create_directories(dataDir);
        std::filesystem::copy_file(EditorSession::LevelFile(1, level), file,
                                   std::filesystem::copy_options::overwrite_existing);
        original = ReadFile(file);
        EditorSession::Open(file);
        // EXPECT is used because ASSERT needs a function that returns void. Callers test the
        // returned editor where it matters.
        EXPECT_TRUE(engine->LoadSceneNow(EditorSession::SceneIndex()));
        engine->RunFrames(2);
        return LevelEditor::Instance();
    }
    // Returns the first object of that name, or null. The pointer is good only until the next
    // edit.
    GameObject* Object(LevelEditor& e, const std::string& name) {
        for (auto [go, depth] : e.MapObjects())
            if (go->name() == name)
                return go;
        return nullptr;
    }
    // Full throttle until the race ends; the clock of the finish, or -1.
    float RaceToTheFinish() {
        Input::PressKey(KeyCode::UpArrow);
        // The limit of 5400 frames keeps a race that never ends from hanging the test.
        for (int frame = 0; frame < 90 * 60; ++frame) {
            engine->RunFrames(1);
            // The first frames are not judged, since isStartGame can still be false before the
            // race is under way.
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
        EXPECT_TRUE(e->checks().empty()) << e->checks().front();
        // With the copy gone, the bytes compared below can only come from Save.
        std::filesystem::remove(file);
        ASSERT_TRUE(e->Save());
        EXPECT_EQ(ReadFile(file), original);
        // The temporary file name carries the process id; a finished save must leave no such file
        // beside the map.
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
    // The setters capture config by reference, so the assignment inside the loop also redirects
    // them to the rebuilt component. A captured copy of the pointer would write to an object that
    // no longer exists.
    for (auto [name, set] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"editorCircle", [&] { config->editorCircle = true; }},
             {"circleFrom", [&] { config->circleFrom = 20; }},
             {"circleRaidus", [&] { config->circleRaidus = 30; }},
             {"circlePoint", [&] { config->circlePoint = 5; }}}) {
        config = Object(*e, "Road0")->GetComponent<MapLineConfig>(); // each edit rebuilds the map
        set();
        // CommitField comes after the setter because it takes the value the component now holds
        // into the map's text, as one undo step.
        e->CommitField(*config, *type->FindField(name));
    }
    config = Object(*e, "Road0")->GetComponent<MapLineConfig>();
    EXPECT_TRUE(config->editorCircle);
    EXPECT_EQ(config->circlePoint, 5);
    // This is a substring match, so it accepts 30 and 30.0 alike.
    EXPECT_NE(e->text().find("\"circleRaidus\": 30"), std::string::npos);
    ASSERT_TRUE(e->RunLineCommand(*config, LineCommand::Circle));
    road = Object(*e, "Road0");
    // circlePoint is 5, so the arc adds five points to the line.
    EXPECT_EQ(LevelEditor::LineOf(*road)->positionCount(), before + 5);
    EXPECT_FALSE(road->GetComponent<MapLineConfig>()->editorCircle) << "the command disarms its section";
    EXPECT_TRUE(e->dirty());
    EXPECT_EQ(e->undoDepth(), 6u); // the component, four fields, the arc

    const std::string edited = e->text();
    // Six undos match the six steps counted above; one fewer would leave the added component in
    // the text.
    for (int i = 0; i < 6; ++i)
        e->Undo();
    EXPECT_EQ(e->text() + "", original);
    EXPECT_FALSE(e->dirty());
    EXPECT_EQ(LevelEditor::LineOf(*Object(*e, "Road0"))->positionCount(), before);
    for (int i = 0; i < 6; ++i)
        e->Redo();
    EXPECT_EQ(e->text(), edited);
    // A new edit after undoing drops what could have been redone.
    e->Undo();
    e->MovePoint(*Object(*e, "Road0"), 0, Vector3(0, -1, -10));
    EXPECT_FALSE(e->canRedo());
}

TEST_F(EditorTest, AHundredAndTwentyEditsAllUndo) {
    LevelEditor* e = Open(2);
    // The edits go round points 0 to 9 twelve times with a new height each time: the first sets y
    // 0.1 and z -10, the last y 12 and z 8. Each one therefore changes the text, and repeated
    // moves of one point must stay separate steps.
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
    // The fields are set on the live component without CommitField, so they add no undo step of
    // their own and the text does not change with them.
    config->isEnableCopy = true;
    config->copyFrom = 2;
    config->copyTo = 500;
    // Taken after the component was added, so that the comparison below covers the refused command
    // alone.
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
    // The pointer rests on the point for a frame before the press, so that the drag starts exactly
    // there.
    Input::SetMousePosition(s.x, s.y);
    engine->RunFrames(1);
    Input::PressMouseButton(0);
    engine->RunFrames(1);
    EXPECT_EQ(e->selectedPoint(), 40);
    // The drop position is worked out in world space up front, and the moved point is held against
    // it.
    const Vector3 target = e->ScreenToWorld(s.x + 30, s.y + 45);
    // The drag stops halfway for a frame, so the single undo step checked below covers two
    // separate movements.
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
    // The comparison is exact: undo has to bring back the same floats, not merely close ones.
    EXPECT_EQ(LevelEditor::LineOf(*Object(*e, "Road0"))->positions[40], p);
}

TEST_F(EditorTest, PointKeysAddAndRemovePoints) {
    LevelEditor* e = Open(1);
    GameObject* road = Object(*e, "Road1");
    const std::vector<Vector3> pts = LevelEditor::LineOf(*road)->positions;
    e->Select(road, 3);
    // With point 3 selected, N puts a new point halfway between points 3 and 4. It becomes index 4
    // and is selected, so the Delete below removes that very point.
    Input::PressKey(KeyCode::N);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::N);
    engine->RunFrames(1);
    auto now = LevelEditor::LineOf(*Object(*e, "Road1"))->positions;
    ASSERT_EQ(now.size(), pts.size() + 1);
    EXPECT_EQ(now[4], (pts[3] + pts[4]) * 0.5f);
    EXPECT_EQ(e->selectedPoint(), 4);
    Input::PressKey(KeyCode::Delete);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::Delete);
    engine->RunFrames(1);
    EXPECT_EQ(LevelEditor::LineOf(*Object(*e, "Road1"))->positions, pts);
    // Adding and then deleting are two edits, yet the text must come back byte for byte, with no
    // number spelled differently.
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
    // Panning is right when the world point under the pointer at the press is still under it after
    // the move of 100 and -50 pixels.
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
    EXPECT_LT(cam->orthographicSize, framed);
    const Vector3 still = e->ScreenToWorld(700, 350);
    EXPECT_NEAR(still.z, under.z, 1e-2f);
    // F returns to the framing the map had when it was opened, in both size and position.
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
    // The click lands a few pixels off the centre, so picking has to allow some distance.
    // Selecting rebuilds nothing, which is why star can still be compared afterwards.
    e->ClickAt(s.x + 3, s.y - 2);
    EXPECT_EQ(e->selected(), star);
    LineRenderer* line = LevelEditor::LineOf(*Object(*e, "Road1"));
    const Vector3 a = e->WorldToScreen(line->transform()->TransformPoint(line->positions[5]));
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
    // Only the height of one point changes, which is why the saved file differs from the original
    // in a single line.
    e->MovePoint(*road, line->positionCount() - 1, last);
    ASSERT_TRUE(e->Save());
    const std::string saved = ReadFile(file);
    EXPECT_EQ(saved, e->text());
    EXPECT_EQ(DifferentLines(original, saved), 1);
    EXPECT_FALSE(e->dirty());

    // The race of the map as the editor holds it, then of the file the loader reads back.
    const std::string edited = e->text();
    float times[2] = {};
    for (int run = 0; run < 2; ++run) {
        NewEngine();
        auto tpl = run == 0 ? Template::Parse(edited, "edited") : Template::LoadFile(file, file);
        ASSERT_NE(tpl, nullptr);
        // The override makes the level's resource name lead to this template, so StartLevel(1, 1)
        // races it instead of the stored map.
        Resources::Override(typeid(Template), "MapObject/Map/Map1_1", tpl);
        StartLevel(1, 1);
        times[run] = RaceToTheFinish();
    }
    // Two failed races would both give -1 and compare equal, so this first makes sure that a
    // finish was reached.
    EXPECT_GT(times[0], 10.0f);
    // Exact equality is meant: the same map and the same input must give the same clock, whether
    // the map was parsed from memory or read from the file.
    EXPECT_EQ(times[0], times[1]);
}

TEST_F(EditorTest, PlayTestRacesTheEditedMapAndComesBack) {
    LevelEditor* e = Open(1);
    GameObject* road = Object(*e, "Road1");
    const int index = LevelEditor::LineOf(*road)->positionCount() - 1;
    Vector3 last = LevelEditor::LineOf(*road)->positions.back();
    last.y += 2;
    e->MovePoint(*road, index, last);
    // The selection is made after the edit so that the return from the race can be checked to
    // restore it.
    e->Select(Object(*e, "Star2"));
    const std::string text = e->text();
    e->PlayTest();
    engine->RunFrames(3);
    ASSERT_NE(gc(), nullptr) << "the race scene runs";
    // The editor does not exist during the race, so e must not be used until it is fetched again
    // below.
    EXPECT_EQ(LevelEditor::Instance(), nullptr);
    GameObject* raced = gc()->groundManager->firstRoad.Get();
    ASSERT_NE(raced, nullptr);
    EXPECT_EQ(raced->transform()->Find("Road1")->GetComponent<LineRenderer>()->positions.back(), last)
        << "the race drives the map as edited, before it is saved";
    EXPECT_EQ(ReadFile(file), original);

    // F5 ends the play-test. The editor that comes back is a new instance holding the old text,
    // undo step and selection.
    Input::PressKey(KeyCode::F5);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::F5);
    engine->RunFrames(3);
    e = LevelEditor::Instance();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(), text);
    EXPECT_TRUE(e->dirty());
    EXPECT_EQ(e->undoDepth(), 1u);
    EXPECT_EQ(e->selected(), Object(*e, "Star2"));
    // A template loaded from the edited copy would name a path inside dataDir.
    EXPECT_EQ(Resources::Load<Template>("MapObject/Map/Map1_1")->file().find(dataDir), std::string::npos)
        << "the race's own map is back";
}

TEST_F(EditorTest, ClosingWithUnsavedChangesAsksFirst) {
    LevelEditor* e = Open(1);
    e->MovePoint(*Object(*e, "Road0"), 0, Vector3(0, 1, -10));
    // The close request arrives at the start of the frame; with unsaved changes it has to end in
    // the prompt instead of a quit.
    closer->armed = true;
    engine->RunFrames(1);
    EXPECT_FALSE(engine->quitRequested());
    EXPECT_TRUE(e->exitPromptOpen());
    e->AnswerExitPrompt(2); // stay
    EXPECT_FALSE(e->exitPromptOpen());
    EXPECT_FALSE(engine->quitRequested());
    // Staying used up the first request, so closing has to be asked for again.
    closer->armed = true;
    engine->RunFrames(1);
    e->AnswerExitPrompt(1); // quit without saving
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_EQ(ReadFile(file), original);
}

TEST_F(EditorTest, ClosingWithNothingToLoseQuitsAtOnce) {
    Open(1);
    // No edit was made, so the same request as in the test above quits within the frame and no
    // answer is needed.
    closer->armed = true;
    engine->RunFrames(1);
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(EditorTest, NewLevelFromTheTemplateIsPlayableAndSaves) {
    LevelEditor* e = Open(1);
    e->NewLevel();
    EXPECT_TRUE(e->checks().empty()) << e->checks().front();
    EXPECT_TRUE(e->path().empty());
    // The new level has no path yet, so Save has nowhere to write and must refuse; SaveAs gives it
    // one.
    EXPECT_FALSE(e->Save()) << "a new level is not saved over the file it replaced";
    EXPECT_EQ(ReadFile(file), original);
    EXPECT_EQ(e->mapRoot()->GetComponentsInChildren<StarCon>(true).size(), 3u);
    ASSERT_NE(e->mapRoot()->GetComponentInChildren<FinishPointCon>(true), nullptr);
    ASSERT_TRUE(e->SaveAs(dataDir + "/MapNew.json"));
    LevelDocument reread;
    ASSERT_TRUE(reread.LoadFile(dataDir + "/MapNew.json", nullptr));
    EXPECT_EQ(reread.Text(), e->text());
    // Taking the new level back restores text and path together, even though SaveAs has changed
    // the path in between.
    e->Undo();
    EXPECT_EQ(e->text(), original);
    EXPECT_EQ(e->path(), file) << "undoing the new level brings its file back";
}

TEST(MapChecksTest, NamesWhatMakesAMapUnplayable) {
    Debug::SetEchoToStderr(false);
    RegisterAllComponents();
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    o.openLogFile = false;
    Engine engine(o);
    using Json = nlohmann::ordered_json;
    // The child indices follow the new level's order: 0 is Road0, 1 to 3 are Star0 to Star2, 4 is
    // the finish. The distances are measured from the road's top at 0.5: a star at 25.0 is 24.5
    // above it, one at -1.0 is 1.5 under it.
    struct Case {
        const char* what;
        std::function<void(Json&)> breakIt;
        const char* message;
    } cases[] = {
        {"no finish", [](Json& m) { m["children"].erase(4); }, "finish missing"},
        {"a star far above the road", [](Json& m) { m["children"][2]["transform"]["position"][1] = 25.0; },
         "Star1 is 24.5 m above the road"},
        {"a star inside the road", [](Json& m) { m["children"][1]["transform"]["position"][1] = -1.0; },
         "Star0 is 1.5 m under the road's top"},
        {"a star past the road's end", [](Json& m) { m["children"][3]["transform"]["position"][2] = 400.0; },
         "Star2 is off the road"},
        {"a line of one point",
         [](Json& m) {
             // The line keeps one point, and the message repeats that count in brackets.
             m["children"][0]["components"][0]["positions"] = Json::array({Json::array({0, 0, 0})});
         },
         "Road0: a line of fewer than two points (1)"},
        {"two stars", [](Json& m) { m["children"].erase(3); }, "2 stars: a level has three"},
        {"no MapInfo", [](Json& m) { m["components"] = Json::array(); }, "MapInfo missing"},
    };
    const Json fresh = Json::parse(LevelDocument::NewLevelText("MapNew"));
    {
        // The untouched level has to pass first; otherwise a finding below could not be blamed on
        // the break.
        GameObject* ok = Instantiate(Template::Parse(fresh.dump(), "fresh"));
        EXPECT_TRUE(MapChecks::Run(*ok).empty());
        DestroyImmediate(ok);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case breaks its own copy, so the damage does not add up from case to case.
        Json map = fresh;
        c.breakIt(map);
        GameObject* root = Instantiate(Template::Parse(map.dump(), c.what));
        ASSERT_NE(root, nullptr);
        const std::vector<std::string> found = MapChecks::Run(*root);
        ASSERT_FALSE(found.empty());
        // One break can lead to several findings, so the expected message may stand anywhere in
        // the list.
        bool named = false;
        for (const std::string& m : found)
            named = named || m.find(c.message) != std::string::npos;
        EXPECT_TRUE(named) << found.front();
        DestroyImmediate(root);
    }
    Debug::SetEchoToStderr(true);
}

TEST_F(EditorTest, ABrokenMapFileIsLeftAloneAndSaidSo) {
    std::filesystem::create_directories(dataDir);
    file = dataDir + "/Broken.json";
    // The text stops inside the children array, so it cannot be parsed. The temporary stream
    // closes at the end of this statement, which puts the text on disk before the session opens
    // the file.
    std::ofstream(file) << "{\"name\": \"Map\", \"children\": [";
    EditorSession::Open(file);
    ASSERT_TRUE(engine->LoadSceneNow(EditorSession::SceneIndex()));
    engine->RunFrames(2);
    LevelEditor* e = LevelEditor::Instance();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->statusIsError());
    EXPECT_NE(e->status().find("Broken.json"), std::string::npos) << e->status();
    EXPECT_TRUE(Debug::HasLineContaining("editor: cannot open"));
    // Saving is refused after a failed opening; otherwise it would replace the damaged text that
    // someone may still want to repair.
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
    for (const Case& c : cases) {
        EditorSession::Open(c.arg);
        const EditorSession& s = EditorSession::Get();
        EXPECT_EQ(s.playChapter, c.chapter) << c.arg;
        EXPECT_EQ(s.playLevel, c.level) << c.arg;
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(s.path.rfind(Resources::root(), 0) == 0, c.underAssets) << s.path;
    }
}
