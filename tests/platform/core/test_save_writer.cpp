// The writer thread's saves on a disk that fills up: nothing is lost, nothing lands out of order,
// and the game is told when its saves are safe.
#include "CoreFixture.h"

#include "platform/core/Debug.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/SaveWriter.h"
#include "tests/SmallDisk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Read(const std::string& path) {
    std::string bytes;
    OutsideFile::Read(path, OutsideFile::kContentBytes, &bytes, nullptr);
    return bytes;
}

class SaveWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        std::string pattern = (fs::temp_directory_path() / "ghostridge-writer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        Debug::SetEchoToStderr(true);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// A finish on a full disk: the records, the replay and the scores all wait (in their order) and are
// tried again until there is room; then all three land, whole, and the wait is over.
TEST_F(SaveWriterTest, AFinishOnAFullDiskIsKeptAndWrittenOnceThereIsRoom) {
    const int code = SmallDisk::RunOnSmallDisk(dir.string(), 256 * 1024, [this]() -> int {
        SaveWriter::SetRetryDelay(20ms);
        const std::string prefs = (dir / "prefs.json").string();
        const std::string replay = (dir / "Editor" / "Replay" / "Replay_1_1.json").string();
        const std::string scores = (dir / "Leaderboards.json").string();
        if (!PlayerPrefs::Open(prefs))
            return 1;
        PlayerPrefs::SetInt("stars", 1);
        SaveWriter::Queue(replay, "replay 1");
        if (!PlayerPrefs::Save() || !SaveWriter::WaitWritten(SaveWriter::Queue(scores, "scores 1"), 5s))
            return 2;

        SmallDisk::Fill();
        Debug::ClearLines();
        PlayerPrefs::SetInt("stars", 2);
        PlayerPrefs::SaveIfDirty();
        SaveWriter::Queue(replay, "replay 2 " + std::string(20000, 'r'));
        const SaveWriter::Ticket finish = SaveWriter::Queue(scores, "scores 2");
        if (SaveWriter::Wait(finish, 5s) || SaveWriter::IsDone(finish))
            return 3;                       // written on a full disk?
        std::this_thread::sleep_for(200ms); // a few retries
        if (SaveWriter::Pending() != 3 || SaveWriter::LastFailure().empty())
            return 4; // a save dropped
        if (Read(replay) != "replay 1" || Read(scores) != "scores 1" || PlayerPrefs::GetInt("stars") != 2)
            return 5; // the old files are not whole, or the store lost the change
        int lines = 0;
        for (const std::string& line : Debug::Lines())
            lines += line.find("could not write " + prefs + " ") != std::string::npos ? 1 : 0;
        if (lines != 1)
            return 6; // a full disk is one line, not one a retry
        SaveWriter::SetHeld(true); // between two tries
        std::this_thread::sleep_for(100ms);
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                return 10; // a failed write left its temporary (an empty file on a full disk)
        SaveWriter::SetHeld(false);

        SmallDisk::Free();
        if (!SaveWriter::WaitWritten(finish, 10s))
            return 7;
        if (Read(replay) != "replay 2 " + std::string(20000, 'r') || Read(scores) != "scores 2")
            return 8;
        PlayerPrefs::Close();
        if (!PlayerPrefs::Open(prefs) || PlayerPrefs::GetInt("stars") != 2)
            return 9;
        return 0;
    });
    EXPECT_EQ(code, 0)
        << "3 written on a full disk, 4 a save dropped, 5 old files or the change lost, 6 not "
           "one line, 7 never written, 8 wrong bytes, 9 the store lost, 10 a temporary left behind";
}

// Some failures are not about room: a file squatting where a folder should be. That save waits for
// its retry, but it holds up no other file.
TEST_F(SaveWriterTest, ASaveThatCannotBeWrittenForOtherReasonsHoldsUpNoOtherFile) {
    SaveWriter::SetRetryDelay(20ms);
    const std::string blocked = (dir / "Editor" / "Replay" / "Replay_1_1.json").string();
    const std::string other = (dir / "Leaderboards.json").string();
    fs::create_directories(dir / "Editor");
    std::fclose(std::fopen((dir / "Editor" / "Replay").c_str(), "w"));
    const SaveWriter::Ticket first = SaveWriter::Queue(blocked, "replay");
    const SaveWriter::Ticket second = SaveWriter::Queue(other, "scores");
    EXPECT_TRUE(SaveWriter::WaitFor(other, 5s));
    EXPECT_EQ(Read(other), "scores");
    EXPECT_FALSE(SaveWriter::IsDone(first));
    EXPECT_FALSE(SaveWriter::IsDone(second)) << "done means everything up to it";
    fs::remove(dir / "Editor" / "Replay");
    EXPECT_TRUE(SaveWriter::WaitWritten(second, 5s));
    EXPECT_EQ(Read(blocked), "replay");
    SaveWriter::SetRetryDelay(SaveWriter::kDefaultRetryDelay);
}

} // namespace

// What a frame changes in the preference store is handed to the writer at the end of that frame
// and is on disk while the game runs on, not only at exit.
TEST_F(SaveWriterTest, PreferencesChangedInAFrameAreWrittenAfterThatFrame) {
    EngineOptions o = CoreOptions();
    o.dataPath = dir.string();
    Engine engine(o);
    auto* probe = GameObject::Create("p")->AddComponent<CoreProbe>();
    int frames = 0;
    probe->onUpdate = [&frames] {
        if (++frames == 3)
            PlayerPrefs::SetInt("laps", 7);
    };
    engine.RunFrames(2);
    EXPECT_EQ(PlayerPrefs::LastSave(), 0u) << "nothing changed, nothing saved";
    engine.RunFrames(1);
    ASSERT_NE(PlayerPrefs::LastSave(), 0u) << "handed over at the end of the frame that changed it";
    ASSERT_TRUE(SaveWriter::WaitWritten(PlayerPrefs::LastSave(), 5s));
    EXPECT_NE(Read((dir / "prefs.json").string()).find("\"laps\": 7"), std::string::npos);
}
