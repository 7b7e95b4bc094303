// The start screen through the real binary, headless: a level button takes the player to that
// level's race through the clearing scene, and the screen itself loads cleanly.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

// Button 3 must lead to level 1-3, which is checked twice: by the scene and by the level text on
// the race screen.
TEST(StartScreenTest, ALevelButtonStartsThatLevelsRace) {
    std::string tmpl = (fs::temp_directory_path() / "ghostridge-start-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    // The one-second wait leaves time to pass through the scene in between before Game1 is
    // expected.
    std::ofstream(dir / "start.txt") << "wait 2\n"
                                        "expect-scene Main\n"
                                        "click StartScreen/Level3\n"
                                        "wait 1s\n"
                                        "expect-scene Game1\n"
                                        "expect-text BattleUI/Top/Level 1-3\n"
                                        "quit\n";
    const std::string cmd = std::string(GHOSTRIDGE_BIN) + " --headless --data-dir '" +
                            (dir / "data").string() + "' --script '" + (dir / "start.txt").string() +
                            "' 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    // Reads to the end before pclose, so the game cannot block on a full pipe while the test waits
    // for it to exit.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = pclose(p);
    // A run ended by a signal has no exit code; it counts as -1 and fails with its output shown.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << out;
    EXPECT_EQ(out.find("content error"), std::string::npos) << out;
    fs::remove_all(dir);
}
