// The name field of the settings screen and the leaderboard screen above it, played by the real
// binary from a script: typing, Enter and Escape reach the field or the overlay, not the panel
// underneath, and the new name is kept in the profile.

#include "tests/RunCommand.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

TEST(SettingsScript, TheNameIsTypedInTheSettingsAndTheOverlaysKeepTheirKeys) {
    std::string tmpl = (fs::temp_directory_path() / "ghostridge-name-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const std::string cmd = std::string(GHOSTRIDGE_BIN) + " --headless --no-ads --data-dir '" + dir.string() +
                            "' --script '" GHOSTRIDGE_TEST_FIXTURES "/scripts/services-settings.txt' 2>&1";
    const CommandResult run = RunCommand(cmd);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << OutputTail(out);
    std::ifstream in(dir / "Leaderboards.json");
    std::stringstream profile;
    profile << in.rdbuf();
    std::string e20;
    for (int i = 0; i < 20; ++i)
        e20 += "\xc3\xa9";
    EXPECT_NE(profile.str().find("\"name\": \"" + e20 + "\""), std::string::npos) << profile.str();
    fs::remove_all(dir);
}

// Offscreen (GL, no display) with no xdg-open on PATH: the toasts tell the truth, and the shared
// text is kept in the data folder.
TEST(SettingsScript, ShareAndRateUsSayWhatReallyHappened) {
    std::string tmpl = (fs::temp_directory_path() / "ghostridge-answers-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    fs::create_directories(dir / "bin");
    const std::string cmd = "PATH='" + (dir / "bin").string() + "' " + std::string(GHOSTRIDGE_BIN) +
                            " --offscreen --no-ads --data-dir '" + (dir / "data").string() +
                            "' --script '" GHOSTRIDGE_TEST_FIXTURES "/scripts/services-answers.txt' 2>&1";
    const CommandResult run = RunCommand(cmd);
    if (run.output.find("cannot open the game window") != std::string::npos)
        GTEST_SKIP() << "no OpenGL here: " << run.output;
    EXPECT_EQ(run.exitCode, 0) << OutputTail(run.output);
    int texts = 0;
    for (const auto& e : fs::directory_iterator(dir / "data" / "Shares"))
        texts += e.path().extension() == ".txt";
    EXPECT_EQ(texts, 1);
    fs::remove_all(dir);
}
