// The race screens through the real binary: a script taps the HUD's pause button offscreen and
// finds the pause screen up; a click the player could not make fails the script.

#include "tests/RunCommand.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
class UIScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ghostridge-ui-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the script; output is stdout and stderr together.
    int Run(const std::string& mode, const std::string& script, std::string& output) {
        const fs::path file = dir / "drive.txt";
        std::ofstream(file) << script;
        const std::string cmd = std::string(GHOSTRIDGE_BIN) + " " + mode + " --level 1-1 --data-dir '" +
                                (dir / "data").string() + "' --script '" + file.string() + "' 2>&1";
        const CommandResult r = RunCommand(cmd);
        output += r.output;
        return r.exitCode;
    }

    fs::path dir;
};
} // namespace

TEST_F(UIScriptTest, ClickingPauseOffscreenOpensThePauseScreen) {
    std::string out;
    const fs::path shot = dir / "paused.png";
    const int code = Run("--offscreen",
                         "wait 20\n"
                         "expect-inactive PauseUI\n"
                         "expect-text BattleUI/Status/LevelBadge/Level 1-1\n"
                         "click BattleUI/Corner/Pause\n"
                         "wait 3\n"
                         "expect-active PauseUI\n"
                         "screenshot " +
                             shot.string() + "\n",
                         out);
    if (out.find("cannot open the game window") != std::string::npos)
        GTEST_SKIP() << "no OpenGL here: " << out;
    EXPECT_EQ(code, 0) << OutputTail(out);
    EXPECT_TRUE(fs::exists(shot)) << out;
}

TEST_F(UIScriptTest, FailedClicksAndExpectationsNameTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"wait 5\nclick BattleUI/NoSuchButton\n", "drive.txt:2: cannot click 'BattleUI/NoSuchButton'"},
        // The pause screen is there but hidden: a player could not tap it.
        {"wait 5\nclick PauseUI/Panel/Continue\n", "drive.txt:2: cannot click 'PauseUI/Panel/Continue'"},
        {"wait 5\nexpect-active PauseUI\n", "drive.txt:2: expected 'PauseUI' to be active"},
        {"wait 5\nexpect-text BattleUI/Status/LevelBadge/Level 9-9\n",
         "drive.txt:2: expected the text of 'BattleUI/Status/LevelBadge/Level'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string out;
        EXPECT_EQ(Run("--headless", c.script, out), 1) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
}

// expect-layout checks the screens up at that moment, headless: the HUD and the pause screen
// pass at any supported shape; on a window narrower than the house banner the banner's words
// run past it, and the script fails naming the line, the window and the element.
TEST_F(UIScriptTest, ExpectLayoutPassesWholeScreensAndNamesWhatIsWrong) {
    std::string out;
    EXPECT_EQ(Run("--headless --size 1024x768",
                  "wait 20\nexpect-layout\nclick BattleUI/Corner/Pause\nwait 20\nexpect-layout\n", out),
              0)
        << OutputTail(out);
    out.clear();
    EXPECT_EQ(Run("--headless --size 320x240", "wait 20\nexpect-layout\n", out), 1) << OutputTail(out);
    EXPECT_NE(out.find("drive.txt:2: the layout has"), std::string::npos) << OutputTail(out);
    EXPECT_NE(out.find("at 320x240"), std::string::npos) << OutputTail(out);
    EXPECT_NE(out.find("outside: HouseBanner/Banner"), std::string::npos) << OutputTail(out);
}
