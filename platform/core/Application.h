#pragma once

#include <functional>
#include <string>
#include <string_view>

// Facts about the running game and its surroundings: folders, language, frame rate, quitting.
class Application {
public:
    Application() = delete;

    // -1: the platform's default (vsync on desktop).
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // The assets folder: GHOSTRIDGE_ASSETS when set, else what the engine set at start.
    static std::string dataPath();
    static void SetDataPath(const std::string& path);
    // dataPath()/StreamingAssets: files read as plain files rather than resources.
    static std::string streamingAssetsPath();

    // The player's data folder (preferences, replays, log). Until the engine sets it, the
    // default below.
    static std::string persistentDataPath();
    static void SetPersistentDataPath(const std::string& path);
    // True once an engine was given a player data folder; without one nothing is written to disk.
    static bool hasPersistentDataPath();
    // $XDG_DATA_HOME/ghostridge, or ~/.local/share/ghostridge when that is unset, empty or
    // relative; empty when there is no home folder either.
    static std::string DefaultPersistentDataPath();
    // Whether `folder` can hold the player's data: it is (or can be made) a folder, reachable
    // (no symlink loop, no file on its way, not too long a path) and writable (a file can be
    // made in it). On failure *why says what is wrong in a few words.
    static bool UsableDataFolder(const std::string& folder, std::string* why);

    // The player's language as the game's string tables name it ("English",
    // "ChineseSimplified", "French" ... or "Unknown"), from LC_ALL, LC_MESSAGES, LANG.
    static std::string systemLanguage();
    // The same for one locale name such as "zh_CN.UTF-8"; the C locale counts as English.
    static std::string LanguageFromLocale(std::string_view locale);

    // Opens an http, https or mailto URL through UrlLauncher, the one launcher of every build;
    // anything else is refused and logged. True when the handler was started; when it gives up
    // soon after (no browser), `failedLater` runs on the main thread in a later frame.
    static bool OpenURL(const std::string& url, std::function<void()> failedLater = {});
    // Tests record instead of launching (called only for accepted URLs). An empty function
    // restores the launcher.
    static void SetUrlOpenerForTests(std::function<bool(const std::string&)> opener);

    // Asks the engine loop to stop after this frame. Safe from a signal handler.
    static void Quit();
    static bool quitRequested();
    // SIGINT, SIGTERM and SIGHUP ask for a quit instead of killing the game, so it ends through
    // the normal exit: the frame in progress finishes and everything is saved whole. A second
    // signal while that exit is under way ends the game at once. Call before SDL starts (SDL
    // leaves handlers it did not set alone).
    static void InstallQuitSignals();
    // The signal that asked to quit, 0 when none did.
    static int quitSignal();
};
