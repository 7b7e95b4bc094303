#include "platform/core/Application.h"

#include "platform/core/Debug.h"
#include "platform/core/StaticReset.h"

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
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

// Every new engine starts as a fresh process would. The URL opener stays: tests install it
// before they build their engine.
void ResetApplication() {
    ApplicationState& s = State();
    s.targetFrameRate = -1;
    s.dataPath.clear();
    s.persistentDataPath.clear();
    g_quitRequested.store(false, std::memory_order_relaxed);
}

[[maybe_unused]] const bool g_resetRegistered = (StaticReset::Register(&ResetApplication), true);

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string WithoutTrailingSlashes(std::string path) {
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

bool AcceptedScheme(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        c = Lower(c);
    }
    const std::string_view rest = std::string_view(url).substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        return rest.size() > 2 && rest.substr(0, 2) == "//";
    }
    return scheme == "mailto" && !rest.empty();
}

bool HasControlOrSpace(const std::string& url) {
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

// Starts xdg-open with the URL as its one argument (no shell ever sees it) in a detached
// grandchild, so there is no child to reap later. A close-on-exec pipe tells whether exec
// worked: it reaches end-of-file with nothing written exactly when it did.
bool LaunchXdgOpen(const std::string& url) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};

    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::close(pipeFds[0]);
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                const int err = errno;
                [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &err, sizeof err);
            }
            ::_exit(0);
        }
        ::setsid();
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
        }
        ::execvp(argv[0], argv);
        const int err = errno;
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &err, sizeof err);
        ::_exit(127);
    }

    ::close(pipeFds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n = 0;
    do {
        n = ::read(pipeFds[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    if (n != 0) {
        Debug::Log(std::string("Application: cannot start xdg-open: ") +
                   (n == static_cast<ssize_t>(sizeof err) ? std::strerror(err) : "unknown error"));
        return false;
    }
    return true;
}

} // namespace

int Application::targetFrameRate() { return State().targetFrameRate; }

void Application::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }

// The engine resolves GHOSTRIDGE_ASSETS when it starts and sets the result here, so this
// always names the folder Resources reads from.
std::string Application::dataPath() {
    const std::string& set = State().dataPath;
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

bool Application::hasPersistentDataPath() { return !State().persistentDataPath.empty(); }

bool Application::UsableDataFolder(const std::string& folder, std::string* why) {
    const auto fail = [why](std::string reason) {
        if (why != nullptr)
            *why = std::move(reason);
        return false;
    };
    if (folder.empty())
        return fail("no folder named");
    if (folder.size() >= PATH_MAX)
        return fail("the path is longer than the " + std::to_string(PATH_MAX) + " bytes a path may have");
    std::error_code ec;
    if (const auto before = std::filesystem::status(folder, ec);
        std::filesystem::exists(before) && !std::filesystem::is_directory(before))
        return fail("is not a folder");
    std::filesystem::create_directories(folder, ec);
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
        if (!value.empty()) {
            return LanguageFromLocale(value);
        }
    }
    return LanguageFromLocale("");
}

std::string Application::LanguageFromLocale(std::string_view locale) {
    // language[_TERRITORY][.codeset][@modifier]
    std::string_view modifierPart;
    if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
        modifierPart = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (const std::size_t dot = locale.find('.'); dot != std::string_view::npos) {
        locale = locale.substr(0, dot);
    }
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        return "English";
    }
    std::string language(locale.substr(0, locale.find_first_of("_-")));
    std::string territory;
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

bool Application::OpenURL(const std::string& url) {
    if (!AcceptedScheme(url) || HasControlOrSpace(url)) {
        // Control bytes shown as '?' so a hostile URL cannot forge log lines.
        std::string shown = url;
        for (char& c : shown) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f) {
                c = '?';
            }
        }
        Debug::Log("Application: refused to open URL \"" + shown + "\" (only http, https and mailto)");
        return false;
    }
    const auto& opener = State().urlOpener;
    return opener ? opener(url) : LaunchXdgOpen(url);
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) {
    State().urlOpener = std::move(opener);
}

void Application::Quit() { g_quitRequested.store(true, std::memory_order_relaxed); }

bool Application::quitRequested() { return g_quitRequested.load(std::memory_order_relaxed); }
