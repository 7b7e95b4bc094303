/*
 * Keeps process-wide settings in one function-local struct and the quit request in two atomics,
 * which a signal handler may write. Path getters prefer a value that was set and otherwise work
 * one out from the environment at each call. Locale text is cut into language, territory and
 * modifier, then matched against a fixed table. A quit request, from code or from a signal, raises
 * a flag that has to be polled through quitRequested(). The reset function registered with
 * StaticReset restores all of this except the URL opener.
 */
#include "platform/core/Application.h"

#include "platform/core/Debug.h"
#include "platform/core/StaticReset.h"
#include "platform/core/UrlLauncher.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include <climits>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An empty path means that none was set, and an empty function means that URLs go to the real
// launcher. Nothing here is atomic, so the signal handler must not touch it.
struct ApplicationState {
    int targetFrameRate = -1;
    std::string dataPath;
    std::string persistentDataPath;
    std::function<bool(const std::string&)> urlOpener;
};

ApplicationState& State() {
    static ApplicationState state;
    return state;
}

// Lock-free, so Quit() may run in a SIGTERM handler.
std::atomic<bool> g_quitRequested{false};
std::atomic<int> g_quitSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// Only async-signal-safe work: flags, and on a second signal the default action.
void OnQuitSignal(int signal) {
    // The exchange records the signal and tells whether one came before. With SIGINT (2) and then
    // SIGTERM (15), the first call gets 0 back and goes on to the flag; the second gets 2 and
    // restores the default action. The raised signal stays blocked while its own handler runs, so
    // it takes effect once the handler returns.
    if (g_quitSignal.exchange(signal) != 0) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_quitRequested.store(true, std::memory_order_relaxed);
}

// Every new engine starts as a fresh process would. The URL opener stays: tests install it
// before they build their engine.
void ResetApplication() {
    ApplicationState& s = State();
    s.targetFrameRate = -1;
    s.dataPath.clear();
    s.persistentDataPath.clear();
    // A quit asked of the previous engine must not stop the next one. Clearing the signal number
    // too makes the next signal count as a first one again.
    g_quitRequested.store(false, std::memory_order_relaxed);
    g_quitSignal.store(0, std::memory_order_relaxed);
}

// The comma operator turns the call into an initialiser, so registration happens during static
// initialisation.
[[maybe_unused]] const bool g_resetRegistered = (StaticReset::Register(&ResetApplication), true);

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string WithoutTrailingSlashes(std::string path) {
    // The size check keeps the root: "/data//" becomes "/data", while "//" stops at "/".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct LanguageName {
    std::string_view code;
    std::string_view name;
};

// ISO 639 codes (and their old aliases) to the names the string tables use.
constexpr std::array kLanguages{
    LanguageName{"af", "Afrikaans"},   LanguageName{"ar", "Arabic"},     LanguageName{"be", "Belarusian"},
    LanguageName{"bg", "Bulgarian"},   LanguageName{"bs", "SerboCroatian"}, LanguageName{"ca", "Catalan"},
    LanguageName{"cs", "Czech"},       LanguageName{"da", "Danish"},     LanguageName{"de", "German"},
    LanguageName{"el", "Greek"},       LanguageName{"en", "English"},    LanguageName{"es", "Spanish"},
    LanguageName{"et", "Estonian"},    LanguageName{"eu", "Basque"},     LanguageName{"fi", "Finnish"},
    LanguageName{"fo", "Faroese"},     LanguageName{"fr", "French"},     LanguageName{"he", "Hebrew"},
    LanguageName{"hi", "Hindi"},       LanguageName{"hr", "SerboCroatian"}, LanguageName{"hu", "Hungarian"},
    LanguageName{"id", "Indonesian"},  LanguageName{"in", "Indonesian"}, LanguageName{"is", "Icelandic"},
    LanguageName{"it", "Italian"},     LanguageName{"iw", "Hebrew"},     LanguageName{"ja", "Japanese"},
    LanguageName{"ko", "Korean"},      LanguageName{"lt", "Lithuanian"}, LanguageName{"lv", "Latvian"},
    LanguageName{"nb", "Norwegian"},   LanguageName{"nl", "Dutch"},      LanguageName{"nn", "Norwegian"},
    LanguageName{"no", "Norwegian"},   LanguageName{"pl", "Polish"},     LanguageName{"pt", "Portuguese"},
    LanguageName{"ro", "Romanian"},    LanguageName{"ru", "Russian"},    LanguageName{"sh", "SerboCroatian"},
    LanguageName{"sk", "Slovak"},      LanguageName{"sl", "Slovenian"},  LanguageName{"sr", "SerboCroatian"},
    LanguageName{"sv", "Swedish"},     LanguageName{"th", "Thai"},       LanguageName{"tr", "Turkish"},
    LanguageName{"uk", "Ukrainian"},   LanguageName{"vi", "Vietnamese"},
};

// Expects the territory in upper case and the modifier in lower case, as LanguageFromLocale passes
// them. The modifier is tested first, so "TW" with "hans" is still Simplified.
std::string ChineseFor(std::string_view territory, std::string_view modifier) {
    // glibc spells the script as a modifier on the rare locales that need one.
    if (modifier == "hant") {
        return "ChineseTraditional";
    }
    if (modifier == "hans") {
        return "ChineseSimplified";
    }
    if (territory == "CN" || territory == "SG") {
        return "ChineseSimplified";
    }
    if (territory == "TW" || territory == "HK" || territory == "MO") {
        return "ChineseTraditional";
    }
    return "Chinese";
}

} // namespace

int Application::targetFrameRate() { return State().targetFrameRate; }

void Application::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }

// The engine resolves GHOSTRIDGE_ASSETS when it starts and sets the result here, so this
// always names the folder Resources reads from.
std::string Application::dataPath() {
    const std::string& set = State().dataPath;
    // A set path wins over the environment variable. With neither, the result is empty and
    // streamingAssetsPath() becomes the relative "StreamingAssets".
    return WithoutTrailingSlashes(set.empty() ? Env("GHOSTRIDGE_ASSETS") : set);
}

void Application::SetDataPath(const std::string& path) { State().dataPath = path; }

std::string Application::streamingAssetsPath() {
    return (std::filesystem::path(dataPath()) / "StreamingAssets").string();
}

std::string Application::persistentDataPath() {
    const std::string& set = State().persistentDataPath;
    return set.empty() ? DefaultPersistentDataPath() : WithoutTrailingSlashes(set);
}

void Application::SetPersistentDataPath(const std::string& path) { State().persistentDataPath = path; }

// Looks at the set value alone: persistentDataPath() may return a default while this is still
// false.
bool Application::hasPersistentDataPath() { return !State().persistentDataPath.empty(); }

// Stops at the first failed check. Missing folders are created on the way and stay, even when a
// later step fails.
bool Application::UsableDataFolder(const std::string& folder, std::string* why) {
    const auto fail = [why](std::string reason) {
        if (why != nullptr)
            *why = std::move(reason);
        return false;
    };
    if (folder.empty())
        return fail("no folder named");
    // PATH_MAX counts the closing null byte, so a path of exactly that many bytes is already too
    // long.
    if (folder.size() >= PATH_MAX)
        return fail("the path is longer than the " + std::to_string(PATH_MAX) + " bytes a path may have");
    std::error_code ec;
    if (const auto before = std::filesystem::status(folder, ec);
        std::filesystem::exists(before) && !std::filesystem::is_directory(before))
        return fail("is not a folder");
    std::filesystem::create_directories(folder, ec);
    // The return value would not do as a test, since it is also false for a folder that already
    // existed.
    if (ec)
        return fail("cannot be made (" + ec.message() + ")");
    const auto status = std::filesystem::status(folder, ec);
    if (ec)
        return fail("cannot be reached (" + ec.message() + ")");
    if (!std::filesystem::is_directory(status))
        return fail("is not a folder");
    // Only a real write tells: permissions, a read-only mount, an ACL.
    const std::string probe =
        (std::filesystem::path(folder) / ".ghostridge-probe-").string() + std::to_string(::getpid());
    // O_EXCL demands a name that does not exist yet, so success proves that a new file can be
    // made, and no existing file is opened.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail(std::string("cannot be written (") + std::strerror(errno) + ")");
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string Application::DefaultPersistentDataPath() {
    // Relative values are to be ignored, as the XDG base directory rules say.
    const std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') {
        return WithoutTrailingSlashes(xdg) + "/ghostridge";
    }
    std::string home = Env("HOME");
    if (home.empty()) {
        // The user database stands in when HOME is unset or empty. The folder is copied at once
        // because a later getpwuid call may overwrite its storage.
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
            home = entry->pw_dir;
        }
    }
    if (home.empty()) {
        return {};
    }
    return WithoutTrailingSlashes(home) + "/.local/share/ghostridge";
}

std::string Application::systemLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = Env(name);
        // The first non-empty variable decides, even when its language is not in the table:
        // LC_ALL=xx with LANG=de_DE gives "Unknown", not "German".
        if (!value.empty()) {
            return LanguageFromLocale(value);
        }
    }
    return LanguageFromLocale("");
}

std::string Application::LanguageFromLocale(std::string_view locale) {
    // language[_TERRITORY][.codeset][@modifier]
    std::string_view modifierPart;
    // The modifier comes off first because it stands last; cutting at the dot first would lose it
    // with the codeset. "zh_HK.UTF-8@Hant" leaves "zh_HK" and "Hant".
    if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
        modifierPart = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (const std::size_t dot = locale.find('.'); dot != std::string_view::npos) {
        locale = locale.substr(0, dot);
    }
    // The codeset is gone by now, so "C.UTF-8" counts here too.
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        return "English";
    }
    std::string language(locale.substr(0, locale.find_first_of("_-")));
    std::string territory;
    // Equal sizes mean there was no separator, and substr would throw when asked to start past the
    // end. "pt-BR" gives "pt" and "BR".
    if (language.size() < locale.size()) {
        territory = std::string(locale.substr(language.size() + 1));
    }
    for (char& c : language) {
        c = Lower(c);
    }
    for (char& c : territory) {
        c = Upper(c);
    }
    std::string modifier(modifierPart);
    for (char& c : modifier) {
        c = Lower(c);
    }
    // Chinese alone depends on territory and modifier, so it has no table row; the other languages
    // ignore both.
    if (language == "zh") {
        return ChineseFor(territory, modifier);
    }
    for (const LanguageName& entry : kLanguages) {
        if (entry.code == language) {
            return std::string(entry.name);
        }
    }
    return "Unknown";
}

bool Application::OpenURL(const std::string& url, std::function<void()> failedLater) {
    if (!UrlLauncher::IsOpenable(url)) {
        // The log writes control bytes as \xNN: a hostile URL cannot forge a line.
        Debug::Log("Application: refused to open URL \"" + url + "\" (only http, https and mailto)");
        return false;
    }
    const auto& opener = State().urlOpener;
    // An installed opener's own result is returned and failedLater is dropped uncalled; the real
    // launcher is the one that receives it.
    return opener ? opener(url) : UrlLauncher::Launch(url, std::move(failedLater));
}

void Application::SetUrlOpenerForTests(std::function<bool(const std::string&)> opener) {
    State().urlOpener = std::move(opener);
}

// Leaves g_quitSignal alone, so quitSignal() stays 0 for a quit asked for by code, and a first
// signal after it is not taken for a second one.
void Application::Quit() { g_quitRequested.store(true, std::memory_order_relaxed); }

void Application::InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // a write in progress goes on, whole
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

int Application::quitSignal() {
    return g_quitSignal.load(std::memory_order_relaxed);
}

bool Application::quitRequested() { return g_quitRequested.load(std::memory_order_relaxed); }
