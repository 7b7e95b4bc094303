// The whole game flow through the real binary, headless, as a first-time player plays it: the
// car screen, the level selection, the help before the first race, a finished race, the next
// level, home and Escape back to the car screen (tests/fixtures/scripts/first-time-player.txt).

#include "tests/RunCommand.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(FirstTimePlayerTest, PlaysFromTheCarScreenThroughTwoLevelsAndBack) {
    std::string tmpl = (fs::temp_directory_path() / "ghostridge-first-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    // House ads are drawn by chance when a race screen closes; their own tests cover them, and
    // a card over the HUD would make this walk through the menus depend on the draw.
    const std::string cmd = std::string(GHOSTRIDGE_BIN) + " --headless --no-ads --data-dir '" +
                            (dir / "data").string() +
                            "' --script '" GHOSTRIDGE_TEST_FIXTURES "/scripts/first-time-player.txt' 2>&1";
    const CommandResult run = RunCommand(cmd);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << OutputTail(out);
    EXPECT_EQ(out.find("content error"), std::string::npos) << out;
    fs::remove_all(dir);
}
