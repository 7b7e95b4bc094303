// Outside bytes: the one file reader every loader uses, and the bounds on what content may ask for.
#include "platform/core/AppendFile.h"
#include "platform/core/OutsideFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a scratch folder named after the process id and the test, so tests running at
// the same time in separate processes do not share files.
class OutsideFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ghostridge-outside-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left; mkfifo fails on a name
        // that already exists.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the test reads it.
    void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    fs::path dir;
};

TEST_F(OutsideFileTest, OnlyARegularFileWithinItsCapIsRead) {
    Write(dir / "small", "hello");
    // One byte over the cap of 100 passed to Read below, the smallest size that must be refused.
    Write(dir / "big", std::string(101, 'x'));
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The two links point at each other, so following either one ends in the system's link-loop
    // error instead of a missing file.
    fs::create_symlink(dir / "loop-b", dir / "loop-a");
    fs::create_symlink(dir / "loop-a", dir / "loop-b");
    using S = OutsideFile::Status;
    struct Case {
        fs::path path;
        S status;
        // Looked for as a substring of the error; the empty text in the Ok row matches whatever
        // the error holds.
        const char* says;
    };
    const Case cases[] = {
        {dir / "small", S::Ok, ""},
        {dir / "none", S::Missing, "no such file"},
        {dir / "folder", S::NotAFile, "folder"},
        // No writer on the FIFO: a blocking open would never return.
        {dir / "fifo", S::NotAFile, "not a regular file"},
        {"/dev/zero", S::NotAFile, "not a regular file"},
        {dir / "big", S::TooLarge, "100 bytes"},
        {dir / "loop-a", S::Failed, "symbolic links"},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that the last check shows a refused read empties the output instead
        // of leaving old bytes in it.
        std::string bytes = "stale";
        std::string error;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(OutsideFile::Read(c.path.string(), 100, &bytes, &error), c.status) << c.path;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
        EXPECT_EQ(bytes, c.status == S::Ok ? "hello" : "") << c.path;
    }
}

TEST_F(OutsideFileTest, AHeadIsReadFromAFileOfAnySize) {
    Write(dir / "big", std::string(1000, 'x') + "tail");
    std::string head;
    // The file holds 1004 bytes and only 24 are asked for; the null error pointer is accepted as
    // well.
    EXPECT_EQ(OutsideFile::ReadHead((dir / "big").string(), 24, &head, nullptr), OutsideFile::Status::Ok);
    EXPECT_EQ(head, std::string(24, 'x'));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(OutsideFile::ReadHead((dir / "fifo").string(), 24, &head, nullptr),
              OutsideFile::Status::NotAFile);
}

// An append goes in as a whole line: onto a file torn part way through a line, that line is ended
// first; under a FIFO's name nothing is written and nothing blocks.
TEST_F(OutsideFileTest, AnAppendedLineStandsOnALineOfItsOwn) {
    const fs::path log = dir / "log";
    Write(log, "{\"time\":\"2027-01-03T");
    std::string error;
    ASSERT_TRUE(AppendFile::AppendLine(log.string(), "{\"name\":\"next\"}\n", &error)) << error;
    ASSERT_TRUE(AppendFile::AppendLine(log.string(), "{\"name\":\"then\"}\n", &error)) << error;
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The torn text gains one newline from the first append. The second append finds the file
    // already ending in a newline and adds no blank line.
    EXPECT_EQ(text, "{\"time\":\"2027-01-03T\n{\"name\":\"next\"}\n{\"name\":\"then\"}\n");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(AppendFile::AppendLine((dir / "fifo").string(), "x\n", &error));
    EXPECT_EQ(error, "not a regular file");
}

} // namespace
