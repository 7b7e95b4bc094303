// The drag and swipe verbs on the real car screen (tests/fixtures/scripts/carousel-swipes.txt),
// and their argument checks.

#include "tests/RunCommand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// Appends what the game printed, errors included, to `out` and returns its exit code, or -1 when
// it did not exit normally. The quotes keep paths with spaces in one piece.
int RunScript(const std::string& script, const fs::path& data, std::string& out) {
    const std::string cmd = std::string(GHOSTRIDGE_BIN) + " --headless --data-dir '" + data.string() +
                            "' --script '" + script + "' 2>&1";
    const CommandResult r = RunCommand(cmd);
    out += r.output;
    return r.exitCode;
}
} // namespace

TEST(CarouselScriptTest, SwipesAndDragsTurnTheCarouselAsAFingerDoes) {
    // The process id keeps test processes running side by side out of each other's folders.
    const fs::path dir = fs::path(::testing::TempDir()) / ("carousel-script-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string out;
    EXPECT_EQ(RunScript(GHOSTRIDGE_TEST_FIXTURES "/scripts/carousel-swipes.txt", dir / "data", out), 0)
        << out;
    fs::remove_all(dir);
}

TEST(CarouselScriptTest, BadDragArgumentsStopTheScriptBeforeItRuns) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("carousel-bad-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each bad line is paired with part of the message it must cause: too few numbers, a word in
    // place of a number, or no argument at all.
    const std::pair<const char*, const char*> cases[] = {
        {"drag CarUI/Body/Carousel 10 0 0\n", "drag needs PATH DX DY FRAMES"},
        {"drag CarUI/Body/Carousel left 0 5\n", "drag needs PATH DX DY FRAMES"},
        {"swipe CarUI/Body/Carousel\n", "wrong number of arguments"},
        {"swipe CarUI/Body/Carousel far\n", "swipe needs PATH DX"},
    };
    for (const auto& [line, message] : cases) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the game reads it.
        std::ofstream(dir / "bad.txt") << line;
        std::string out;
        // Exit code 2 means the script was refused on loading.
        EXPECT_EQ(RunScript((dir / "bad.txt").string(), dir / "data", out), 2) << line << out;
        EXPECT_NE(out.find(message), std::string::npos) << line << out;
    }
    // A drag on something that is not there fails the run, naming it.
    std::ofstream(dir / "missing.txt") << "wait 2\nswipe CarUI/Nothing 40\n";
    std::string out;
    // This script is well formed and fails only while running, hence 1 and not 2.
    EXPECT_EQ(RunScript((dir / "missing.txt").string(), dir / "data", out), 1) << out;
    EXPECT_NE(out.find("swipe CarUI/Nothing: no such object"), std::string::npos) << out;
    fs::remove_all(dir);
}
