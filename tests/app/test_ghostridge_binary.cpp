// Runs the real ghostridge binary headless with automation scripts.

#include "tests/RunCommand.h"
#include "tools/editor/LevelDocument.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {
// Runs the built game as a child process and judges it from outside, by its exit code, its printed
// text and the files it leaves behind. The fixture gives a test a new temporary folder,
// WriteScript puts automation commands there, and Start runs the binary on a data subfolder and
// returns its merged output. Runs made through Start within one test share that data folder, so
// what an earlier run saved is still there for the next. Tests that need a different data folder,
// a shell limit or a live process to signal build their own command or fork.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GhostridgeBinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so the template has to be a writable array. If it
        // fails, the assertion returns before dir is set, and TearDown then calls remove_all on an
        // empty path, which removes nothing.
        char tmpl[] = "/tmp/ghostridge-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Overwrites the same drive.txt on each call, so a script must have been run before the next
    // one is written. Tests match that file name in error messages. The temporary stream closes at
    // the end of its statement, so the text is on disk before the path is returned.
    std::string WriteScript(const std::string& text) {
        const fs::path p = dir / "drive.txt";
        std::ofstream(p) << text;
        return p.string();
    }

    // stdout and stderr together
    CommandResult Start(const std::string& args) {
        // The command goes through a shell: the single quotes keep the path one argument, while
        // args is pasted in raw and must bring its own quoting. The data subfolder is not created
        // here; the game makes it.
        return RunCommand(std::string(GHOSTRIDGE_BIN) + " --data-dir '" + (dir / "data").string() + "' " +
                          args + " 2>&1");
    }

    // Root of all that the test creates. The game's own files sit one level down in data, apart
    // from scripts and maps.
    fs::path dir;
};
} // namespace

TEST_F(GhostridgeBinaryTest, HeadlessFramesExitCleanly) {
    const CommandResult r = Start("--headless --frames 10");
    EXPECT_EQ(r.exitCode, 0) << OutputTail(r.output);
    EXPECT_TRUE(fs::exists(dir / "data" / "ghostridge.log"));
}

// A failed expectation ends a run with code 1, so code 0 at the end stands for all the checks in
// the script. The preference check relies on the data folder being new, and the scene is loaded
// once by name and once by index, where 0 gives Main.
TEST_F(GhostridgeBinaryTest, AScriptDrivesScenesAndChecksTheLog) {
    const std::string script = WriteScript(R"(# boot into the menu, then jump into a race scene
expect-scene Main
expect-log "gamedata"
expect-no-pref BattleCarID
keydown Up
wait 5
keyup Up
load Game3
wait 1
expect-scene Game3
load 0
wait 0.1s
expect-scene Main
quit 0
)");
    const CommandResult r = Start("--headless --script '" + script + "'");
    EXPECT_EQ(r.exitCode, 0) << OutputTail(r.output);
}

// The wrong expectation is the script's second line, hence drive.txt:2 in the message. The quit 0
// after it must not turn the failure into a success.
TEST_F(GhostridgeBinaryTest, AFailedExpectationSaysWhichLineAndExitsNonZero) {
    const std::string script = WriteScript("wait 2\nexpect-scene Game1\nquit 0\n");
    const CommandResult r = Start("--headless --script '" + script + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("drive.txt:2: expected the active scene 'Game1', found 'Main'"),
              std::string::npos)
        << r.output;
}

// Headless mode draws nothing, so a screenshot command has to fail the script instead of passing
// without a picture.
TEST_F(GhostridgeBinaryTest, ScreenshotWithoutARendererFails) {
    const std::string script = WriteScript("screenshot shot.png\n");
    const CommandResult r = Start("--headless --script '" + script + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("no renderer"), std::string::npos) << r.output;
}

TEST_F(GhostridgeBinaryTest, LevelOptionStartsTheChaptersRaceScene) {
    // Both levels belong to chapter 1 and expect the same scene, which shows that the scene
    // follows the chapter and not the level number.
    const std::pair<std::string, std::string> table[] = {{"1-3", "Game1"}, {"1-8", "Game1"}};
    for (const auto& [level, scene] : table) {
        const std::string script = WriteScript("expect-scene " + scene + "\n");
        const CommandResult r = Start("--headless --level " + level + " --script '" + script + "'");
        EXPECT_EQ(r.exitCode, 0) << level << ": " << OutputTail(r.output);
    }
}

// Code 2 means the run was refused because of what it was given, while code 1 means a script ran
// and an expectation failed. These cases must all end with the former.
TEST_F(GhostridgeBinaryTest, BadCommandLinesAndScriptsExitWithUsageErrors) {
    EXPECT_EQ(Start("--frames nine").exitCode, 2);
    // What the options name must exist: a level without a map, a car without a template, a data
    // folder that is a file, a script that is a folder or a FIFO.
    const fs::path file = dir / "a-file";
    std::ofstream(file) << "x";
    // Nothing ever writes to this FIFO, so a plain blocking read of it would hang the run. The
    // game has to notice the file type instead.
    const fs::path fifo = dir / "a-fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "a-folder");
    // Writes a script under its own name and returns the path, so it can be called inside the
    // table below. The names must differ because the whole table is built before the first run; a
    // shared file would hold only the last text.
    auto script = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    struct Case {
        std::string args;
        std::string message;
    };
    // A parent process sees only the low eight bits of an exit code, so quit 256 would look like 0
    // and quit -1 like 255; both are refused. The data folder case comes after the one Start
    // passes and counts on the later option winning. The junk text is split into two literals
    // because a hex escape takes in every hex digit after it: \x01 followed by "ance" would
    // otherwise be read as \x01a.
    const Case cases[] = {
        {"--headless --frames 1 --level 9-1", "--level 9-1: no such level"},
        {"--headless --frames 1 --level 1048576-1", "--level 1048576-1: no such level"},
        {"--headless --frames 1 --level 1-1 --car 9", "--car 9: no such car"},
        {"--headless --frames 1 --level 1-1 --car 999", "--car 999: no such car"},
        {"--headless --frames 1 --car 10", "--car 10: no such car"},
        {"--headless --frames 1 --data-dir '" + file.string() + "'", "is not a folder"},
        {"--headless --frames 1 --script '" + (dir / "a-folder").string() + "'",
         "is a folder, not a script file"},
        {"--headless --frames 1 --script '" + fifo.string() + "'", "is not a regular file"},
        {"--headless --script '" + script("quit256.txt", "quit 256\n") + "'",
         "quit takes an exit code from 0 to 255"},
        {"--headless --script '" + script("quit-1.txt", "quit -1\n") + "'",
         "quit takes an exit code from 0 to 255"},
        {"--headless --script '" +
             script("junk.txt", "d\x1b[2J\xff\x01"
                                "ance\n") +
             "'",
         "junk.txt:1: unknown command 'd\\x1b[2J\\xff\\x01ance'"},
    };
    for (const Case& c : cases) {
        const CommandResult r = Start(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
        // A terminal would act on a raw escape byte, so messages must spell it out as the four
        // characters \x1b.
        EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << "raw escape byte echoed";
    }

    EXPECT_EQ(Start("--headless --script '" + (dir / "missing.txt").string() + "'").exitCode, 2);
    // Inside single quotes the shell passes the control bytes and the semicolon through unchanged,
    // as one argument.
    const CommandResult unknown = Start("--headless '--\x1b]0;owned\x07'");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("unknown option '--\\x1b]0;owned\\x07'"), std::string::npos)
        << unknown.output;
    EXPECT_EQ(unknown.output.find('\x1b'), std::string::npos) << "raw escape byte echoed";
    const CommandResult r = Start("--headless --script '" + WriteScript("dance\n") + "'");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("drive.txt:1: unknown command 'dance'"), std::string::npos) << r.output;
}

// A data folder the game could not save into is refused at the start with one line and exit code 2,
// instead of a whole run that saves nothing and ends as if all were well.
TEST_F(GhostridgeBinaryTest, AnUnusableDataFolderIsRefusedAtTheStart) {
    std::ofstream(dir / "a-file") << "x";
    // Each link points at the other, so resolving a path through them never arrives and the system
    // reports an error. A link may be created before its target exists.
    fs::create_symlink(dir / "loop-b", dir / "loop-a");
    fs::create_symlink(dir / "loop-a", dir / "loop-b");
    fs::create_directories(dir / "read-only");
    // mkdtemp makes the folder accessible to its owner only. Without these extra bits the ordinary
    // user of the last case could not even reach read-only, and the test would fail for the wrong
    // reason.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    // Entering and listing stay allowed and only writing is denied. The folder stays empty, so
    // TearDown can still remove it through its writable parent.
    fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
    // Root writes into read-only folders anyway: that case runs as an ordinary user.
    const std::string asUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    struct Case {
        std::string prefix, folder, says;
    };
    // The paths fail in different ways: one is a file, one runs through a file, one through the
    // link loop, one is too long and one is not writable. The 100000 characters are far over the
    // system's path limit yet under Linux's 128 KiB limit for one argument, so the name still
    // reaches the game.
    const Case cases[] = {
        {"", (dir / "a-file").string(), "is not a folder"},
        {"", (dir / "a-file" / "under").string(), "cannot be made"},
        {"", (dir / "loop-a" / "data").string(), "cannot be made"},
        {"", (dir / std::string(100000, 'd')).string(), "longer than"},
        {asUser, (dir / "read-only").string(), "cannot be written"},
    };
    for (const Case& c : cases) {
        // Start cannot be used here, because the user switch must stand before the binary and the
        // data folder is itself what is tested.
        const CommandResult r = RunCommand(c.prefix + GHOSTRIDGE_BIN + " --headless --frames 1 --data-dir '" +
                                           c.folder + "' 2>&1");
        EXPECT_EQ(r.exitCode, 2) << c.says << ": " << OutputTail(r.output);
        EXPECT_NE(r.output.find(c.says), std::string::npos) << OutputTail(r.output);
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1)
            << "one line: " << OutputTail(r.output);
    }
}

// Under a file-size limit (ulimit -f) a write past it is an error like a full disk, not the end of
// the game: SIGXFSZ is ignored, the log keeps whole lines only and the run ends normally.
TEST_F(GhostridgeBinaryTest, AFileSizeLimitIsAFailedWriteNotACrash) {
    const std::string data = (dir / "limited").string();
    // bash is named because it counts this limit in 1024-byte blocks, while other shells may use
    // another unit. exec replaces the shell with the game, so the limit and the exit code are the
    // game's own. The path is in double quotes because the single quotes already enclose the whole
    // command.
    const CommandResult r =
        RunCommand("bash -c 'ulimit -f 1; exec " + std::string(GHOSTRIDGE_BIN) +
                   " --headless --frames 200 --level 1-1 --data-dir \"" + data + "\"' 2>&1");
    EXPECT_EQ(r.exitCode, 0) << OutputTail(r.output);
    EXPECT_NE(r.output.find("the log file cannot be written (File too large)"), std::string::npos)
        << OutputTail(r.output);
    std::ifstream in(dir / "limited" / "ghostridge.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Must stop the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(log.empty());
    // One block of 1024 bytes is the ceiling. A line that would take the log from 1000 to 1050
    // bytes has to be missing as a whole, not cut at 1024.
    EXPECT_LE(log.size(), 1024u);
    EXPECT_EQ(log.back(), '\n') << "a torn last line";
}

// With a real audio device asked for (not headless), a machine without a sound card shows our
// one line and none of the audio libraries' own.
TEST_F(GhostridgeBinaryTest, NoSoundCardIsOneLineOfOursAndNoneOfTheLibraries) {
    const CommandResult r = Start("--offscreen --frames 2 --verbose");
    // This line is the sign that graphics came up. Without it the run says nothing about audio, so
    // the test is skipped.
    if (r.output.find("renderer:") == std::string::npos)
        GTEST_SKIP() << "no OpenGL here: " << r.output;
    // These checks look only for text that must be absent, so they also hold on a machine that has
    // a sound card.
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("AL lib"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[ALSOFT]"), std::string::npos) << r.output;
}

// F5 works both ways: from the editor it starts the race scene, and from the race it returns to
// the editor.
TEST_F(GhostridgeBinaryTest, EditorPlayTestsALevelAndComesBack) {
    const std::string script =
        WriteScript("wait 2\nexpect-scene Editor\ntap F5\nwait 30\nexpect-scene Game1\n"
                    "tap F5\nwait 5\nexpect-scene Editor\nquit 0\n");
    const CommandResult r = Start("--headless --editor 1-1 --script '" + script + "'");
    EXPECT_EQ(r.exitCode, 0) << OutputTail(r.output);
    EXPECT_NE(r.output.find("editor: play-testing"), std::string::npos) << r.output;
}

// SIGTERM (a desktop logging out, a service manager) and SIGINT (Ctrl+C) end the game through its
// normal exit, as the window's close button does: the frame finishes, the preferences are saved
// whole and the process exits 0. A default handler would kill it mid-frame.
TEST_F(GhostridgeBinaryTest, SigtermAndCtrlCQuitThroughTheNormalExit) {
    // READY is logged only after the preference has changed, because the parent sends its signal
    // as soon as it sees that word. The huge last wait keeps the game running, so only the signal
    // can end it.
    const std::string script =
        WriteScript("wait 5\nclick CarUI/Corner/Settings\nwait 2\nclick SetUI/Panel/Services/Ads/On\n"
                    "wait 1\nexpect-pref int AdsEnabled 0\nlog READY\nwait 1000000000\n");
    struct Case {
        const char* mode;
        int signal;
    } cases[] = {{"--headless", SIGTERM}, {"--headless", SIGINT}, {"--offscreen", SIGTERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + strsignal(c.signal));
        // Each case has its own folder, named from mode and signal number. In a shared one, READY
        // from the previous case would be found at once and the signal sent too early.
        const fs::path data = dir / (std::string("data") + c.mode + std::to_string(c.signal));
        const fs::path out = dir / "out.txt";
        // RunCommand returns only when the command is over, so the test forks to get a process id
        // it can signal while the game runs.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Output goes to a file and not a pipe: the parent reads nothing while it polls, and a
            // full pipe would block the game.
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            const std::string dataArg = data.string();
            // Starting the binary without a shell between them makes pid the game itself, so the
            // signal reaches it directly. execl returns only on failure.
            execl(GHOSTRIDGE_BIN, GHOSTRIDGE_BIN, c.mode, "--data-dir", dataArg.c_str(), "--script",
                  script.c_str(), static_cast<char*>(nullptr));
            // _exit ends the child without running the exit handlers and stream flushes it
            // inherited from the test process.
            _exit(127);
        }
        // Until the script has changed a setting and waits; bounded, never a timed assertion.
        bool ready = false;
        // At most 3000 turns of 10 ms, about 30 seconds. The log is reopened each turn to see new
        // text, and a log that does not exist yet reads as empty.
        for (int i = 0; i < 3000 && !ready; ++i) {
            std::ifstream log(data / "ghostridge.log");
            std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            ready = text.find("READY") != std::string::npos;
            if (!ready)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Not an assertion that returns: the child must still be signalled and collected below, or
        // it would outlive the test.
        EXPECT_TRUE(ready) << ReadText(out);
        ::kill(pid, c.signal);
        int status = 0;
        pid_t done = 0;
        // With WNOHANG, waitpid gives 0 while the child runs and its id once it has ended, so done
        // stays 0 only if all 3000 turns pass.
        for (int i = 0; i < 3000 && done == 0; ++i) {
            done = ::waitpid(pid, &status, WNOHANG);
            if (done == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // SIGKILL cannot be caught, so the blocking wait that follows is sure to end and leaves no
        // zombie. The status now describes this kill, so the remaining checks are skipped.
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "still running after the signal";
            continue;
        }
        // A signal's default action would show up here as death by signal. WEXITSTATUS has a
        // meaning only after a normal exit.
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(out);
        EXPECT_NE(
            ReadText(data / "ghostridge.log")
                .find(std::string("ghostridge: quitting on ") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM")),
            std::string::npos);
        const std::string prefs = ReadText(data / "prefs.json");
        EXPECT_NE(prefs.find("\"AdsEnabled\""), std::string::npos) << prefs;
        for (const auto& e : fs::recursive_directory_iterator(data)) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a save left half-written: " << name;
        }
    }
}

// The console is for warnings and errors; the developer lines (the boot line, a track's points)
// are in ghostridge.log, and on the console too with --verbose.
TEST_F(GhostridgeBinaryTest, DeveloperLinesGoToTheLogFileAndToTheConsoleOnlyWithVerbose) {
    const std::string boot = "游戏gamedata初始化";
    const CommandResult quiet = Start("--headless --level 1-1 --frames 5");
    EXPECT_EQ(quiet.exitCode, 0) << OutputTail(quiet.output);
    EXPECT_EQ(quiet.output.find(boot), std::string::npos) << OutputTail(quiet.output);
    EXPECT_EQ(quiet.output.find("0:("), std::string::npos) << OutputTail(quiet.output);
    EXPECT_EQ(quiet.output.find("no mesh"), std::string::npos) << OutputTail(quiet.output);
    // Read before the verbose run, which uses the same data folder. Finding the line here shows
    // that it was written and only kept off the console.
    const std::string log = ReadText(dir / "data" / "ghostridge.log");
    EXPECT_NE(log.find(boot), std::string::npos);
    // The newline ties the match to the start of a line; without it, "10:(" would match as well.
    EXPECT_NE(log.find("\n0:("), std::string::npos) << "the track's first point";

    const CommandResult verbose = Start("--headless --level 1-1 --frames 5 --verbose");
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_NE(verbose.output.find(boot), std::string::npos) << OutputTail(verbose.output);
}

TEST_F(GhostridgeBinaryTest, PlayCopiesAMapIntoMyLevelsAndRacesIt) {
    const fs::path map = dir / "maps" / "Flat.json";
    fs::create_directories(map.parent_path());
    std::ofstream(map) << LevelDocument::NewLevelText("Flat");
    // The badge must show the map's name, not a level number. Completion is stored under my/Flat/,
    // and the key of built-in level 1-1 must stay unset although both use the scene Game1.
    const std::string script = WriteScript(R"(wait 30
expect-scene Game1
expect-text BattleUI/Status/LevelBadge/Level Flat
keydown Up
wait 20s
keyup Up
wait 30
expect-pref int my/Flat/lvComplete 1
expect-no-pref lvComplete1_1
quit 0
)");
    const CommandResult r = Start("--headless --play '" + map.string() + "' --script '" + script + "'");
    EXPECT_EQ(r.exitCode, 0) << OutputTail(r.output);
    std::ifstream copied(dir / "data" / "Levels" / "Flat.json");
    std::stringstream bytes;
    bytes << copied.rdbuf();
    // The copy has to match the source byte for byte, so a map that was parsed and written out
    // again in another form would fail.
    EXPECT_EQ(bytes.str(), LevelDocument::NewLevelText("Flat"));
    EXPECT_TRUE(fs::exists(dir / "data" / "Editor" / "Replay" / "Levels" / "Flat.json")) << "its own ghost";

    // A damaged map: the menu, one toast, nothing copied.
    std::ofstream(dir / "maps" / "Broken.json") << "{\"name\": ";
    // Reuses drive.txt, which the first run has finished with. A bad map does not end the game:
    // the script still runs, finds the menu and leaves with code 0.
    const std::string stay =
        WriteScript("wait 30\nexpect-scene Main\nexpect-log Broken.json: bad JSON\nquit 0\n");
    const CommandResult bad =
        Start("--headless --play '" + (dir / "maps" / "Broken.json").string() + "' --script '" + stay + "'");
    EXPECT_EQ(bad.exitCode, 0) << OutputTail(bad.output);
    EXPECT_FALSE(fs::exists(dir / "data" / "Levels" / "Broken.json"));
}
