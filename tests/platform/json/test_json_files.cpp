/*
 * Checks that JSON trees survive the trip to a binary file and to text and back, and that failures
 * come back as messages. File tests work in a scratch folder that the fixture creates before a
 * test and deletes after it, while the fixture comparison only reads committed samples.
 * SmallReplay supplies trees of a chosen size, and ReadBytes lets a test compare whole files byte
 * for byte, before and after a save that has to fail.
 */
#include "platform/core/AtomicFile.h"
#include "platform/core/JSONBinary.h"
#include "platform/core/JSONNode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as they are. A file that cannot be opened gives an empty string,
// just as an empty file does.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const fs::path kFixtures = fs::path(GHOSTRIDGE_TEST_FIXTURES) / "json";

class JSONFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name plus process id keeps tests running in separate processes out of each other's
        // folders. The folder is cleared first because a run that died can leave files behind
        // under an id that is later reused.
        dir = fs::temp_directory_path() /
              ("ghostridge-json-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

// Sample i has pos_z i * 0.25 and time i / 60, so SmallReplay(3) holds pos_z 0, 0.25 and 0.5 and a
// GameTime of 3 / 60 = 0.05.
JSONNode SmallReplay(int samples) {
    JSONNode root = JSONNode::Object();
    root.Add("CarID", JSONNode::Int(1));
    JSONNode data = JSONNode::Array();
    for (int i = 0; i < samples; ++i) {
        JSONNode s = JSONNode::Object();
        s.Add("pos_z", JSONNode::Float(static_cast<float>(i) * 0.25f));
        s.Add("showTail", JSONNode::Bool(false));
        s.Add("time", JSONNode::Float(static_cast<float>(i) / 60.0f));
        data.Append(std::move(s));
    }
    root.Add("PosData", std::move(data));
    root.Add("GameTime", JSONNode::Float(static_cast<float>(samples) / 60.0f));
    return root;
}

TEST_F(JSONFileTest, SaveCreatesTheFolderAndReplacesALongerFileWhole) {
    // SetUp makes only dir, so the save itself has to create Editor and Replay.
    const std::string path = (dir / "Editor" / "Replay" / "Replay_1_1.json").string();
    std::string error;
    ASSERT_TRUE(JSONBinary::SaveFile(path, SmallReplay(50), &error)) << error;
    const auto longSize = fs::file_size(path);

    const JSONNode shorter = SmallReplay(2);
    ASSERT_TRUE(JSONBinary::SaveFile(path, shorter, &error)) << error;
    std::string expected;
    ASSERT_TRUE(JSONBinary::SaveToBinary(shorter, &expected, &error));
    // Guards the test itself: unless the second tree is shorter, a leftover tail could not show
    // up.
    EXPECT_LT(expected.size(), longSize);
    EXPECT_EQ(ReadBytes(path), expected); // no stale tail of the older, longer file
    EXPECT_EQ(JSONBinary::LoadFile(path).node, shorter);
    // Only the replay is left in the folder: no temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Editor" / "Replay"), fs::directory_iterator()), 1);
}

TEST_F(JSONFileTest, FailedSaveLeavesTheOldFileWhole) {
    const std::string path = (dir / "Replay_2_5.json").string();
    std::string error;
    ASSERT_TRUE(JSONBinary::SaveFile(path, SmallReplay(10), &error)) << error;
    const std::string before = ReadBytes(path);

    // The temporary file cannot be created where a folder of its name stands (even as root).
    fs::create_directories(AtomicFile::TempPathFor(path));
    EXPECT_FALSE(JSONBinary::SaveFile(path, SmallReplay(3), &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(path), before);

    // A tree that could not be read back is refused before the file is touched.
    fs::remove(AtomicFile::TempPathFor(path));
    // Each pass wraps the tree in one more array. The loop runs kMaxDepth + 1 times, so the Int
    // ends up one array deeper than kMaxDepth. The blocking folder is gone by now, so it cannot be
    // the reason this save fails.
    JSONNode deep = JSONNode::Int(0);
    for (int i = 0; i <= JSONBinary::kMaxDepth; ++i) {
        JSONNode a = JSONNode::Array();
        a.Append(std::move(deep));
        deep = std::move(a);
    }
    EXPECT_FALSE(JSONBinary::SaveFile(path, deep, &error));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(JSONFileTest, LoadFileSaysWhatWentWrong) {
    const fs::path missing = dir / "none.json";
    const fs::path damaged = dir / "damaged.json";
    // The length 8 is passed because the zero bytes inside would otherwise end the string early.
    // The last byte, 0x0c, is the 12 named in the expected message.
    WriteBytes(damaged, std::string("\x02\x01\x00\x00\x00\x01x\x0c", 8));
    struct Case {
        fs::path path;
        const char* mention;
    };
    const Case cases[] = {
        {missing, "no such file"},
        {dir, "is a folder"},
        {damaged, "Error deserializing JSON. Unknown tag: 12"},
    };
    for (const Case& c : cases) {
        const JSONParseResult r = JSONBinary::LoadFile(c.path.string());
        EXPECT_FALSE(r.ok());
        // Searching backwards from position 0 can match only at the very beginning, so this is a
        // starts-with test.
        EXPECT_EQ(r.error.rfind(c.path.string() + ": ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.mention), std::string::npos) << r.error;
    }
}

TEST(JSONFixture, CommittedReplayMatchesItsTextForm) {
    // Guards the byte format against drift: the committed binary was written by this code.
    const JSONParseResult binary = JSONBinary::LoadFile((kFixtures / "Replay_1_2.json").string());
    ASSERT_TRUE(binary.ok()) << binary.error;
    const std::string text = ReadBytes(kFixtures / "tiny_replay_text.json");
    const JSONParseResult fromText = JSONNode::FromJsonText(text);
    ASSERT_TRUE(fromText.ok()) << fromText.error;
    EXPECT_EQ(binary.node, fromText.node);
    std::string bytes;
    std::string error;
    // The other direction: the parsed text has to serialise to the committed bytes, which is
    // stricter than the two trees comparing equal.
    ASSERT_TRUE(JSONBinary::SaveToBinary(fromText.node, &bytes, &error));
    EXPECT_EQ(bytes, ReadBytes(kFixtures / "Replay_1_2.json"));
    EXPECT_EQ(binary.node["CarID"].AsInt(), 3);
    EXPECT_EQ(binary.node["PosData"].Count(), 3);
}

// ---- the text form used by the replay tool

TEST(JSONText, NumbersBecomeTheScalarsTheGameWrites) {
    // A whole value that fits an int becomes Int even when written 3.0. 2147483648 is one more
    // than the largest 32-bit int, so its digits must survive another way. 12.34568 has seven
    // digits and becomes Float; 12.3456789 has nine and becomes Double.
    const JSONParseResult r = JSONNode::FromJsonText(
        R"({"z": 3.0, "a": 12.34568, "b": 12.3456789, "c": 2147483648, "d": -5, "e": "5",
            "f": true, "g": null, "h": [1.5, "x"], "i": 1e-5})");
    ASSERT_TRUE(r.ok()) << r.error;
    const JSONNode& n = r.node;
    EXPECT_EQ(n.KeyAt(0), "z"); // keys keep their order
    EXPECT_EQ(n["z"].type(), JSONNode::Type::Int);
    EXPECT_EQ(n["a"].type(), JSONNode::Type::Float);
    EXPECT_EQ(n["a"].AsFloat(), 12.34568f);
    EXPECT_EQ(n["b"].type(), JSONNode::Type::Double); // more than 7 digits: kept whole
    EXPECT_EQ(n["b"].AsString(), "12.3456789");
    EXPECT_EQ(n["c"].AsString(), "2147483648");
    EXPECT_EQ(n["d"].AsInt(), -5);
    EXPECT_EQ(n["e"].type(), JSONNode::Type::Text);
    EXPECT_TRUE(n["f"].AsBool());
    EXPECT_EQ(n["g"].AsString(), "");
    EXPECT_EQ(n["h"][1].AsString(), "x");
    EXPECT_EQ(n["i"].AsString(), "1e-05");
}

TEST(JSONText, DumpThenParseGivesTheSameTree) {
    JSONNode root = SmallReplay(3);
    root.Add("name", JSONNode::String("quote \" back\\slash\nnewline \x01 \xC3\xA9"));
    root.Add("looksLikeNumber", JSONNode::String("007"));
    // NaN is unequal to itself as a float, so the comparison below passes only if node equality
    // does not rest on plain float ==.
    root.Add("nan", JSONNode::Float(std::numeric_limits<float>::quiet_NaN()));
    root.Add("empty", JSONNode::Object());
    for (int indent : {0, 2}) {
        const std::string text = root.ToJsonText(indent);
        const JSONParseResult back = JSONNode::FromJsonText(text);
        ASSERT_TRUE(back.ok()) << back.error << "\n" << text;
        EXPECT_EQ(back.node, root) << text;
    }
    EXPECT_EQ(JSONNode::String("a\xFF").ToJsonText(), "\"a\xEF\xBF\xBD\""); // not UTF-8: U+FFFD
}

TEST(JSONText, BadTextIsAnErrorNotACrash) {
    // A hundred balanced pairs are well-formed JSON, so it takes a nesting limit below 100 to
    // refuse them. The other inputs lack a value, are empty, or go on after a complete value.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    for (const std::string& text : {std::string("{\"a\": }"), std::string(""), std::string("[1] 2"), deep}) {
        const JSONParseResult r = JSONNode::FromJsonText(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_FALSE(r.error.empty()) << text;
    }
}

} // namespace
