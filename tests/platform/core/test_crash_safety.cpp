// Crash safety of the two files the game writes: a child process saves the preference store or a
// replay over and over and is killed with SIGKILL at points spread over a save; each time the
// file on disk must be a whole old or new version, and the next start must read it.

#include "platform/core/AtomicFile.h"
#include "platform/core/Debug.h"
#include "platform/core/JSONBinary.h"
#include "platform/core/JSONNode.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/SaveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A replay whose every part can be checked against its save number n.
JSONNode ReplayNumber(int n) {
    JSONNode root = JSONNode::Object();
    root.Add("CarID", JSONNode::Int(n));
    JSONNode samples = JSONNode::Array();
    const int count = 300 + n % 97;
    for (int i = 0; i < count; ++i) {
        JSONNode s = JSONNode::Object();
        s.Add("pos_x", JSONNode::Int(n));
        s.Add("pos_y", JSONNode::Float(0.5f));
        s.Add("pos_z", JSONNode::Int(i));
        s.Add("rot_x", JSONNode::Float(1.25f));
        s.Add("rot_y", JSONNode::Int(0));
        s.Add("rot_z", JSONNode::Int(0));
        s.Add("showTail", JSONNode::Bool(i % 2 == 0));
        s.Add("time", JSONNode::Int(i));
        samples.Append(s);
    }
    root.Add("PosData", samples);
    root.Add("GameTime", JSONNode::Int(n));
    return root;
}

// The save number the replay file holds, or -1 when it is not a whole replay of this test.
int ReplayNumberIn(const std::string& path) {
    const JSONParseResult r = JSONBinary::LoadFile(path);
    if (!r.ok() || r.node.Count() != 3)
        return -1;
    const int n = r.node["CarID"].AsInt();
    const JSONNode& samples = r.node["PosData"];
    if (r.node["GameTime"].AsInt() != n || samples.Count() != 300 + n % 97)
        return -1;
    for (int i = 0; i < samples.Count(); ++i)
        if (samples[i]["pos_x"].AsInt() != n || samples[i]["pos_z"].AsInt() != i || samples[i].Count() != 8)
            return -1;
    return n;
}

// The save number the store holds, or -1 when it is not a whole store of this test.
int StoreNumberIn(const std::string& path) {
    PlayerPrefs::Close();
    if (!PlayerPrefs::Open(path))
        return -1;
    const int n = PlayerPrefs::GetInt("count", 0);
    const std::string expect =
        std::string(static_cast<size_t>(8000 + n % 5000), static_cast<char>('a' + n % 26));
    const bool whole =
        PlayerPrefs::GetString("long") == expect && PlayerPrefs::GetInt("k_" + std::to_string(n), -1) == n;
    PlayerPrefs::Close();
    return n == 0 || whole ? n : -1;
}

[[noreturn]] void SaveForever(bool replay, const std::string& path, int readyFd) {
    int n = 0;
    if (!replay) {
        if (!PlayerPrefs::Open(path))
            ::_exit(3);
        n = PlayerPrefs::GetInt("count", 0);
    } else {
        n = std::max(0, ReplayNumberIn(path));
    }
    bool told = false;
    for (;;) {
        ++n;
        bool ok = false;
        if (replay) {
            std::string error;
            ok = JSONBinary::SaveFile(path, ReplayNumber(n), &error);
        } else {
            PlayerPrefs::SetInt("count", n);
            PlayerPrefs::SetInt("k_" + std::to_string(n), n);
            PlayerPrefs::SetString(
                "long", std::string(static_cast<size_t>(8000 + n % 5000), static_cast<char>('a' + n % 26)));
            ok = PlayerPrefs::Save();
        }
        if (!ok)
            ::_exit(4);
        if (!told) {
            [[maybe_unused]] const ssize_t w = ::write(readyFd, "s", 1);
            told = true;
        }
    }
}

// Starts `saver` in a child that writes a byte to the pipe once its first save is down, then kills
// it with SIGKILL: at once (a kill before or during its first save), or `micros` after that byte.
// Returns the child's pid; the test fails when the child ended any other way.
pid_t KillASaver(const std::function<void(int readyFd)>& saver, bool atOnce, long long micros) {
    int ready[2];
    if (::pipe(ready) != 0) {
        ADD_FAILURE() << "no pipe";
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        saver(ready[1]);
        ::_exit(5); // savers never return
    }
    ::close(ready[1]);
    if (!atOnce) {
        char c = 0;
        [[maybe_unused]] const ssize_t r = ::read(ready[0], &c, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver stopped itself: " << status;
    return child;
}

// The third file of a finish, standing for the leaderboards: its number and a tail of its length.
std::string ScoresNumber(int n) {
    return "scores " + std::to_string(n) + "\n" + std::string(static_cast<size_t>(n % 1000), 'x');
}

int ScoresNumberIn(const std::string& path) {
    std::string text;
    if (OutsideFile::Read(path, OutsideFile::kScoresBytes, &text, nullptr) != OutsideFile::Status::Ok)
        return -1;
    const int n = text.rfind("scores ", 0) == 0 ? std::atoi(text.c_str() + 7) : -1;
    return n >= 0 && text == ScoresNumber(n) ? n : -1;
}

struct FinishFiles {
    std::string prefs, replay, scores;
};

// Finishes a race again and again as the game does: the records (the store), the replay, the
// scores, each handed to the writer thread in that order, the game going on meanwhile.
[[noreturn]] void FinishForever(const FinishFiles& files, int readyFd) {
    if (!PlayerPrefs::Open(files.prefs))
        ::_exit(3);
    int n = PlayerPrefs::GetInt("count", 0);
    bool told = false;
    for (;;) {
        ++n;
        PlayerPrefs::SetInt("count", n);
        PlayerPrefs::SetInt("k_" + std::to_string(n), n);
        PlayerPrefs::SetString(
            "long", std::string(static_cast<size_t>(8000 + n % 5000), static_cast<char>('a' + n % 26)));
        PlayerPrefs::SaveIfDirty();
        SaveWriter::QueueMade(files.replay, [n](std::string& bytes, std::string& error) {
            return JSONBinary::SaveToBinary(ReplayNumber(n), &bytes, &error);
        });
        const SaveWriter::Ticket last = SaveWriter::Queue(files.scores, ScoresNumber(n));
        if (!told) {
            if (!SaveWriter::WaitWritten(last, std::chrono::seconds(20)))
                ::_exit(4);
            [[maybe_unused]] const ssize_t w = ::write(readyFd, "s", 1);
            told = true;
        }
        // No faster than the disk: a game finishes a race in seconds, not microseconds.
        while (SaveWriter::Pending() > 4)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

} // namespace

// The finish's saves go through the writer thread: killed at any moment, each file is a whole old or
// new version, and what is on disk is always the saves up to some point of the order they were
// queued in: the replay is never newer than the records, the scores never newer than the replay.
TEST(CrashSafetyTest, TheWriterThreadKeepsTheOrderOfTheFinishSavesThroughKills) {
    Debug::SetEchoToStderr(false);
    PlayerPrefs::Close();
    std::string pattern = (fs::temp_directory_path() / "ghostridge-writer-kills-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const FinishFiles files{(dir / "prefs.json").string(),
                            (dir / "Editor" / "Replay" / "Replay_1_1.json").string(),
                            (dir / "Leaderboards.json").string()};

    // How long one finish's three saves take here, so the kills can be spread over a few.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 1; i <= 3; ++i) {
        SaveWriter::Queue((dir / "probe1").string(), std::string(9000, 'p'));
        SaveWriter::QueueMade((dir / "probe2").string(), [i](std::string& bytes, std::string& error) {
            return JSONBinary::SaveToBinary(ReplayNumber(i), &bytes, &error);
        });
        ASSERT_TRUE(SaveWriter::WaitWritten(SaveWriter::Queue((dir / "probe3").string(), ScoresNumber(i)),
                                            std::chrono::seconds(20)));
    }
    const long long finishMicros = std::max<long long>(
        300,
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() /
            3);
    for (const char* probe : {"probe1", "probe2", "probe3"})
        fs::remove(dir / probe);

    constexpr int kRounds = 120;
    int last[3] = {0, 0, 0};
    int inOrder = 0;
    for (int round = 0; round < kRounds; ++round) {
        KillASaver([&files](int readyFd) { FinishForever(files, readyFd); }, round % 5 == 0,
                   finishMicros * ((round * 7) % 30) / 10);
        if (::testing::Test::HasFailure())
            return;

        int n[3] = {0, 0, 0};
        const std::string* paths[3] = {&files.prefs, &files.replay, &files.scores};
        for (int f = 0; f < 3; ++f) {
            if (!fs::exists(*paths[f])) {
                ASSERT_EQ(last[f], 0) << "round " << round << ": a saved file vanished: " << *paths[f];
                continue;
            }
            n[f] = f == 0   ? StoreNumberIn(*paths[f])
                   : f == 1 ? ReplayNumberIn(*paths[f])
                            : ScoresNumberIn(*paths[f]);
            ASSERT_GE(n[f], 0) << "round " << round << ": " << *paths[f] << " is not a whole version";
            ASSERT_GE(n[f], last[f]) << "round " << round << ": " << *paths[f] << " went back in time";
            last[f] = n[f];
        }
        ASSERT_GE(n[0], n[1]) << "round " << round << ": the replay is newer than the records";
        ASSERT_GE(n[1], n[2]) << "round " << round << ": the scores are newer than the replay";
        inOrder += n[0] != n[2] ? 1 : 0;
        if (fs::exists(files.prefs + ".previous")) {
            ASSERT_GE(StoreNumberIn(files.prefs + ".previous"), 0)
                << "round " << round << ": the previous copy is broken";
        }
    }
    AtomicFile::RemoveStaleTempsUnder(dir.string());
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
    EXPECT_GT(last[2], 0);
    std::printf(
        "[figure] %d SIGKILLs of a finishing game, %lld us for a finish's three saves; %d kills caught "
        "the files part way through a finish; last whole saves: records #%d, replay #%d, scores #%d\n",
        kRounds, finishMicros, inOrder, last[0], last[1], last[2]);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(CrashSafetyTest, KillsDuringPrefsAndReplaySavesLeaveWholeFilesThatTheNextStartReads) {
    Debug::SetEchoToStderr(false);
    PlayerPrefs::Close();
    std::string pattern = (fs::temp_directory_path() / "ghostridge-kills-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string prefs = (dir / "prefs.json").string();
    const std::string replay = (dir / "Editor" / "Replay" / "Replay_1_1.json").string();

    // How long one replay save takes here, so the kills can be spread over one.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        std::string error;
        ASSERT_TRUE(JSONBinary::SaveFile((dir / "probe.json").string(), ReplayNumber(i), &error)) << error;
    }
    const auto saveMicros = std::max<long long>(
        200,
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() /
            5);
    fs::remove(dir / "probe.json");

    constexpr int kRounds = 240;
    int kills = 0, midWrite = 0;
    int last[2] = {0, 0};
    for (int round = 0; round < kRounds; ++round) {
        const bool isReplay = round % 2 == 1;
        const std::string& path = isReplay ? replay : prefs;
        // Most rounds let the first save land, then kill at a point spread over the next one;
        // every fifth kills at once, before or during the very first save of the child.
        const pid_t child =
            KillASaver([&](int readyFd) { SaveForever(isReplay, path, readyFd); }, round % 5 == 0,
                       saveMicros * ((round * 7) % 24) / 12); // 0 to 2 saves in
        if (::testing::Test::HasFailure())
            return;
        ++kills;
        if (fs::exists(path + ".tmp-" + std::to_string(child)) ||
            fs::exists(path + ".previous.tmp-" + std::to_string(child)))
            ++midWrite;

        if (!fs::exists(path)) {
            ASSERT_EQ(last[isReplay], 0) << "round " << round << ": a saved file vanished";
            continue;
        }
        const int n = isReplay ? ReplayNumberIn(path) : StoreNumberIn(path);
        ASSERT_GE(n, 0) << "round " << round << ": " << path << " is not a whole version";
        ASSERT_GE(n, last[isReplay]) << "round " << round << ": the file went back in time";
        last[isReplay] = n;
        if (!isReplay && fs::exists(prefs + ".previous")) {
            ASSERT_GE(StoreNumberIn(prefs + ".previous"), 0)
                << "round " << round << ": the previous copy is broken";
        }
    }
    // The next start sweeps what the killed savers left and reads both files.
    // (each new saver already removed the temporaries of the one before it; the sweep takes the rest)
    AtomicFile::RemoveStaleTempsUnder(dir.string());
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
    Debug::ClearLines();
    EXPECT_EQ(StoreNumberIn(prefs), last[0]);
    EXPECT_FALSE(Debug::HasLineContaining("damaged"));
    EXPECT_EQ(ReplayNumberIn(replay), last[1]);
    EXPECT_GT(last[0], 0);
    EXPECT_GT(last[1], 0);
    EXPECT_EQ(kills, kRounds);
    std::printf("[figure] %d SIGKILLs (%d while a temporary file was being written), %lld us a replay save; "
                "last whole saves: prefs #%d, replay #%d\n",
                kills, midWrite, saveMicros, last[0], last[1]);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
