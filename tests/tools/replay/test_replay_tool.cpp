/*
 * Runs the built replay command-line tool as a child process and checks its exit code and what it
 * prints. The fixture gives each test its own temporary folder; every run sends standard output
 * and standard error into files there, which are then read back into strings. The cases cover a
 * round trip between text and binary replays, unreadable input, and wrong usage. The exit codes
 * they expect are 0 for success, 1 for a file that cannot be used and 2 for bad arguments.
 */
#include "platform/core/JSONBinary.h"
#include "platform/core/JSONNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(GHOSTRIDGE_TEST_FIXTURES) / "json";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ToolRun {
    // Stays -1 when the child did not exit by itself, for example when a signal ended it.
    int exitCode = -1;
    std::string out;
    std::string err;
};

class ReplayToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("ghostridge-replay-tool-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        // The folder name holds the test name and process id, so parallel runs do not collide. A
        // leftover folder from an earlier process with the same id is cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Arguments are single-quoted for the shell; the test paths hold no quotes.
    ToolRun Tool(const std::string& args) {
        const fs::path out = dir / "stdout";
        const fs::path err = dir / "stderr";
        const std::string command = std::string("'") + GHOSTRIDGE_REPLAY_TOOL + "' " + args + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        // system() returns a wait status, not the exit code, hence the WIFEXITED and WEXITSTATUS
        // decoding below.
        const int status = std::system(command.c_str());
        ToolRun run;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The next run overwrites both files, so their contents are copied out now.
        run.out = ReadBytes(out);
        run.err = ReadBytes(err);
        return run;
    }

    std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

    fs::path dir;
};

TEST_F(ReplayToolTest, EncodeDumpInfoRoundTrip) {
    const fs::path replay = dir / "Replay_1_2.json";
    ToolRun r = Tool("encode " + Q(kFixtures / "tiny_replay_text.json") + " " + Q(replay));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadBytes(replay), ReadBytes(kFixtures / "Replay_1_2.json"));

    r = Tool("info " + Q(replay));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "car: 3\nsamples: 3\ntime: 0.05\n");

    r = Tool("dump " + Q(replay));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const JSONParseResult dumped = JSONNode::FromJsonText(r.out);
    ASSERT_TRUE(dumped.ok()) << dumped.error;
    // Compares parsed trees, so the layout of the printed text does not matter here.
    EXPECT_EQ(dumped.node, JSONBinary::LoadFile(replay.string()).node);
    EXPECT_NE(r.out.find("\"showTail\": true"), std::string::npos) << r.out;

    // What dump prints encodes back to the same bytes.
    std::ofstream(dir / "dumped.json") << r.out;
    r = Tool("encode " + Q(dir / "dumped.json") + " " + Q(dir / "again.json"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "again.json"), ReadBytes(replay));
}

TEST_F(ReplayToolTest, DamagedOrMissingFileIsOneLineOnStderrAndExitOne) {
    const std::string good = ReadBytes(kFixtures / "Replay_1_2.json");
    std::ofstream(dir / "truncated.json", std::ios::binary) << good.substr(0, good.size() / 2);
    // A single byte 9 is read as the tag, which is the number the second case expects in the
    // message.
    std::ofstream(dir / "badtag.json", std::ios::binary) << std::string("\x09", 1);
    std::ofstream(dir / "bad.txt") << "{\"CarID\": ";
    struct Case {
        std::string args;
        std::string mention;
    };
    const Case cases[] = {
        {"info " + Q(dir / "truncated.json"),
         (dir / "truncated.json").string() + ": Error deserializing JSON."},
        {"dump " + Q(dir / "badtag.json"), "Error deserializing JSON. Unknown tag: 9"},
        {"dump " + Q(dir / "nothing.json"), "nothing.json: no such file"},
        {"encode " + Q(dir / "bad.txt") + " " + Q(dir / "out.json"), "bad.txt: "},
    };
    for (const Case& c : cases) {
        const ToolRun r = Tool(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args;
        EXPECT_TRUE(r.out.empty()) << c.args;
        // rfind from position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(r.err.rfind("ghostridge-replay: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
        // The first newline must also be the last character. Empty output would pass too, since
        // npos equals 0 - 1, but the prefix check has already ruled that out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err; // one line
    }
    // The failed encode must not leave an output file behind.
    EXPECT_FALSE(fs::exists(dir / "out.json"));
}

TEST_F(ReplayToolTest, BadUsageExitsTwoAndHelpExitsZero) {
    // No command, a missing argument, one too many, a missing output path and an unknown command.
    for (const char* args : {"", "dump", "info a b", "encode x", "frobnicate x"}) {
        EXPECT_EQ(Tool(args).exitCode, 2) << args;
    }
    const ToolRun help = Tool("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("encode JSON OUT"), std::string::npos);
}

} // namespace
