// Runs the real ghostridge binary headless with automation scripts.

#include "tests/RunCommand.h"
#include "tools/editor/LevelDocument.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
class GhostridgeBinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ghostridge-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string WriteScript(const std::string& text) {
        const fs::path p = dir / "drive.txt";
        std::ofstream(p) << text;
        return p.string();
    }

    // stdout and stderr together
    CommandResult Start(const std::string& args) {
        return RunCommand(std::string(GHOSTRIDGE_BIN) + " --data-dir '" + (dir / "data").string() + "' " +
                          args + " 2>&1");
    }

    fs::path dir;
};
} // namespace

TEST_F(GhostridgeBinaryTest, HeadlessFramesExitCleanly) {
    const CommandResult r = Start("--headless --frames 10");
    EXPECT_EQ(r.exitCode, 0) << OutputTail(r.output);
    EXPECT_TRUE(fs::exists(dir / "data" / "ghostridge.log"));
}

TEST_F(GhostridgeBinaryTest, AScriptDrivesScenesAndChecksTheLog) {
    const std::string script = WriteScript(R"(# boot into the menu, then jump into a race scene
expect-scene Main
expect-log "gamedata"
expect-no-pref BattleCarID
keydown Up
wait 5
keyup Up
load Game3
wait 1
expect-scene Game3
load 0
wait 0.1s
expect-scene Main
quit 0
)");
    const CommandResult r = Start("--headless --script '" + script + "'");
    EXPECT_EQ(r.exitCode, 0) << OutputTail(r.output);
}

TEST_F(GhostridgeBinaryTest, AFailedExpectationSaysWhichLineAndExitsNonZero) {
    const std::string script = WriteScript("wait 2\nexpect-scene Game1\nquit 0\n");
    const CommandResult r = Start("--headless --script '" + script + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("drive.txt:2: expected the active scene 'Game1', found 'Main'"),
              std::string::npos)
        << r.output;
}

TEST_F(GhostridgeBinaryTest, ScreenshotWithoutARendererFails) {
    const std::string script = WriteScript("screenshot shot.png\n");
    const CommandResult r = Start("--headless --script '" + script + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("no renderer"), std::string::npos) << r.output;
}

TEST_F(GhostridgeBinaryTest, LevelOptionStartsTheChaptersRaceScene) {
    const std::pair<std::string, std::string> table[] = {{"1-3", "Game1"}, {"1-8", "Game1"}};
    for (const auto& [level, scene] : table) {
        const std::string script = WriteScript("expect-scene " + scene + "\n");
        const CommandResult r = Start("--headless --level " + level + " --script '" + script + "'");
        EXPECT_EQ(r.exitCode, 0) << level << ": " << OutputTail(r.output);
    }
}

TEST_F(GhostridgeBinaryTest, BadCommandLinesAndScriptsExitWithUsageErrors) {
    EXPECT_EQ(Start("--frames nine").exitCode, 2);
    // What the options name must exist: a level without a map, a car without a template, a data
    // folder that is a file, a script that is a folder or a FIFO.
    const fs::path file = dir / "a-file";
    std::ofstream(file) << "x";
    const fs::path fifo = dir / "a-fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "a-folder");
    auto script = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"--headless --frames 1 --level 9-1", "--level 9-1: no such level"},
        {"--headless --frames 1 --level 1048576-1", "--level 1048576-1: no such level"},
        {"--headless --frames 1 --level 1-1 --car 9", "--car 9: no such car"},
        {"--headless --frames 1 --level 1-1 --car 999", "--car 999: no such car"},
        {"--headless --frames 1 --car 10", "--car 10: no such car"},
        {"--headless --frames 1 --data-dir '" + file.string() + "'", "is not a folder"},
        {"--headless --frames 1 --script '" + (dir / "a-folder").string() + "'",
         "is a folder, not a script file"},
        {"--headless --frames 1 --script '" + fifo.string() + "'", "is not a regular file"},
        {"--headless --script '" + script("quit256.txt", "quit 256\n") + "'",
         "quit takes an exit code from 0 to 255"},
        {"--headless --script '" + script("quit-1.txt", "quit -1\n") + "'",
         "quit takes an exit code from 0 to 255"},
        {"--headless --script '" +
             script("junk.txt", "d\x1b[2J\xff\x01"
                                "ance\n") +
             "'",
         "junk.txt:1: unknown command 'd\\x1b[2J\\xff\\x01ance'"},
    };
    for (const Case& c : cases) {
        const CommandResult r = Start(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
        EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << "raw escape byte echoed";
    }

    EXPECT_EQ(Start("--headless --script '" + (dir / "missing.txt").string() + "'").exitCode, 2);
    const CommandResult r = Start("--headless --script '" + WriteScript("dance\n") + "'");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("drive.txt:1: unknown command 'dance'"), std::string::npos) << r.output;
}

// With a real audio device asked for (not headless), a machine without a sound card shows our
// one line and none of the audio libraries' own.
TEST_F(GhostridgeBinaryTest, NoSoundCardIsOneLineOfOursAndNoneOfTheLibraries) {
    const CommandResult r = Start("--offscreen --frames 2");
    if (r.output.find("renderer:") == std::string::npos)
        GTEST_SKIP() << "no OpenGL here: " << r.output;
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("AL lib"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[ALSOFT]"), std::string::npos) << r.output;
}

TEST_F(GhostridgeBinaryTest, EditorPlayTestsALevelAndComesBack) {
    const std::string script =
        WriteScript("wait 2\nexpect-scene Editor\ntap F5\nwait 30\nexpect-scene Game1\n"
                    "tap F5\nwait 5\nexpect-scene Editor\nquit 0\n");
    const CommandResult r = Start("--headless --editor 1-1 --script '" + script + "'");
    EXPECT_EQ(r.exitCode, 0) << OutputTail(r.output);
    EXPECT_NE(r.output.find("editor: play-testing"), std::string::npos) << r.output;
}

TEST_F(GhostridgeBinaryTest, PlayCopiesAMapIntoMyLevelsAndRacesIt) {
    const fs::path map = dir / "maps" / "Flat.json";
    fs::create_directories(map.parent_path());
    std::ofstream(map) << LevelDocument::NewLevelText("Flat");
    const std::string script = WriteScript(R"(wait 30
expect-scene Game1
expect-text BattleUI/Top/Level Flat
keydown Up
wait 20s
keyup Up
wait 30
expect-pref int my/Flat/lvComplete 1
expect-no-pref lvComplete1_1
quit 0
)");
    const CommandResult r = Start("--headless --play '" + map.string() + "' --script '" + script + "'");
    EXPECT_EQ(r.exitCode, 0) << OutputTail(r.output);
    std::ifstream copied(dir / "data" / "Levels" / "Flat.json");
    std::stringstream bytes;
    bytes << copied.rdbuf();
    EXPECT_EQ(bytes.str(), LevelDocument::NewLevelText("Flat"));
    EXPECT_TRUE(fs::exists(dir / "data" / "Editor" / "Replay" / "Levels" / "Flat.json")) << "its own ghost";

    // A damaged map: the menu, one toast, nothing copied.
    std::ofstream(dir / "maps" / "Broken.json") << "{\"name\": ";
    const std::string stay =
        WriteScript("wait 30\nexpect-scene Main\nexpect-log Broken.json: bad JSON\nquit 0\n");
    const CommandResult bad =
        Start("--headless --play '" + (dir / "maps" / "Broken.json").string() + "' --script '" + stay + "'");
    EXPECT_EQ(bad.exitCode, 0) << OutputTail(bad.output);
    EXPECT_FALSE(fs::exists(dir / "data" / "Levels" / "Broken.json"));
}
