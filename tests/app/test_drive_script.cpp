// A whole level played by the real ghostridge binary from a drive script: the race finishes,
// the replay lands on disk and the level's records are what the script expects.

#include "tests/RunCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
class DriveScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ghostridge-drive-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the binary; exit code and everything it printed.
    int Run(const std::string& args, std::string& output) {
        const std::string cmd =
            std::string(GHOSTRIDGE_BIN) + " --data-dir '" + dir.string() + "' " + args + " 2>&1";
        const CommandResult r = RunCommand(cmd);
        output += r.output;
        return r.exitCode;
    }

    fs::path dir;
};
} // namespace

TEST_F(DriveScriptTest, FullThrottleFinishesLevelOneOneAndSavesTheReplay) {
    const std::string script = std::string(GHOSTRIDGE_TEST_FIXTURES) + "/scripts/drive-1-1.txt";
    std::string output;
    const int code = Run("--headless --level 1-1 --car 6 --script '" + script + "'", output);
    ASSERT_EQ(code, 0) << output;
    // The run's analytics are in the data folder, one JSON line per event.
    std::ifstream events(dir / "analytics.jsonl");
    const std::string lines((std::istreambuf_iterator<char>(events)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find(R"("name":"Level_Complete","params":{"BigLevel":1,"SmallLevel":1,"Star":3)"),
              std::string::npos)
        << lines;
    EXPECT_TRUE(fs::exists(dir / "Editor" / "Replay" / "Replay_1_1.json"));
}

TEST_F(DriveScriptTest, AnExpectationTheRunMissesFailsTheScript) {
    // Idling never reaches the finish, so the script's record checks must fail.
    const fs::path script = dir / "idle.txt";
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("wait 60\nexpect-pref int star1_1 3\n", f);
    std::fclose(f);
    std::string output;
    EXPECT_EQ(Run("--headless --level 1-1 --car 6 --script '" + script.string() + "'", output), 1) << output;
    EXPECT_NE(output.find("star1_1"), std::string::npos) << output;
}
