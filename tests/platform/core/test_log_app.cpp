/*
 * Checks the logger, application settings, link opening and screen state through their static
 * interfaces. That state belongs to the process and outlives a single test, so fixtures and scope
 * guards put parts of it back, and two tests call StaticReset::RunAll to get the starting values
 * again. A logged line can land in the in-memory list, the log file and stderr; the last two are
 * compared as raw bytes read back from a temporary folder. Results that depend on the environment
 * are checked with tables, the variables of a row being set for one loop pass.
 */
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/Screen.h"
#include "platform/core/StaticReset.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Opens the file afresh on each call, so it sees what is on disk at that moment, even while the
// logger still has the file open. Binary mode keeps the bytes exact. A file that cannot be opened
// gives an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A final newline does not add an empty last element: "a\nb\n" gives two lines. This lets the
// result's size be compared directly with the number of lines logged.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Sets (or, given nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the guard; the callers here
    // pass string literals.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string because the pointer from getenv may no longer be valid once
            // setenv changes the variable.
            old_ = old;
        }
        Apply(value);
    }
    // If the variable did not exist before, old_ is still nullopt and Apply removes it again,
    // rather than leaving it set to an empty value.
    ~ScopedEnv() { Apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // An empty string and nullopt are different states: the first leaves the variable present but
    // empty, the second removes it. The tables below test both.
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X characters in place with a unique suffix, so it needs this
        // writable string, and the pattern then holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "ghostridge-core-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir() {
        // The error_code overload reports a failed removal here instead of throwing, and an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would make two objects remove the same folder, the first while the other still uses
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Points fd 2 at a file for one scope.
class CapturedStderr {
public:
    // The original stderr is duplicated before dup2 replaces it, otherwise there would be nothing
    // to go back to. After dup2, descriptor 2 refers to the file itself, so the extra descriptor
    // can be closed.
    explicit CapturedStderr(const fs::path& file) : saved_(::dup(STDERR_FILENO)) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedStderr() {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

private:
    int saved_;
};

// Starts each log test with no log file, no kept lines and a quiet console. The verbose flag is
// not touched here, so a test that turns it on must turn it off itself.
class DebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::CloseLogFile();
        Debug::ClearLines();
        Debug::SetEchoToStderr(false);
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the log file is closed
        // before temp removes the folder holding it.
        Debug::CloseLogFile();
        Debug::SetEchoToStderr(true);
    }
    TempDir temp;
};

TEST_F(DebugTest, LinesAreKeptInOrderAndMatchedExactlyOrByPart) {
    Debug::Log("engine started");
    Debug::Log("资源加载完成: 12 个");
    // An empty message still counts as a line.
    Debug::Log("");
    EXPECT_EQ(Debug::Lines(), (std::vector<std::string>{"engine started", "资源加载完成: 12 个", ""}));
    EXPECT_TRUE(Debug::HasLine("engine started"));
    EXPECT_FALSE(Debug::HasLine("engine"));
    EXPECT_FALSE(Debug::HasLine("engine started "));
    EXPECT_TRUE(Debug::HasLineContaining("加载"));
    EXPECT_FALSE(Debug::HasLineContaining("engine stopped"));
    Debug::ClearLines();
    EXPECT_TRUE(Debug::Lines().empty());
    // The empty string is part of any string, so this can be false only when there are no lines
    // left to search.
    EXPECT_FALSE(Debug::HasLineContaining(""));
}

TEST_F(DebugTest, OnlyTheLastTenThousandLinesAreKept) {
    for (int i = 0; i < 10005; ++i) {
        Debug::Log("line " + std::to_string(i));
    }
    const std::vector<std::string> lines = Debug::Lines();
    ASSERT_EQ(lines.size(), 10000u);
    EXPECT_EQ(lines.front(), "line 5");
    EXPECT_EQ(lines.back(), "line 10004");
    EXPECT_FALSE(Debug::HasLine("line 4"));
}

TEST_F(DebugTest, LogFileAppendsWholeLinesAndCreatesItsFolders) {
    const fs::path file = temp.path() / "logs" / "today" / "game.log";
    ASSERT_TRUE(Debug::OpenLogFile(file.string()));
    Debug::Log("first");
    Debug::Log("第二行");
    // The log is still open here, so the text can be read only if each line was already flushed.
    EXPECT_EQ(ReadBytes(file), "first\n第二行\n") << "flushed as written";
    Debug::CloseLogFile();
    Debug::Log("not in the file");

    // Opening an existing log must keep its contents. The line logged while the file was closed is
    // missing from it for good.
    ASSERT_TRUE(Debug::OpenLogFile(file.string()));
    Debug::Log("after reopening");
    EXPECT_EQ(ReadBytes(file), "first\n第二行\nafter reopening\n");
}

TEST_F(DebugTest, ALogFileThatCannotBeOpenedIsReported) {
    // A regular file stands where a folder is needed, so the open fails whatever permissions the
    // user running the test has.
    const fs::path blocker = temp.path() / "blocker";
    std::ofstream(blocker) << "a file, not a folder";
    const std::string file = (blocker / "game.log").string();
    EXPECT_FALSE(Debug::OpenLogFile(file));
    EXPECT_TRUE(Debug::HasLineContaining(file));
    Debug::Log("still logging");
    EXPECT_TRUE(Debug::HasLine("still logging"));
}

TEST_F(DebugTest, EchoToStderrWritesEachLineAndCanBeSilenced) {
    const fs::path captured = temp.path() / "stderr.txt";
    {
        // The inner scope ends the capture before the checks, so failure messages go to the real
        // stderr and not into the file being compared.
        const CapturedStderr capture(captured);
        Debug::SetEchoToStderr(true);
        Debug::Log("shown");
        Debug::SetEchoToStderr(false);
        Debug::Log("hidden");
    }
    EXPECT_EQ(ReadBytes(captured), "shown\n");
    EXPECT_TRUE(Debug::HasLine("hidden"));
}

// Developer detail reaches the console only when asked for; both kinds reach the file and
// the overlay.
TEST_F(DebugTest, DeveloperLinesStayOffTheConsoleUnlessVerbose) {
    const fs::path file = temp.path() / "game.log";
    ASSERT_TRUE(Debug::OpenLogFile(file.string()));
    const fs::path captured = temp.path() / "stderr.txt";
    {
        const CapturedStderr capture(captured);
        Debug::SetEchoToStderr(true);
        Debug::Log("a warning");
        Debug::LogDeveloper("0:(0.0, 1.0, 0.0)");
        Debug::SetVerbose(true);
        Debug::LogDeveloper("游戏gamedata初始化");
        // Verbose must be switched off by hand, or developer lines would reach the console in
        // later tests.
        Debug::SetVerbose(false);
        Debug::SetEchoToStderr(false);
    }
    EXPECT_EQ(ReadBytes(captured), "a warning\n游戏gamedata初始化\n");
    EXPECT_EQ(ReadBytes(file), "a warning\n0:(0.0, 1.0, 0.0)\n游戏gamedata初始化\n");
    EXPECT_TRUE(Debug::HasLine("0:(0.0, 1.0, 0.0)"));
}

// Text from outside (a name in a file, a URL) cannot start a line of its own or send a terminal
// a command: control characters and broken bytes are written as \xNN; UTF-8 stays as it is.
TEST_F(DebugTest, ControlBytesAreEscapedInTheFileAndOnTheConsole) {
    const fs::path file = temp.path() / "game.log";
    ASSERT_TRUE(Debug::OpenLogFile(file.string()));
    const fs::path captured = temp.path() / "stderr.txt";
    // The explicit length of 39 is needed because the literal contains a zero byte, at which the
    // usual constructor would stop. The bytes c2 9b are well-formed UTF-8 for a control character,
    // while ff can never occur in UTF-8; both kinds must be escaped.
    const std::string line =
        std::string("name ann\nLeaderboards: forged\x1b[2J\x07\xc2\x9b\xff\0 ", 39) + "Zoë 玩家";
    {
        const CapturedStderr capture(captured);
        Debug::SetEchoToStderr(true);
        Debug::Log(line);
        Debug::SetEchoToStderr(false);
    }
    // The doubled backslashes are literal text, so the only real line break expected is the one at
    // the end.
    const std::string written =
        "name ann\\x0aLeaderboards: forged\\x1b[2J\\x07\\xc2\\x9b\\xff\\x00 Zoë 玩家\n";
    EXPECT_EQ(ReadBytes(file), written);
    EXPECT_EQ(ReadBytes(captured), written);
    EXPECT_TRUE(Debug::HasLine(line)) << "the overlay and tests keep the line as logged";
}

TEST_F(DebugTest, LinesFromManyThreadsStayWhole) {
    const fs::path file = temp.path() / "threads.log";
    ASSERT_TRUE(Debug::OpenLogFile(file.string()));
    // 8 threads with 500 lines each make 4000 lines, under the limit of 10000, so none may be
    // dropped from memory.
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // Each thread pads with its own letter, 64 times, so a line mixed from two threads
                // matches nothing in the expected set.
                Debug::Log("thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                           std::string(64, static_cast<char>('a' + t)));
            }
        });
    }
    // All writers must have finished before the list and the file are read.
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i) {
            expected.insert("thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                            std::string(64, static_cast<char>('a' + t)));
        }
    }
    const std::vector<std::string> kept = Debug::Lines();
    const std::vector<std::string> written = SplitLines(ReadBytes(file));
    EXPECT_EQ(std::set<std::string>(kept.begin(), kept.end()), expected);
    // Sets hide duplicates: a line stored twice would leave the set equal but make the size 4001.
    EXPECT_EQ(kept.size(), expected.size());
    EXPECT_EQ(std::set<std::string>(written.begin(), written.end()), expected);
    EXPECT_EQ(written.size(), expected.size());
}

TEST(ApplicationTest, EachNewEngineStartsWithPlatformFrameRateAndNoQuit) {
    Application::SetTargetFrameRate(30);
    Application::SetPersistentDataPath("/tmp/old-run");
    Application::Quit();
    EXPECT_EQ(Application::targetFrameRate(), 30);
    EXPECT_TRUE(Application::quitRequested());

    // The reset also drops the path set above, so persistentDataPath falls back to the default.
    StaticReset::RunAll();
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_FALSE(Application::quitRequested()) << "a quit from the last engine would end the next at once";
    EXPECT_EQ(Application::persistentDataPath(), Application::DefaultPersistentDataPath());
}

TEST(ApplicationTest, LanguageComesFromTheLocaleName) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // Country picks the Chinese script, but an @hant modifier overrides it, as zh_CN.UTF-8@hant
    // shows. Letter case and encoding make no difference. C, POSIX and an empty name mean English,
    // while unlisted or malformed codes give Unknown.
    const Case cases[] = {
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh_HK.big5hkscs", "ChineseTraditional"},
        {"zh_MO", "ChineseTraditional"},
        {"zh", "Chinese"},
        {"zh_CN.UTF-8@hant", "ChineseTraditional"},
        {"en_GB.UTF-8", "English"},
        {"en_US", "English"},
        {"EN_us.utf8", "English"},
        {"C", "English"},
        {"C.UTF-8", "English"},
        {"POSIX", "English"},
        {"", "English"},
        {"fr_CA.UTF-8", "French"},
        {"de_AT", "German"},
        {"es_MX.UTF-8", "Spanish"},
        {"ja_JP.eucJP", "Japanese"},
        {"ko_KR.UTF-8", "Korean"},
        {"ru_RU.KOI8-R", "Russian"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"it_IT@euro", "Italian"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"sr_RS@latin", "SerboCroatian"},
        {"xx_YY.UTF-8", "Unknown"},
        {"tlh", "Unknown"},
        {"e", "Unknown"},
        {"_US", "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Application::LanguageFromLocale(c.locale), c.language) << '"' << c.locale << '"';
    }
}

TEST(ApplicationTest, SystemLanguageReadsTheFirstSetLocaleVariable) {
    using Value = std::optional<std::string>;
    struct Case {
        Value lcAll;
        Value lcMessages;
        Value lang;
        const char* language;
    };
    // The order is LC_ALL, LC_MESSAGES, LANG, and an empty value counts as unset: in the second
    // row LC_ALL is empty, so the German LC_MESSAGES wins over the French LANG.
    const Case cases[] = {
        {"ja_JP.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "Japanese"},
        {"", "de_DE.UTF-8", "fr_FR.UTF-8", "German"},
        {std::nullopt, "", "zh_HK.UTF-8", "ChineseTraditional"},
        {std::nullopt, std::nullopt, "ko_KR", "Korean"},
        {std::nullopt, std::nullopt, std::nullopt, "English"},
    };
    for (const Case& c : cases) {
        // All three variables are set or removed in every row, so the locale of the machine
        // running the test cannot leak in.
        const ScopedEnv all("LC_ALL", c.lcAll);
        const ScopedEnv messages("LC_MESSAGES", c.lcMessages);
        const ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(Application::systemLanguage(), c.language);
    }
}

TEST(ApplicationTest, DataPathIsTheEngineChoiceThenTheEnvironment) {
    {
        const ScopedEnv assets("GHOSTRIDGE_ASSETS", "/src/ghostridge/assets");
        // An empty path clears any earlier choice, which lets the environment variable show
        // through.
        Application::SetDataPath("");
        EXPECT_EQ(Application::dataPath(), "/src/ghostridge/assets") << "nothing set yet";
        Application::SetDataPath("/opt/game/share/assets/");
        EXPECT_EQ(Application::dataPath(), "/opt/game/share/assets") << "the folder Resources reads wins";
        EXPECT_EQ(Application::streamingAssetsPath(), "/opt/game/share/assets/StreamingAssets");
    }
    {
        // The path set in the block above is still in force, so removing the variable changes
        // nothing.
        const ScopedEnv assets("GHOSTRIDGE_ASSETS", std::nullopt);
        EXPECT_EQ(Application::dataPath(), "/opt/game/share/assets");
    }
}

TEST(ApplicationTest, PersistentDataPathFollowsXdgUntilTheEngineSetsIt) {
    using Value = std::optional<std::string>;
    struct Case {
        Value xdg;
        Value home;
        const char* path;
    };
    // A trailing slash does not double the separator. An empty, missing or relative XDG_DATA_HOME
    // is passed over in favour of .local/share under HOME.
    const Case cases[] = {
        {"/data/home", "/home/racer", "/data/home/ghostridge"},
        {"/data/home/", "/home/racer", "/data/home/ghostridge"},
        {"", "/home/racer", "/home/racer/.local/share/ghostridge"},
        {std::nullopt, "/home/racer", "/home/racer/.local/share/ghostridge"},
        {"relative/dir", "/home/racer", "/home/racer/.local/share/ghostridge"},
    };
    Application::SetPersistentDataPath("");
    for (const Case& c : cases) {
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Application::DefaultPersistentDataPath(), c.path);
        EXPECT_EQ(Application::persistentDataPath(), c.path);
    }
    Application::SetPersistentDataPath("/tmp/run-42/data");
    EXPECT_EQ(Application::persistentDataPath(), "/tmp/run-42/data");
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        Debug::ClearLines();
        // The callback holds a pointer to this fixture, so TearDown must remove it before the
        // fixture is destroyed.
        Application::SetUrlOpenerForTests([this](const std::string& url) {
            opened.push_back(url);
            return openerSucceeds;
        });
    }
    void TearDown() override {
        Application::SetUrlOpenerForTests({});
        Debug::SetEchoToStderr(true);
    }
    std::vector<std::string> opened;
    bool openerSucceeds = true;
};

TEST_F(OpenUrlTest, OnlyWebAndMailLinksReachTheHandler) {
    // An accepted link must arrive byte for byte: shell characters are not altered and an
    // upper-case scheme is not lowered.
    const std::string accepted[] = {
        "https://example.com/ghostridge",
        "http://example.com/a?b=1&c=$(reboot);d",
        "HTTPS://Example.com",
        "mailto:support@example.com?subject=Ghost%20Ridge",
    };
    for (const std::string& url : accepted) {
        opened.clear();
        EXPECT_TRUE(Application::OpenURL(url)) << url;
        EXPECT_EQ(opened, std::vector<std::string>{url});
    }

    // Covers other schemes, no scheme, a scheme with nothing after it, missing slashes, spaces and
    // line breaks, and a leading dash, which a command could take for an option.
    const std::string refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com",
        "steam://run/1",
        "",
        "example.com",
        "https:",
        "https:example.com",
        "https://",
        "mailto:",
        " https://example.com",
        "https://example.com/a b",
        "https://example.com/\nforged log line",
        "-https://example.com",
    };
    opened.clear();
    for (const std::string& url : refused) {
        // Cleared for each link, so the "refused" line must come from this one and not from the
        // link before.
        Debug::ClearLines();
        EXPECT_FALSE(Application::OpenURL(url)) << url;
        EXPECT_TRUE(Debug::HasLineContaining("refused")) << url;
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(Debug::HasLine("forged log line"));
}

TEST_F(OpenUrlTest, AFailingHandlerIsReported) {
    openerSucceeds = false;
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
    // The handler was called once, so the false result comes from its answer and not from a
    // refused link.
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(OpenUrlTest, XdgOpenGetsTheUrlAsItsOnlyArgument) {
    // A stand-in xdg-open on PATH records what it was given; no browser starts.
    Application::SetUrlOpenerForTests({});
    const TempDir temp;
    const fs::path record = temp.path() / "args.txt";
    const fs::path script = temp.path() / "xdg-open";
    // The script writes the argument count and the first argument to a .part file, then renames
    // it. The record therefore appears complete, and the waiting loop cannot read it half written.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record.string()
                          << ".part'\nmv '" << record.string() << ".part' '" << record.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    const ScopedEnv path("PATH", temp.path().string() + ":/usr/bin:/bin");

    // If a shell parsed this link, the $(...) and backtick parts would create a file named pwned.
    // ${IFS} takes the place of a space, since links with spaces are refused.
    const std::string url = "https://example.com/a?b=1&c=$(touch${IFS}pwned);d='x'|e`touch${IFS}pwned`";
    ASSERT_TRUE(Application::OpenURL(url)) << ::testing::PrintToString(Debug::Lines());
    // The handler runs detached; give it time to write, without asserting on how long.
    for (int i = 0; i < 1000 && !fs::exists(record); ++i) {
        // Waits ten seconds of sleep at most, and stops as soon as the record exists.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ReadBytes(record), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(OpenUrlTest, MissingXdgOpenIsReportedAsNotOpened) {
    Application::SetUrlOpenerForTests({});
    const TempDir empty;
    // An empty folder is the whole PATH, so no xdg-open can be found even where one is installed.
    const ScopedEnv path("PATH", empty.path().string());
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
    EXPECT_TRUE(Debug::HasLineContaining("xdg-open"));
}

TEST(ScreenTest, EachNewEngineStartsAt720pWithTheSystemSleepSetting) {
    Screen::SetResolution(800, 600, true);
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    StaticReset::RunAll();
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    EXPECT_FALSE(Screen::fullScreen());
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_EQ(Screen::resolutionRequestGeneration(), 0u);
}

TEST(ScreenTest, ResolutionRequestsReachTheBackendOnce) {
    Debug::SetEchoToStderr(false);
    // Earlier tests may have made requests, so the counter is compared with its value here and not
    // with zero.
    const std::uint64_t start = Screen::resolutionRequestGeneration();
    Screen::SetResolution(1920, 1080, true);
    EXPECT_EQ(Screen::resolutionRequestGeneration(), start + 1);
    EXPECT_EQ(Screen::requestedWidth(), 1920);
    EXPECT_EQ(Screen::requestedHeight(), 1080);
    EXPECT_TRUE(Screen::requestedFullScreen());
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_TRUE(Screen::fullScreen());

    // The backend got a smaller window: the size follows, the request stays as asked.
    Screen::SetSize(1600, 900);
    EXPECT_EQ(Screen::width(), 1600);
    EXPECT_EQ(Screen::height(), 900);
    EXPECT_EQ(Screen::requestedWidth(), 1920);
    EXPECT_EQ(Screen::resolutionRequestGeneration(), start + 1);

    // Changing only the mode is a new request built from the current size, 1600 wide, and not from
    // the earlier request for 1920.
    Screen::SetFullScreen(false);
    EXPECT_EQ(Screen::resolutionRequestGeneration(), start + 2);
    EXPECT_EQ(Screen::requestedWidth(), 1600);
    EXPECT_FALSE(Screen::requestedFullScreen());

    // A size with a zero or negative side is ignored whole: the counter stays at start + 2 and the
    // width at 1600.
    Screen::SetResolution(0, 600, false);
    Screen::SetResolution(800, -1, false);
    EXPECT_EQ(Screen::resolutionRequestGeneration(), start + 2);
    EXPECT_EQ(Screen::width(), 1600);

    // Unlike a bad request, a reported size is taken but raised to at least 1 on each side, so 0
    // and -3 both become 1.
    Screen::SetSize(0, -3); // minimised
    EXPECT_EQ(Screen::width(), 1);
    EXPECT_EQ(Screen::height(), 1);
    Debug::SetEchoToStderr(true);
}

TEST(ScreenTest, SleepTimeoutKeepsWhatTheGameAsks) {
    // The named settings and a plain 120 must come back unchanged, with no clamping.
    for (const int timeout : {SleepTimeout::NeverSleep, 120, SleepTimeout::SystemSetting}) {
        Screen::SetSleepTimeout(timeout);
        EXPECT_EQ(Screen::sleepTimeout(), timeout);
    }
}

} // namespace
