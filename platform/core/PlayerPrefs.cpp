#include "platform/core/PlayerPrefs.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Debug.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/SaveWriter.h"

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>
#include <variant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace {

constexpr std::string_view kFormat = "ghostridge-prefs";
constexpr int kVersion = 1;
// Sections sit one level below the root and hold only plain values; anything nested deeper
// is not a store, and is not even built (a hostile file could nest millions of levels).
constexpr int kMaxDepth = 1;

using Value = std::variant<int, float, std::string>;
using Store = std::map<std::string, Value, std::less<>>;

struct PrefsState {
    Store values;
    std::string path;
    bool dirty = false;
    // The file under path holds a store we read or wrote whole: at the next save it becomes the
    // previous good copy.
    bool fileIsGood = false;
    // The writer's ticket of the last save queued.
    SaveWriter::Ticket ticket = 0;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

bool SameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const float* fa = std::get_if<float>(&a)) {
        // Bitwise, so -0.0f replaces 0.0f and a stored NaN is not rewritten every time.
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

void Set(const std::string& key, Value value) {
    PrefsState& s = State();
    const auto it = s.values.find(key);
    if (it == s.values.end()) {
        s.values.emplace(key, std::move(value));
        s.dirty = true;
    } else if (!SameValue(it->second, value)) {
        it->second = std::move(value);
        s.dirty = true;
    }
}

template <typename T> const T* Find(const std::string& key) {
    const PrefsState& s = State();
    const auto it = s.values.find(key);
    return it == s.values.end() ? nullptr : std::get_if<T>(&it->second);
}

nlohmann::json FloatToJson(float value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    // A double holds every float exactly, and the writer prints the shortest text that reads
    // back as the same double, so the float comes back bit for bit.
    return static_cast<double>(value);
}

bool FloatFromJson(const nlohmann::json& j, float* out) {
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        if (text == "nan") {
            *out = std::numeric_limits<float>::quiet_NaN();
        } else if (text == "inf") {
            *out = std::numeric_limits<float>::infinity();
        } else if (text == "-inf") {
            *out = -std::numeric_limits<float>::infinity();
        } else {
            return false;
        }
        return true;
    }
    if (!j.is_number()) {
        return false;
    }
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        return false;
    }
    *out = static_cast<float>(d);
    return true;
}

bool IntFromJson(const nlohmann::json& j, int* out) {
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return false;
        }
        *out = static_cast<int>(u);
        return true;
    }
    if (j.is_number_integer()) {
        const auto i = j.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
            return false;
        }
        *out = static_cast<int>(i);
        return true;
    }
    return false;
}

std::string Serialize(const Store& store) {
    nlohmann::json ints = nlohmann::json::object();
    nlohmann::json floats = nlohmann::json::object();
    nlohmann::json strings = nlohmann::json::object();
    for (const auto& [key, value] : store) {
        if (const int* i = std::get_if<int>(&value)) {
            ints[key] = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            floats[key] = FloatToJson(*f);
        } else {
            strings[key] = std::get<std::string>(value);
        }
    }
    nlohmann::json root = nlohmann::json::object();
    root["format"] = kFormat;
    root["version"] = kVersion;
    root["ints"] = std::move(ints);
    root["floats"] = std::move(floats);
    root["strings"] = std::move(strings);
    // Bytes that are not UTF-8 cannot go into JSON; they become U+FFFD rather than losing
    // the whole save.
    return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Reads one section; `add` receives each element and says whether it was acceptable.
template <typename Add>
bool ReadSection(const nlohmann::json& root, const char* name, std::string& error, Add add) {
    const auto it = root.find(name);
    if (it == root.end()) {
        return true;
    }
    if (!it->is_object()) {
        error = std::string("\"") + name + "\" is not an object";
        return false;
    }
    for (const auto& [key, value] : it->items()) {
        if (!add(key, value)) {
            error = std::string("\"") + name + "\" entry \"" + key + "\" has the wrong type";
            return false;
        }
    }
    return true;
}

bool Parse(std::string_view bytes, Store& out, std::string& error) {
    bool tooDeep = false;
    const nlohmann::json::parser_callback_t limitDepth =
        [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            if (depth > kMaxDepth && (event == nlohmann::json::parse_event_t::object_start ||
                                      event == nlohmann::json::parse_event_t::array_start)) {
                tooDeep = true;
            }
            return !tooDeep;
        };
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(bytes.begin(), bytes.end(), limitDepth);
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return false;
    }
    if (tooDeep) {
        error = "nested deeper than a store can be";
        return false;
    }
    if (!root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    const auto format = root.find("format");
    if (format == root.end() || !format->is_string() || format->get_ref<const std::string&>() != kFormat) {
        error = "\"format\" is not \"" + std::string(kFormat) + "\"";
        return false;
    }
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || version->get<std::int64_t>() != kVersion) {
        error = "unknown \"version\"";
        return false;
    }

    Store store;
    const auto insert = [&store](const std::string& key, Value value) {
        // One key, one type: the same key in two sections is not a file we wrote.
        return store.emplace(key, std::move(value)).second;
    };
    const bool ok = ReadSection(root, "ints", error,
                                [&](const std::string& key, const nlohmann::json& j) {
                                    int i = 0;
                                    return IntFromJson(j, &i) && insert(key, i);
                                }) &&
                    ReadSection(root, "floats", error,
                                [&](const std::string& key, const nlohmann::json& j) {
                                    float f = 0.0f;
                                    return FloatFromJson(j, &f) && insert(key, f);
                                }) &&
                    ReadSection(root, "strings", error, [&](const std::string& key, const nlohmann::json& j) {
                        return j.is_string() && insert(key, j.get<std::string>());
                    });
    if (!ok) {
        return false;
    }
    out = std::move(store);
    return true;
}

using ReadResult = OutsideFile::Status;

ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    return OutsideFile::Read(path, OutsideFile::kPrefsBytes, &bytes, &error);
}

std::string BackupPathFor(const std::string& path) {
    return path + ".previous";
}

} // namespace

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Set(key, value);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    const int* value = Find<int>(key);
    return value != nullptr ? *value : defaultValue;
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Set(key, value);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    const float* value = Find<float>(key);
    return value != nullptr ? *value : defaultValue;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    const std::string* value = Find<std::string>(key);
    return value != nullptr ? *value : defaultValue;
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return State().values.contains(key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    PrefsState& s = State();
    if (s.values.erase(key) != 0) {
        s.dirty = true;
    }
}

void PlayerPrefs::DeleteAll() {
    PrefsState& s = State();
    if (!s.values.empty()) {
        s.values.clear();
        s.dirty = true;
    }
}

namespace {
// Hands the store to the writer thread as it is now; the frame goes on without waiting for the disk.
void QueueSave() {
    PrefsState& s = State();
    if (!s.dirty || s.path.empty())
        return;
    SaveWriter::Options options;
    // The file on disk becomes the previous copy only when it is a store we read or wrote whole.
    if (s.fileIsGood)
        options.keepPreviousAs = BackupPathFor(s.path);
    s.ticket = SaveWriter::Queue(s.path, Serialize(s.values), options);
    s.dirty = false;
    s.fileIsGood = true;
}

// How long Save() waits for the disk before it says the save did not happen (yet).
constexpr std::chrono::milliseconds kSaveWait{10000};
} // namespace

bool PlayerPrefs::Save() {
    PrefsState& s = State();
    if (s.path.empty()) {
        return false;
    }
    QueueSave();
    return SaveWriter::Wait(s.ticket, kSaveWait);
}

bool PlayerPrefs::Open(const std::string& path) {
    Close();
    PrefsState& s = State();
    if (path.empty()) {
        return true; // a store in memory only, as headless runs without a data folder use
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
    }
    SaveWriter::WaitFor(path, SaveWriter::kExitWait); // a save of it may still be on its way
    AtomicFile::RemoveStaleTemps(path);
    AtomicFile::RemoveStaleTemps(BackupPathFor(path));

    std::string bytes;
    std::string error;
    const std::string backup = BackupPathFor(path);
    const ReadResult read = ReadWholeFile(path, bytes, error);
    if (read == ReadResult::Missing) {
        s.path = path;
        // The store itself can go missing (deleted by hand, or a save interrupted between its two
        // renames on a file system that lost one): the copy kept at the last save is better than
        // nothing, and it must not be replaced by an empty store at the next save.
        std::string backupBytes;
        std::string backupError;
        if (ReadWholeFile(backup, backupBytes, backupError) == ReadResult::Ok &&
            Parse(backupBytes, s.values, backupError)) {
            Debug::Log("PlayerPrefs: " + path + " is missing; read the previous copy " + backup);
            s.dirty = true; // written back under the real name at the next save
        } else {
            s.values.clear();
        }
        return true;
    }
    if (read == ReadResult::NotAFile) {
        Debug::Log("PlayerPrefs: " + path + " is not a regular file; the preferences will not be saved");
        return false;
    }
    if (read == ReadResult::Failed) {
        // Unreadable is not damaged: the file may be perfectly good (wrong permissions, a passing
        // I/O error). Nothing is set aside and nothing is saved over it.
        Debug::Log("PlayerPrefs: " + path + " cannot be read (" + error +
                   "); the preferences will not be saved in this run, and the file is left as it is");
        return false;
    }
    if (read == ReadResult::Ok && Parse(bytes, s.values, error)) {
        s.path = path;
        s.fileIsGood = true;
        return true;
    }
    s.values.clear();

    const std::string aside = AtomicFile::DamagedAsideName(path);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        Debug::Log("PlayerPrefs: " + path + " is damaged (" + error + ") and could not be moved to " + aside +
                   " (" + std::strerror(errno) + "); the preferences will not be saved");
        return false;
    }
    // One bad byte must not cost the player everything: the copy kept at the last save holds
    // all but the last save's changes.
    std::string backupBytes;
    std::string backupError;
    const ReadResult backupRead = ReadWholeFile(backup, backupBytes, backupError);
    if (backupRead == ReadResult::Ok && Parse(backupBytes, s.values, backupError)) {
        Debug::Log("PlayerPrefs: " + path + " is damaged (" + error + "); moved it to " + aside +
                   " and read the previous copy " + backup);
        s.path = path;
        s.dirty = true; // written back under the real name at the next save
        return true;
    }
    s.values.clear();
    Debug::Log("PlayerPrefs: " + path + " is damaged (" + error + "); moved it to " + aside +
               (backupRead == ReadResult::Missing
                    ? std::string(" and started from defaults (no previous copy)")
                    : " and started from defaults (the previous copy " + backup +
                          " is damaged too: " + backupError + ")"));
    s.path = path;
    return true;
}

void PlayerPrefs::Close() {
    QueueSave();
    PrefsState& s = State();
    // The end of the store (and usually of the program): the disk gets a little while to take
    // the last save, trying again if it is full, and then the save is given up, saying so.
    if (!s.path.empty() && !SaveWriter::WaitWritten(s.ticket, SaveWriter::kExitWait))
        SaveWriter::GiveUp(s.path);
    s.values.clear();
    s.path.clear();
    s.dirty = false;
    s.fileIsGood = false;
    s.ticket = 0;
}

bool PlayerPrefs::IsDirty() {
    const PrefsState& s = State();
    return s.dirty || (s.ticket != 0 && !SaveWriter::IsDone(s.ticket));
}

void PlayerPrefs::SaveIfDirty() {
    QueueSave();
}

SaveWriter::Ticket PlayerPrefs::LastSave() {
    return State().ticket;
}

bool PlayerPrefs::ParseStore(std::string_view bytes, std::string* error, std::string* canonical) {
    Store store;
    std::string reason;
    if (!Parse(bytes, store, reason)) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    }
    if (canonical != nullptr) {
        *canonical = Serialize(store);
    }
    return true;
}
