/*
 * Exercises the preferences store through its public calls and through the files it leaves on
 * disk. The fixture gives each test an empty temporary folder and a closed store; a test then
 * opens the store, changes values, saves or closes, and checks the result through a fresh open or
 * by parsing the JSON. The store and the debug log are shared by the whole process, so both are
 * reset before each test. SaveIfDirty leaves the writing to another thread, so tests flush that
 * thread before they look for its result on disk. Later tests damage, remove or lock files and
 * kill child processes to pin down what survives an interrupted or failed save.
 */
#include "platform/core/AtomicFile.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/SaveWriter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file. Where the result
// goes straight into json::parse, either case throws and fails the test.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so shorter text leaves no tail of the old content. The stream closes on return,
// so the bytes are in the file before the store is opened. Missing parent folders are not created.
void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lists one level only, in whatever order the file system gives, so callers that compare several
// names or contents have to sort them.
std::vector<std::string> NamesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::vector<std::string> NamesStartingWith(const fs::path& dir, std::string_view prefix) {
    std::vector<std::string> found;
    for (const std::string& name : NamesIn(dir)) {
        if (name.starts_with(prefix)) {
            found.push_back(name);
        }
    }
    return found;
}

// Counts log lines, not occurrences: a line holding the text twice adds one. This lets a test tell
// a failure logged once from one logged at every retry.
std::size_t LinesContaining(std::string_view part) {
    std::size_t n = 0;
    for (const std::string& line : Debug::Lines()) {
        n += line.find(part) != std::string::npos ? 1 : 0;
    }
    return n;
}

// Saves are written on the writer thread: what a test reads from disk must be there first.
bool Settled() {
    return SaveWriter::Flush(std::chrono::seconds(10));
}

// Compares floats more strictly than == does: 0.0f and -0.0f are equal as numbers, but their bits
// are 0x00000000 and 0x80000000.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// Kept without braces so that StoreText can add sections after it inside the same JSON object.
const std::string kHeader = R"("format": "ghostridge-prefs", "version": 1)";

// Adds the comma only when sections follow, because JSON allows no trailing comma: empty sections
// give just the header in braces.
std::string StoreText(std::string_view sections) {
    return "{" + kHeader + (sections.empty() ? "" : ", ") + std::string(sections) + "}";
}

// The store itself is static, so the fixture holds only where it lives on disk. A test may point
// path somewhere else before it opens the store.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closes before the log is cleared, so that lines logged while closing a store left open
        // earlier do not count in this test.
        PlayerPrefs::Close();
        Debug::SetEchoToStderr(false);
        Debug::ClearLines();
        std::string pattern = (fs::temp_directory_path() / "ghostridge-prefs-XXXXXX").string();
        // mkdtemp replaces the X characters inside the buffer it is given, so the pattern has to
        // be a writable string and dir can be set only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "prefs.json").string();
    }

    void TearDown() override {
        // Closing can still write unsaved changes and make a missing data folder again, so it must
        // come before the folder is deleted.
        PlayerPrefs::Close();
        Debug::SetEchoToStderr(true);
        std::error_code ec;
        // Tests may stop while a folder is read-only. Rights are given back from the top down,
        // because a folder must be readable before its entries can be listed and writable before
        // they can be removed.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(dir, ec);
    }

    // Close writes any unsaved changes and Open parses the file, so values read after this come
    // from disk and not from memory.
    void Reopen() {
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(path));
    }

    fs::path dir;
    std::string path;
};

TEST_F(PlayerPrefsTest, EveryTypeRoundTripsThroughTheFileExactly) {
    const std::vector<std::pair<std::string, int>> ints = {{"zero", 0},
                                                           {"minus one", -1},
                                                           {"max", std::numeric_limits<int>::max()},
                                                           {"min", std::numeric_limits<int>::min()}};
    // These are values that a decimal text could easily lose: fractions with no exact binary form,
    // the sign of zero, both ends of the finite range, the smallest denormal and the infinities.
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f},
        {"thousand", 1000.0f},
        {"odd", 12.345678f},
        {"tiny", 1e-30f},
        {"negative zero", -0.0f},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"largest", std::numeric_limits<float>::max()},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"inf", std::numeric_limits<float>::infinity()},
        {"-inf", -std::numeric_limits<float>::infinity()}};
    // The value with a zero byte is built with an explicit length of 3, since a plain C string
    // would stop after "a". An empty value and an empty key are both legal and must stay distinct
    // from a missing key.
    const std::vector<std::pair<std::string, std::string>> strings = {{"empty", ""},
                                                                      {"玩家名字", "幽灵岭 车手"},
                                                                      {"", "empty key"},
                                                                      {"quotes", "\"a\\b\"\n\t/"},
                                                                      {"nul", std::string("a\0b", 3)},
                                                                      {"long", std::string(100000, 'x')}};

    ASSERT_TRUE(PlayerPrefs::Open(path));
    for (const auto& [key, value] : ints) {
        PlayerPrefs::SetInt(key, value);
    }
    for (const auto& [key, value] : floats) {
        PlayerPrefs::SetFloat(key, value);
    }
    // Kept out of the table because the table is compared bit by bit, while for NaN the test asks
    // only that it reads back as some NaN.
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    for (const auto& [key, value] : strings) {
        PlayerPrefs::SetString(key, value);
    }
    Reopen();

    for (const auto& [key, value] : ints) {
        // The default is a number that is not in the table. With the usual default of 0, a lost
        // "zero" key would still pass.
        EXPECT_EQ(PlayerPrefs::GetInt(key, 12345), value) << key;
    }
    for (const auto& [key, value] : floats) {
        EXPECT_EQ(Bits(PlayerPrefs::GetFloat(key, 12345.0f)), Bits(value)) << key;
    }
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    for (const auto& [key, value] : strings) {
        EXPECT_EQ(PlayerPrefs::GetString(key, "default"), value) << key;
    }
    EXPECT_FALSE(PlayerPrefs::IsDirty());

    // The file is for people too: plain JSON with the sections they expect.
    const nlohmann::json file = nlohmann::json::parse(ReadBytes(path));
    EXPECT_EQ(file["format"], "ghostridge-prefs");
    EXPECT_EQ(file["version"], 1);
    EXPECT_EQ(file["ints"]["max"], std::numeric_limits<int>::max());
    EXPECT_EQ(file["floats"]["thousand"], 1000.0);
    // JSON has no literal for NaN or the infinities, so they are stored as strings among the
    // numbers of the floats section.
    EXPECT_EQ(file["floats"]["nan"], "nan");
    EXPECT_EQ(file["floats"]["-inf"], "-inf");
    EXPECT_EQ(file["strings"]["玩家名字"], "幽灵岭 车手");
    // Newlines inside string values are escaped in JSON, so a raw newline here comes from the
    // layout of the file, not from the "quotes" value.
    EXPECT_NE(ReadBytes(path).find('\n'), std::string::npos);
}

TEST_F(PlayerPrefsTest, AKeyHoldsOneTypeAndOtherTypesReadAsDefault) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    PlayerPrefs::SetInt("k", 5);
    // The stored 5 is not converted to 5.0f; a read of another type acts as if the key were
    // missing and returns the caller's default.
    EXPECT_EQ(PlayerPrefs::GetFloat("k", 7.5f), 7.5f);
    EXPECT_EQ(PlayerPrefs::GetString("k", "none"), "none");

    // Setting a key under another type drops the old entry, so the integer 5 is gone and the read
    // below returns its default, 7.
    PlayerPrefs::SetFloat("k", 2.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("k", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("k"), 2.5f);

    PlayerPrefs::SetString("k", "text");
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("k", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("k", 7.5f), 7.5f);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "text");
    const nlohmann::json file = nlohmann::json::parse(ReadBytes(path));
    // The earlier int and float entries must be gone from the file as well, since ParseStore
    // refuses a store that has one key in two sections.
    EXPECT_TRUE(file["ints"].empty());
    EXPECT_TRUE(file["floats"].empty());
    EXPECT_EQ(file["strings"].size(), 1u);
}

TEST_F(PlayerPrefsTest, MissingKeysGiveDefaultsAndDeletionsPersist) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("a", -3), -3);
    EXPECT_EQ(PlayerPrefs::GetFloat("a"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetString("a"), "");

    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::SetString("c", "3");
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("a", 9), 9);
    // "a" was set and deleted before the first write, so this shows that a deletion made in memory
    // is not undone by saving.
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    EXPECT_TRUE(PlayerPrefs::HasKey("c"));

    // Here "b" and "c" are already in the file, so the next open finds them missing only if the
    // emptied store was written over it.
    PlayerPrefs::DeleteAll();
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
}

TEST_F(PlayerPrefsTest, OnlyRealChangesMarkTheStoreDirty) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetFloat("f", 0.0f);
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetString("s", "abc");
    ASSERT_TRUE(PlayerPrefs::Save());
    ASSERT_FALSE(PlayerPrefs::IsDirty());

    // Rewriting what is stored, or deleting what is not there, changes nothing.
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetFloat("f", 0.0f);
    // NaN is not equal to itself, so a plain == against the stored value would report a change
    // every time and cause a write for nothing.
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetString("s", "abc");
    PlayerPrefs::DeleteKey("missing");
    EXPECT_FALSE(PlayerPrefs::IsDirty());

    // The rows run in order on one store and build on each other: "i" goes from int 3 to int 4 and
    // then to float 4.0, and "delete" removes the "j" that the row before it added.
    struct Change {
        const char* name;
        void (*apply)();
    };
    const Change changes[] = {
        {"new int", [] { PlayerPrefs::SetInt("i", 4); }},
        {"-0 replaces 0", [] { PlayerPrefs::SetFloat("f", -0.0f); }},
        {"same number, other type", [] { PlayerPrefs::SetFloat("i", 4.0f); }},
        {"new string", [] { PlayerPrefs::SetString("s", "abd"); }},
        {"new key", [] { PlayerPrefs::SetInt("j", 0); }},
        {"delete", [] { PlayerPrefs::DeleteKey("j"); }},
        {"delete all", [] { PlayerPrefs::DeleteAll(); }},
    };
    for (const Change& change : changes) {
        change.apply();
        EXPECT_TRUE(PlayerPrefs::IsDirty()) << change.name;
        PlayerPrefs::SaveIfDirty();
        // The dirty mark is cleared by a finished save, not by the request for one, so the writer
        // has to be flushed before the check.
        ASSERT_TRUE(Settled());
        EXPECT_FALSE(PlayerPrefs::IsDirty()) << change.name;
    }
    // The last row already emptied the store, so this call removes nothing and must not count as a
    // change.
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::IsDirty()) << "clearing an empty store";
}

TEST_F(PlayerPrefsTest, SaveIfDirtyWritesNothingWhenNothingChanged) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    PlayerPrefs::SaveIfDirty();
    EXPECT_FALSE(fs::exists(path)) << "an untouched empty store needs no file";

    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SaveIfDirty();
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(fs::exists(path));
    // With the file gone, any further write would show by bringing it back. The three calls that
    // follow find a clean store and must leave the folder as it is.
    fs::remove(path);
    for (int frame = 0; frame < 3; ++frame) {
        PlayerPrefs::SaveIfDirty();
    }
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(PlayerPrefsTest, OpeningAMissingFileCreatesItsFoldersAndAnEmptyStore) {
    // Two missing levels, to show that Open makes the whole chain of folders and not just the last
    // one, and does so before there is anything to save.
    path = (dir / "player" / "data" / "prefs.json").string();
    ASSERT_TRUE(PlayerPrefs::Open(path));
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::IsDirty());
    EXPECT_TRUE(fs::is_directory(dir / "player" / "data"));
    PlayerPrefs::SetInt("a", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(PlayerPrefs::ParseStore(ReadBytes(path), nullptr));
    // A missing file is the normal first start, so it must not be logged as a problem.
    EXPECT_TRUE(Debug::Lines().empty());
}

TEST_F(PlayerPrefsTest, AnEmptyPathGivesAStoreInMemoryOnly) {
    ASSERT_TRUE(PlayerPrefs::Open(""));
    PlayerPrefs::SetInt("a", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    // With no path there is nowhere to write, so Save reports false, but this is a chosen mode and
    // not an error, so nothing is logged. Close then discards the values.
    EXPECT_FALSE(PlayerPrefs::Save());
    PlayerPrefs::SaveIfDirty();
    EXPECT_TRUE(Debug::Lines().empty());
    EXPECT_TRUE(NamesIn(dir).empty());
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
}

TEST_F(PlayerPrefsTest, ParseStoreAcceptsOnlyWhatTheStoreCouldHaveWritten) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The limits are tested on both sides: 2147483647 is read and 2147483648 refused, and likewise
    // at the negative end. 1e39 is refused because the largest float is about 3.4e38, while
    // -1.5e-40 still fits as a denormal. An int must be written as an integer, so even 1.0 is
    // refused, yet a float may be written as 1.
    const std::vector<Case> cases = {
        {StoreText(""), true},
        {StoreText(R"("ints": {"a": -2147483648, "b": 2147483647}, "floats": {"c": 1, "d": -1.5e-40})"),
         true},
        {StoreText(R"("floats": {"n": "nan", "p": "inf", "m": "-inf"}, "strings": {"": ""})"), true},
        // Stray keys beside the sections are harmless; nesting past a section's depth is not a store.
        {StoreText(R"("note": "edited by hand", "extra": {"a": 1})"), true},
        {"", false},
        {"   ", false},
        {"{", false},
        {StoreText(R"("ints": {"a": 1})").substr(0, 50), false},
        {"[]", false},
        {"null", false},
        {"{}", false},
        {R"({"format": "other", "version": 1})", false},
        {R"({"format": "ghostridge-prefs", "version": 2})", false},
        {R"({"format": "ghostridge-prefs", "version": "1"})", false},
        {R"({"format": "ghostridge-prefs"})", false},
        {StoreText(R"("ints": [])"), false},
        {StoreText(R"("ints": {"a": 1.5})"), false},
        {StoreText(R"("ints": {"a": 1.0})"), false},
        {StoreText(R"("ints": {"a": 2147483648})"), false},
        {StoreText(R"("ints": {"a": -2147483649})"), false},
        {StoreText(R"("ints": {"a": 18446744073709551615})"), false},
        {StoreText(R"("ints": {"a": "1"})"), false},
        {StoreText(R"("ints": {"a": true})"), false},
        {StoreText(R"("floats": {"a": 1e39})"), false},
        {StoreText(R"("floats": {"a": "NaN"})"), false},
        {StoreText(R"("floats": {"a": null})"), false},
        {StoreText(R"("strings": {"a": 5})"), false},
        {StoreText(R"("strings": {"a": ["x"]})"), false},
        {StoreText(R"("ints": {"a": 1}, "strings": {"a": "1"})"), false}, // one key, one type
        {StoreText("\"strings\": {\"a\": \"\xff\xfe\"}"), false},
        {StoreText(R"("ints": {"a": 1})") + " trailing", false},
        {StoreText(R"("extra": {"a": [1]})"), false},
        {StoreText(R"("deep": )" + std::string(100000, '[') + std::string(100000, ']')), false},
    };
    for (const Case& c : cases) {
        std::string error;
        // The text is cut to 120 characters in the message because the last case holds 200,000
        // brackets.
        EXPECT_EQ(PlayerPrefs::ParseStore(c.bytes, &error), c.valid) << c.bytes.substr(0, 120);
        // The error text and the result must agree: a refusal always gives a reason, and an
        // accepted store leaves the text empty.
        EXPECT_EQ(error.empty(), c.valid) << c.bytes.substr(0, 120);
    }
}

TEST_F(PlayerPrefsTest, CanonicalFormReadsBackToItself) {
    // Sections and keys are deliberately out of order and one key is written as an escape, so the
    // canonical text has something to put right.
    const std::string input =
        StoreText(R"("strings": {"b": "x", "a": "\u00e9"}, "floats": {"f": 0.1, "z": -0.0}, )"
                  R"("ints": {"i": 7})");
    std::string canonical;
    ASSERT_TRUE(PlayerPrefs::ParseStore(input, nullptr, &canonical));
    std::string again;
    ASSERT_TRUE(PlayerPrefs::ParseStore(canonical, nullptr, &again));
    // Compares the first output with the second, not with the input, whose order and spacing are
    // allowed to change.
    EXPECT_EQ(again, canonical);
    EXPECT_LT(canonical.find("\"a\""), canonical.find("\"b\"")) << "keys are sorted";
    EXPECT_NE(canonical.find("-0.0"), std::string::npos);
}

TEST_F(PlayerPrefsTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::vector<std::string> damaged = {
        "",
        StoreText(R"("ints": {"best": 12)"),
        StoreText(R"("ints": {"best": "fast"})"),
        "\x89PNG\r\n\x1a\n\xff\xff binary junk",
    };
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes);
        // The order matters: the store from the previous round is closed before its files are
        // removed, so closing cannot write into the folder that is being prepared.
        PlayerPrefs::Close();
        Debug::ClearLines();
        for (const std::string& name : NamesIn(dir)) {
            fs::remove(dir / name);
        }
        WriteBytes(path, bytes);

        ASSERT_TRUE(PlayerPrefs::Open(path));
        EXPECT_FALSE(PlayerPrefs::HasKey("best"));
        // The damaged file is moved, not copied, and the empty store is not written in its place
        // until the next save.
        EXPECT_FALSE(fs::exists(path));

        const std::vector<std::string> aside = NamesStartingWith(dir, "prefs.json.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        // "prefs.json.damaged-YYYYMMDD-HHMMSS"
        ASSERT_EQ(aside[0].size(), std::string("prefs.json.damaged-").size() + 15);
        // The suffix is 8 characters of date, a dash and 6 of time, 15 in all, so the dash is at
        // offset 8.
        EXPECT_EQ(aside[0][std::string("prefs.json.damaged-").size() + 8], '-');
        EXPECT_EQ(ReadBytes(dir / aside[0]), bytes);

        const std::vector<std::string> lines = Debug::Lines();
        // One line has to name both the store and the place its bytes went, so that a player can
        // find them again.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(path), std::string::npos);
        EXPECT_NE(lines[0].find((dir / aside[0]).string()), std::string::npos);

        PlayerPrefs::SetInt("best", 31);
        ASSERT_TRUE(PlayerPrefs::Save());
        Reopen();
        EXPECT_EQ(PlayerPrefs::GetInt("best"), 31);
        // Still the one line from the first open: the store saved since then is whole and reopens
        // without a message.
        EXPECT_EQ(Debug::Lines().size(), 1u);
    }
}

TEST_F(PlayerPrefsTest, EachDamagedFileGetsItsOwnName) {
    // Two damaged stores in one second must not overwrite each other's evidence.
    const std::vector<std::string> damaged = {"first {", "second {", "third {"};
    // The three rounds usually finish within one second, so a name built from the time alone would
    // repeat and a later file would replace an earlier one.
    for (const std::string& bytes : damaged) {
        PlayerPrefs::Close();
        WriteBytes(path, bytes);
        ASSERT_TRUE(PlayerPrefs::Open(path));
    }
    std::vector<std::string> kept;
    for (const std::string& name : NamesStartingWith(dir, "prefs.json.damaged-")) {
        kept.push_back(ReadBytes(dir / name));
    }
    // Folder order is not defined, so the contents are sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first {", "second {", "third {"}));
}

TEST_F(PlayerPrefsTest, AStoreThatIsNotAFileIsLeftAloneAndNotSaved) {
    fs::create_directory(path);
    // Open reports failure but still leaves a working store in memory, so a caller can go on
    // without saved preferences. The folder must be neither renamed nor replaced.
    EXPECT_FALSE(PlayerPrefs::Open(path));
    EXPECT_TRUE(Debug::HasLineContaining(path));
    PlayerPrefs::SetInt("a", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1) << "still usable in memory";
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(PlayerPrefsTest, FailedSavesKeepTheDataRetryAndLogOncePerError) {
    struct Breakage {
        const char* name;
        void (*breakIt)(const fs::path& folder);
        // Set for breakages that rest on permissions, which do not stop root from writing.
        bool needsNonRoot;
    };
    const Breakage breakages[] = {
        {"folder replaced by a file",
         [](const fs::path& folder) {
             // A plain file under the folder's name blocks both ways out: no file can be created
             // below it, and the folder cannot be made again.
             fs::remove_all(folder);
             WriteBytes(folder, "not a folder");
         },
         false},
        {"folder read-only",
         [](const fs::path& folder) {
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         true},
    };
    const fs::path folder = dir / "data";
    // Restores the owner's rights first, since a read-only folder cannot be emptied. The error
    // code covers the first round, where the folder does not exist yet. The folder ends up empty,
    // so a store found in it later was written after the repair.
    const auto repair = [&folder] {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(folder);
        fs::create_directory(folder);
    };
    path = (folder / "prefs.json").string();
    for (const Breakage& breakage : breakages) {
        SCOPED_TRACE(breakage.name);
        PlayerPrefs::Close();
        repair();
        Debug::ClearLines();
        ASSERT_TRUE(PlayerPrefs::Open(path));
        PlayerPrefs::SetInt("laps", 1);
        ASSERT_TRUE(PlayerPrefs::Save());

        breakage.breakIt(folder);
        // Asks whether the folder can really be written instead of checking the user id. The store
        // is clean here, so skipping the rest of the round leaves nothing unsaved.
        if (breakage.needsNonRoot && ::access(folder.c_str(), W_OK) == 0) {
            continue; // root writes into read-only folders anyway
        }
        PlayerPrefs::SetInt("laps", 2);
        EXPECT_FALSE(PlayerPrefs::Save());
        // Five more tries meet the same error. The store must stay dirty so that the data is not
        // given up, while the log keeps its single line.
        for (int frame = 0; frame < 5; ++frame) {
            PlayerPrefs::SaveIfDirty();
        }
        EXPECT_TRUE(PlayerPrefs::IsDirty());
        EXPECT_EQ(PlayerPrefs::GetInt("laps"), 2);
        EXPECT_EQ(LinesContaining(path), 1u);
        // True only for the read-only case; in the other one the old store went away with its
        // folder.
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(nlohmann::json::parse(ReadBytes(path))["ints"]["laps"], 1) << "old file untouched";
        }

        // Repaired: the writer's next try saves, and a new failure is reported again.
        repair();
        PlayerPrefs::SaveIfDirty();
        ASSERT_TRUE(Settled());
        EXPECT_FALSE(PlayerPrefs::IsDirty());
        EXPECT_EQ(nlohmann::json::parse(ReadBytes(path))["ints"]["laps"], 2);
        // The folder was emptied by the repair, so there was no older store to keep as a previous
        // copy and only the new file may be present.
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"prefs.json"}) << "no temporary file left";

        breakage.breakIt(folder);
        PlayerPrefs::SetInt("laps", 3);
        EXPECT_FALSE(PlayerPrefs::Save());
        // The successful save in between ends the silence about this error, so the same failure
        // adds a second line.
        EXPECT_EQ(LinesContaining(path), 2u);
        repair();
        // Leaves nothing unsaved, so the Close at the start of the next round has no old change to
        // write.
        ASSERT_TRUE(PlayerPrefs::Save());
    }
}

// The data folder deleted while the game runs (by hand, or a cleaner): the next save makes it again
// and nothing is lost, neither then nor at exit.
TEST_F(PlayerPrefsTest, ADataFolderDeletedWhileRunningIsMadeAgainByTheNextSave) {
    const fs::path folder = dir / "data";
    path = (folder / "prefs.json").string();
    ASSERT_TRUE(PlayerPrefs::Open(path));
    PlayerPrefs::SetInt("laps", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    fs::remove_all(folder);
    PlayerPrefs::SetInt("laps", 2);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(Debug::HasLineContaining("made the missing folder"));
    fs::remove_all(folder);
    PlayerPrefs::SetInt("laps", 3);
    // No Save comes before this: Close alone has to make the folder again and write the 3.
    PlayerPrefs::Close();
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(path))["ints"]["laps"], 3);
}

TEST_F(PlayerPrefsTest, AFailedRenameLeavesTheOldFileAndNoTemporary) {
    // A folder squatting on the real name makes the last step fail after the data is written.
    fs::create_directories(fs::path(path) / "occupied");
    std::string error;
    // The error must name the target, and the list below must show only the folder that was
    // already there, so the temporary was removed after the rename failed.
    EXPECT_FALSE(AtomicFile::Write(path, "new", &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"prefs.json"});

    fs::remove_all(path);
    WriteBytes(path, "old");
    ASSERT_TRUE(AtomicFile::Write(path, "new", &error)) << error;
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"prefs.json"});
}

TEST_F(PlayerPrefsTest, OpeningRemovesTemporariesOfDeadWritersOnly) {
    // The child exits at once and is waited for, which gives a process id that was real but no
    // longer belongs to a running process.
    const pid_t dead = ::fork();
    if (dead == 0) {
        ::_exit(0);
    }
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const std::string deadTemp = path + ".tmp-" + std::to_string(dead);
    // The parent process outlives the test, so a temporary carrying its id must be taken for a
    // save still in progress.
    const std::string liveTemp = path + ".tmp-" + std::to_string(::getppid());
    // What follows ".tmp-" is not a process id, so this may be somebody's own file and has to
    // stay.
    const std::string notOurs = path + ".tmp-backup";
    for (const std::string& file : {deadTemp, liveTemp, notOurs}) {
        WriteBytes(file, "half a sto");
    }
    ASSERT_TRUE(PlayerPrefs::Open(path));
    EXPECT_FALSE(fs::exists(deadTemp));
    EXPECT_TRUE(fs::exists(liveTemp));
    EXPECT_TRUE(fs::exists(notOurs));
}

// Each save keeps the store it replaces as the previous copy; a damaged store falls back to
// that copy (saying so) before it falls back to defaults.
TEST_F(PlayerPrefsTest, ADamagedStoreFallsBackToThePreviousCopyBeforeDefaults) {
    const std::string previous = path + ".previous";
    ASSERT_TRUE(PlayerPrefs::Open(path));
    PlayerPrefs::SetInt("stars", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(fs::exists(previous)) << "the first save has nothing to keep";
    PlayerPrefs::SetInt("stars", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    ASSERT_TRUE(fs::exists(previous));
    // The second save moved the store with 3 stars aside before writing 5, so the copy is exactly
    // one save behind.
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(previous))["ints"]["stars"], 3);
    PlayerPrefs::Close();

    struct Case {
        const char* label;
        const char* previousBytes; // null: no previous copy
        int stars;                 // read after the damage (0: defaults)
        const char* says;
    };
    // Read before the loop, because each round deletes the previous copy and two of the rounds do
    // not put it back whole.
    const std::string goodPrevious = ReadBytes(previous);
    const Case cases[] = {
        {"previous copy whole", goodPrevious.c_str(), 3, "and read the previous copy"},
        {"previous copy damaged too", "{\"format\": 1", 0, "the previous copy"},
        {"no previous copy", nullptr, 0, "started from defaults (no previous copy)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Debug::ClearLines();
        // The first 30 characters end just after the comma that follows the format value, so the 9
        // stars are not in the file and no round may report them.
        WriteBytes(path, StoreText(R"("ints": {"stars": 9})").substr(0, 30)); // one save cut short
        fs::remove(previous);
        if (c.previousBytes)
            WriteBytes(previous, c.previousBytes);
        // Damage does not make Open fail: the store is usable and can be saved, whether it came
        // from the copy or from defaults.
        ASSERT_TRUE(PlayerPrefs::Open(path));
        EXPECT_EQ(PlayerPrefs::GetInt("stars"), c.stars);
        EXPECT_EQ(LinesContaining("is damaged"), 1u);
        EXPECT_TRUE(Debug::HasLineContaining(c.says));
        // The store is written back whole under its own name at the next save.
        PlayerPrefs::SetInt("laps", 1);
        ASSERT_TRUE(PlayerPrefs::Save());
        EXPECT_EQ(nlohmann::json::parse(ReadBytes(path))["ints"].value("stars", 0), c.stars);
        PlayerPrefs::Close();
        for (const std::string& name : NamesStartingWith(dir, "prefs.json.damaged-"))
            fs::remove(dir / name);
    }
}

// What set the progress aside must really be damage: a store we could not read may be perfectly
// good, and a store that went missing still has the copy kept at the last save.
TEST_F(PlayerPrefsTest, OnlyAFileThatWasReadAndFailedToParseCountsAsDamage) {
    const std::string previous = path + ".previous";
    const std::string v1 = StoreText(R"("ints": {"stars": 3})") + "\n";
    // The two stores differ only in their stars, so a 3 means the older copy was loaded and a 5
    // the current one.
    const std::string v2 = StoreText(R"("ints": {"stars": 5})") + "\n";

    // Unreadable (permissions): nothing is renamed, nothing older is loaded, nothing saved over it.
    WriteBytes(path, v2);
    WriteBytes(previous, v1);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // mkdtemp makes the folder for its owner only. Without this the ordinary user could not even
    // reach the file, and the test would meet a different error.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0); // the folder itself stays open to the user below
    // Runs in a child because dropping root cannot be undone. The group is dropped before the
    // user, since an ordinary user may no longer change it. Failed expectations in a child would
    // not reach the parent, so the findings travel in the exit code.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root reads anything: drop to an ordinary user so the file really cannot be read.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(10);
        // Each finding is one bit, so several can be reported together: 5 means that Open
        // succeeded (1) and the file was set aside (4).
        int code = 0;
        if (PlayerPrefs::Open(path))
            code |= 1; // a store that cannot be kept in that file
        if (PlayerPrefs::GetInt("stars") == 3)
            code |= 2; // the older copy taken instead
        // Makes an unsaved change and closes, which normally writes the store. The parent then
        // checks that the bytes of the unreadable file are unchanged.
        PlayerPrefs::SetInt("stars", 1);
        PlayerPrefs::Close();
        if (!NamesStartingWith(dir, "prefs.json.damaged-").empty())
            code |= 4;
        // Has to be asked here, because the child's log is its own copy and the parent does not
        // see its lines.
        if (!Debug::HasLineContaining("cannot be read"))
            code |= 8;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10: no ordinary user; bits: 1 opened, 2 read the older copy, 4 set aside, 8 no log line";
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(ReadBytes(path), v2) << "the unreadable store is untouched";
    EXPECT_EQ(ReadBytes(previous), v1);

    // Missing, with a good previous copy: that copy is the store, and it is written back under
    // the real name without waiting for a change; the copy itself is not replaced by defaults.
    fs::remove(path);
    Debug::ClearLines();
    ASSERT_TRUE(PlayerPrefs::Open(path));
    EXPECT_EQ(PlayerPrefs::GetInt("stars"), 3);
    EXPECT_TRUE(Debug::HasLineContaining("read the previous copy"));
    // Nothing was set since Open, so a file that appears now was written because the store came
    // from the copy, not because of a change.
    PlayerPrefs::Close();
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(path))["ints"].value("stars", 0), 3);
    Reopen();
    PlayerPrefs::SetInt("laps", 2);
    PlayerPrefs::Close();
    Reopen();
    PlayerPrefs::SetInt("laps", 3);
    PlayerPrefs::Close();
    // Two more saves have replaced the previous copy, each time with a store that still held the 3
    // stars. Had defaults been written at any step, the stars would be gone by now.
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(previous))["ints"].value("stars", 0), 3);
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(path))["ints"].value("laps", 0), 3);

    // Damaged (read, and not a store): set aside, and the store recovered from the previous copy is
    // written back under the real name at once, with no change needed to trigger it.
    WriteBytes(previous, v1);
    // Cut off in the middle of a key, so the file can be read but not parsed. That is what
    // separates this case from the unreadable one above.
    WriteBytes(path, "{\"format\": \"ghostridge-prefs\", \"vers");
    ASSERT_TRUE(PlayerPrefs::Open(path));
    EXPECT_EQ(PlayerPrefs::GetInt("stars"), 3);
    PlayerPrefs::Close();
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(path))["ints"].value("stars", 0), 3);
}

// A replay save killed part way leaves its temporary next to the replay; the next start of the
// engine on that data folder removes it (and only temporaries whose writer is gone).
TEST_F(PlayerPrefsTest, StartingTheEngineSweepsTemporariesOfDeadWritersFromTheDataFolder) {
    const pid_t dead = ::fork();
    if (dead == 0) {
        ::_exit(0);
    }
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    // Two levels below the data folder, so the sweep has to go down into subfolders to find the
    // temporaries.
    const fs::path replays = dir / "Editor" / "Replay";
    fs::create_directories(replays);
    const fs::path deadReplay = replays / ("Replay_1_1.json.tmp-" + std::to_string(dead));
    const fs::path liveReplay = replays / ("Replay_1_2.json.tmp-" + std::to_string(::getppid()));
    const fs::path replay = replays / "Replay_1_3.json";
    for (const fs::path& file : {deadReplay, liveReplay, replay})
        WriteBytes(file, "\x02\x03");
    {
        EngineOptions o;
        o.dataPath = dir.string();
        o.openLogFile = false;
        // The engine lives only inside this block, so it has started and shut down before the
        // files are checked.
        Engine engine(o);
    }
    EXPECT_FALSE(fs::exists(deadReplay));
    EXPECT_TRUE(fs::exists(liveReplay));
    EXPECT_TRUE(fs::exists(replay));
    EXPECT_TRUE(Debug::HasLineContaining("removed 1 temporary file(s) of unfinished saves"));
}

// Both the letter and the ending follow from the count: 27 gives 20000 times 'b' and then "27". A
// file that mixed two saves would therefore show a long value that does not fit its count.
std::string LongValue(int count) {
    return std::string(20000, static_cast<char>('a' + count % 26)) + std::to_string(count);
}

TEST_F(PlayerPrefsTest, KillingTheGameMidSaveLeavesAWholeStore) {
    int lastCount = 0;
    for (int round = 0; round < 20; ++round) {
        // The delay grows from 1 ms to 39 ms in steps of 2, so the kills fall at different points
        // of a save.
        const auto delay = std::chrono::milliseconds(1 + 2 * round);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves a growing store as fast as it can until it is killed.
            ::close(ready[0]);
            if (!PlayerPrefs::Open(path)) {
                ::_exit(3);
            }
            // Continues where the store on disk left off, so the count is also the number of "k_"
            // keys saved so far.
            int count = PlayerPrefs::GetInt("count");
            bool told = false;
            for (;;) {
                // The new key, the count and the long value change together before one Save. A
                // whole store therefore has exactly count "k_" keys, and the parent checks this
                // after the kill.
                PlayerPrefs::SetInt("k_" + std::to_string(count), count);
                ++count;
                PlayerPrefs::SetInt("count", count);
                PlayerPrefs::SetString("long", LongValue(count));
                if (!PlayerPrefs::Save()) {
                    ::_exit(4);
                }
                // Tells the parent once, after the first Save has returned, that a complete store
                // is on disk.
                if (!told) {
                    [[maybe_unused]] const ssize_t n = ::write(ready[1], "s", 1);
                    told = true;
                }
            }
        }
        ::close(ready[1]);
        // Every other round waits for the first save, so most kills land mid-save of a store
        // that already exists; the others may land anywhere, even before the first save.
        if (round % 2 == 0) {
            char c = 0;
            // The parent has closed its own write end, so if the child exits early this read
            // returns at end of file instead of waiting forever.
            [[maybe_unused]] const ssize_t n = ::read(ready[0], &c, 1);
        }
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(ready[0]); // only now: the child's first write must not meet a closed pipe
        // The child's own exits, 3 for a failed open and 4 for a failed save, are not signals, so
        // they end the test here with the status shown.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child stopped itself: " << status;

        if (!fs::exists(path)) {
            // A missing file is acceptable only until a store has been seen once; after that a
            // kill must leave either the old store or the new one.
            ASSERT_EQ(lastCount, 0) << "round " << round;
            continue;
        }
        std::string error;
        const std::string bytes = ReadBytes(path);
        ASSERT_TRUE(PlayerPrefs::ParseStore(bytes, &error)) << "round " << round << ": " << error;
        const nlohmann::json file = nlohmann::json::parse(bytes);
        const int count = file["ints"]["count"].get<int>();
        // With a count of 3 the file should hold k_0, k_1 and k_2. Each name must match its value,
        // each value must be below the count, and the number of keys must equal it, so a lost or
        // half-written key shows up.
        int keys = 0;
        for (const auto& [key, value] : file["ints"].items()) {
            if (key.starts_with("k_")) {
                ++keys;
                ASSERT_EQ(key, "k_" + std::to_string(value.get<int>())) << "round " << round;
                ASSERT_LT(value.get<int>(), count) << "round " << round;
            }
        }
        ASSERT_EQ(keys, count) << "round " << round;
        ASSERT_EQ(file["strings"]["long"], LongValue(count)) << "round " << round;
        // A killed save may leave the store as it was, so an equal count is fine, but a lower one
        // would mean that a finished save was lost.
        ASSERT_GE(count, lastCount) << "a saved store went back in time";
        lastCount = count;

        // Opening also sweeps the temporary of the child that was just killed, which the last
        // check relies on. Closing again lets the next child start from a closed store.
        ASSERT_TRUE(PlayerPrefs::Open(path));
        EXPECT_EQ(PlayerPrefs::GetInt("count"), count);
        PlayerPrefs::Close();
    }
    // Guards against a run that proves nothing because no round ever found a saved store.
    EXPECT_GT(lastCount, 0);
    EXPECT_FALSE(Debug::HasLineContaining("damaged"));
    EXPECT_TRUE(NamesStartingWith(dir, "prefs.json.tmp-").empty()) << "temporaries of killed savers linger";
}

} // namespace
