// The game and the server, both the real programs, on 127.0.0.1: a game started with
// --server submits a finished run, sees it ranked on the world's board and races it as its
// ghost, and the records page shows it in a real browser (Debian's Chromium, headless); a run
// finished while the server is down is sent by the next start; with online records off the
// game opens no connection at all.

#include "ServerFixture.h"

#include <httplib.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {
using nlohmann::json;

// A finished run of 1-1 on full throttle (25.68 s), then whatever the test adds.
std::string FullThrottleScript(const std::string& then) {
    return "keydown Up\nwait 1700\nkeyup Up\nexpect-log 保存记录~~~~\n" + then;
}

class RecordsGameTest : public ::testing::Test {
protected:
    void SetUp() override { dir = TestScratchDir("game"); }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Runs the game headless on the data folder with a script; the name is the player's. With
    // level "", it starts on the main menu.
    CommandResult Game(const std::string& script, const std::string& server, const std::string& name = "Ada",
                       const std::string& level = "1-1") {
        const std::string file = dir + "/script-" + std::to_string(++m_scripts) + ".txt";
        std::ofstream(file) << script;
        std::string cmd = "USER=" + name + " " + std::string(GHOSTRIDGE_BIN) + " --headless --data-dir " +
                          dir + "/data --car 6 --script " + file;
        if (!level.empty())
            cmd += " --level " + level;
        if (!server.empty())
            cmd += " --server " + server;
        return RunCommand(cmd + " 2>&1");
    }

    std::string dir;

private:
    int m_scripts = 0;
};

// The page as Chromium renders it, after its load (the DOM it built, not the bytes sent).
std::string PageInChromium(const std::string& url, const std::string& profile) {
    std::string cmd = "chromium --headless --disable-gpu --no-first-run --disable-background-networking "
                      "--disable-component-update --disable-sync --user-data-dir=" +
                      profile;
    if (::geteuid() == 0)
        cmd += " --no-sandbox"; // Chromium's sandbox refuses to start as root
    return RunCommand(cmd + " --dump-dom " + url + " 2>/dev/null").output;
}
} // namespace

TEST_F(RecordsGameTest, AGameRunIsSubmittedRankedRacedAsTheGhostAndShownOnThePageInABrowser) {
    ScratchDatabase db(Backend::Sqlite);
    std::vector<std::string> args = db.ServerArgs();
    args.push_back("--quiet");
    ServerProcess server(args);
    ASSERT_TRUE(server.Start());

    const CommandResult run = Game(FullThrottleScript("records-wait 30\n"
                                                      "expect-world-rank 1-1 1 30\n"
                                                      "expect-world-rank levels 1 10\n"
                                                      "race-record 1-1\n"
                                                      "load Game1\n"
                                                      "wait 5\n"
                                                      "expect-log the ghost is the world record of 1-1\n"),
                                   server.url());
    ASSERT_EQ(run.exitCode, 0) << OutputTail(run.output);

    // The same as a player finds it: the leaderboard's World tab, the level's board with the
    // player's rank, and the record on the level grid, which races it.
    const std::string board = "WorldBoard/Screen/Panel";
    const std::string menus =
        "wait 10\nclick CarUI/Corner/Settings\nwait 3\n"
        // the settings' own switch and address, stored for later runs
        "expect-active SetUI/Panel/Services/Records/Off\n"
        "click SetUI/Panel/Services/Records/Off\nwait 2\nexpect-pref int OnlineRecords 1\n"
        "expect-text SetUI/Panel/Services/Server/Value \"none set\"\n"
        "click SetUI/Panel/Services/Server/Edit\nwait 2\ntap Return\nwait 2\n"
        "expect-pref string RecordsServer http://127.0.0.1:8620\nexpect-layout\n"
        "click SetUI/Panel/Links/Rank\nwait 3\n"
        "click Leaderboard/Screen/Panel/Tabs/Tab3\nwait 3\nexpect-active WorldBoard/Screen\n"
        "click " +
        board +
        "/Tabs/Tab3\nwait 2\nrecords-wait 10\nwait 2\n"
        "expect-text " +
        board +
        "/Level/Name 1-1\n"
        "expect-text " +
        board +
        "/Rows/Row0/Name Ada\n"
        "expect-text " +
        board +
        "/Rows/Row0/Score 25.68s\n"
        "expect-text " +
        board +
        "/PlayerLine \"Your world rank: 1   25.68s\"\n"
        "expect-inactive " +
        board +
        "/Rows/Row1\nexpect-layout\n"
        "click " +
        board +
        "/Tabs/Tab1\nwait 2\nrecords-wait 10\nwait 2\n"
        "expect-text " +
        board +
        "/Rows/Row0/Score 3\n"
        "click " +
        board +
        "/Header/Close\nwait 2\nclick Leaderboard/Screen/Panel/Top/Close\n"
        "wait 2\nclick SetUI/Panel/Back\nwait 3\nclick CarUI/Body/Action/Play\nwait 5\n"
        "click LevelUI/BigLevel/Items/Chapter1\nwait 5\nrecords-wait 10\nwait 3\n"
        "expect-text LevelUI/SmallLevel/Items/Level1/LevelRecord/Strip/Label \"WR 25.68s\"\n"
        "expect-inactive LevelUI/SmallLevel/Items/Level2/LevelRecord/Strip\nexpect-layout\n"
        "click LevelUI/SmallLevel/Items/Level1/LevelRecord/Strip\nwait 2\nrecords-wait 10\n"
        "wait 5\nclick HelpUI/Panel/Close\nwait 10\nexpect-scene Game1\n"
        "expect-log the ghost is the world record of 1-1\n"
        // and the results screen offers the record again
        "keydown Up\nwait 1700\nkeyup Up\nwait 60\nexpect-active "
        "GameOverUI/Panel/RaceRecord\nexpect-layout\n";
    const CommandResult played = Game(menus, server.url(), "Ada", "");
    ASSERT_EQ(played.exitCode, 0) << OutputTail(played.output);
    // The ghost the game raced is the server's copy of its own run, kept for the next time.
    const std::string ghost = dir + "/data/Records/Ghosts/Ghost_1-1_1.json";
    ASSERT_TRUE(std::filesystem::is_regular_file(ghost));
    EXPECT_EQ(ReadText(ghost), ReadText(dir + "/data/Editor/Replay/Replay_1_1.json"));

    const std::string page = PageInChromium(server.url() + "/", dir + "/chromium");
    ASSERT_NE(page.find("Ghost Ridge records"), std::string::npos)
        << "Chromium showed no page: " << page.substr(0, 500);
    const size_t level = page.find("id=\"level-1-1\"");
    ASSERT_NE(level, std::string::npos);
    const std::string section = page.substr(level, page.find("</section>", level) - level);
    EXPECT_NE(section.find("<td>Ada</td>"), std::string::npos) << section;
    EXPECT_NE(section.find("25.68 s"), std::string::npos) << section;
    EXPECT_NE(page.find("id=\"level-1-2\"><h3>1-2</h3><p>No record yet.</p>"), std::string::npos);
}

TEST_F(RecordsGameTest, ARunFinishedWhileTheServerIsDownIsSentByTheNextStart) {
    ScratchDatabase db(Backend::Sqlite);
    std::vector<std::string> args = db.ServerArgs();
    args.push_back("--quiet");
    int port = 0;
    {
        ServerProcess probe(args);
        ASSERT_TRUE(probe.Start());
        port = probe.port();
    } // stopped: nothing listens there now
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    const CommandResult offline = Game(FullThrottleScript("records-wait 20\n"), url);
    ASSERT_EQ(offline.exitCode, 0) << OutputTail(offline.output);
    const std::string queued = dir + "/data/Records/Queue/1-1.json";
    ASSERT_TRUE(std::filesystem::is_regular_file(queued)) << "the run waits on the disk";
    EXPECT_NE(ReadText(queued).find("\"level\":\"1-1\""), std::string::npos);

    ServerProcess server(args);
    ASSERT_TRUE(server.Start(port));
    const CommandResult online = Game("records-wait 30\nexpect-world-rank 1-1 1 30\n", url);
    ASSERT_EQ(online.exitCode, 0) << OutputTail(online.output);
    EXPECT_FALSE(std::filesystem::exists(queued));
}

TEST_F(RecordsGameTest, WithOnlineRecordsOffTheGameOpensNoConnection) {
    // A listener where the stored address points: it must never see a connection.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    socklen_t len = sizeof at;
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(at.sin_port));
    // The player once set the address, and the switch is off (as it is by default).
    std::filesystem::create_directories(dir + "/data");
    std::ofstream(dir + "/data/prefs.json") << json{
        {"format", "ghostridge-prefs"},
        {"version", 1},
        {"ints", {{"OnlineRecords", 0}}},
        {"floats", json::object()},
        {"strings", {{"RecordsServer", url}}}}.dump();
    const CommandResult run = Game(FullThrottleScript("expect-pref string RecordsServer " + url +
                                                      "\nexpect-inactive GameOverUI/Panel/RaceRecord\n"),
                                   "");
    ASSERT_EQ(run.exitCode, 0) << OutputTail(run.output);
    pollfd p{listener, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 200), 0) << "the game connected to " << url;
    close(listener);
    EXPECT_FALSE(std::filesystem::exists(dir + "/data/Records")) << "nothing of the records was even started";
}
