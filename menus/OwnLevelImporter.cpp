/*
 * Takes a map file from its path to a running race: read, check, compare with a level of the same
 * name, write, load. Update feeds dropped files to Import, which either goes straight on to
 * CopyAndRace or stops to ask, leaving the rest to the prompt's buttons. Between the two, the
 * pending members carry the map, and a non-empty pending name is what marks a question as open.
 * The text is held in memory, so what gets written is exactly what was checked, even if the source
 * file changes meanwhile.
 */
#include "menus/OwnLevelImporter.h"

#include "foundation/ClearSceneData.h"
#include "foundation/GameData.h"
#include "foundation/LocalizedText.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OwnLevels.h"
#include "foundation/TextFormat.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/input/Input.h"
#include "platform/services/OsBridge.h"
#include "platform/ui/Text.h"
#include "race/MapChecks.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Drops the reason for a failed read: to the callers here it only means that there is nothing to
// compare or to copy.
bool ReadSmallFile(const std::string& path, std::size_t cap, std::string& bytes) {
    std::string why;
    return OwnLevels::ReadFile(path, cap, bytes, why);
}
} // namespace

void OwnLevelImporter::Reflect(Reflector& r) {
    r.Field("prompt", &OwnLevelImporter::prompt);
    r.Field("message", &OwnLevelImporter::message);
    r.Method("OnClickReplace", &OwnLevelImporter::OnClickReplace);
    r.Method("OnClickKeepBoth", &OwnLevelImporter::OnClickKeepBoth);
    r.Method("OnClickCancel", &OwnLevelImporter::OnClickCancel);
}

void OwnLevelImporter::Awake() {
    s_instance = Ref<OwnLevelImporter>(this);
    if (prompt)
        prompt->SetActive(false);
}

void OwnLevelImporter::OnDestroy() {
    if (s_instance.Get() == this)
        s_instance = {};
}

// Drops that arrive while the prompt is open are passed over, so the pending map cannot change
// under the question being asked.
void OwnLevelImporter::Update() {
    const std::vector<std::string>& dropped = Input::droppedFiles();
    if (dropped.empty() || asking())
        return;
    // One map at a time: the first file of a drop.
    if (dropped.size() > 1)
        Debug::Log("OwnLevelImporter: " + std::to_string(dropped.size()) +
                   " files dropped; taking the first");
    Import(dropped.front());
}

// The text behind the key is filled with the file first and the reason second, so each key passed
// here needs a text that suits that order.
void OwnLevelImporter::Refuse(const std::string& file, const std::string& why, const char* key) {
    Debug::Log("OwnLevelImporter: " + file + ": " + why);
    OsBridge::Current().Toast(TextFormat::Fill(LocalizedText::Lookup(key), {file, why}), ToastLength::Long);
}

// Nothing is stored in the pending members until the map has been both read and found playable, so
// a refused file leaves them as they were.
OwnLevelImporter::Result OwnLevelImporter::Import(const std::string& path) {
    const std::string file = fs::path(path).filename().string();
    std::string text, why;
    if (!OwnLevels::ReadMap(path, text, why)) {
        Refuse(file, why, "OwnLevelUnplayable");
        return Result::Refused;
    }
    why = MapChecks::FirstUnplayableBrief(MapChecks::CheckText(text, file));
    if (!why.empty()) {
        Refuse(file, why, "OwnLevelUnplayable");
        return Result::Refused;
    }
    std::string name = OwnLevels::NameOf(path);
    // A path that yields no usable name still gets one, derived from "Level".
    if (name.empty())
        name = OwnLevels::FreeName("Level");
    m_pendingText = std::move(text);
    m_pendingSource = path;
    std::string existing;
    // Only differing contents raise the question. The identical map goes straight on, and
    // CopyAndRace then finds it in place.
    if (ReadSmallFile(OwnLevels::MapFile(name), OwnLevels::kMaxMapBytes, existing) &&
        existing != m_pendingText) {
        // Another level of that name: the player chooses.
        m_pendingName = name;
        // From here asking() is true, with or without a prompt object to show.
        if (message)
            message->SetText(TextFormat::Fill(LocalizedText::Lookup("OwnLevelClash"), {name}));
        if (prompt)
            prompt->SetActive(true);
        return Result::Asked;
    }
    return CopyAndRace(name);
}

OwnLevelImporter::Result OwnLevelImporter::CopyAndRace(const std::string& name) {
    const std::string target = OwnLevels::MapFile(name);
    std::error_code ec;
    // The error-code form does not throw; a folder that already exists is no error.
    fs::create_directories(OwnLevels::Folder(), ec);
    std::string error;
    // The same map already there (played again from its file) is not written again.
    std::string existing;
    const bool same = ReadSmallFile(target, OwnLevels::kMaxMapBytes, existing) && existing == m_pendingText;
    if (!same && !AtomicFile::Write(target, m_pendingText, &error)) {
        Refuse(name, error, "OwnLevelNotCopied");
        m_pendingText.clear();
        return Result::Refused;
    }
    // The default ghost that came beside the map goes with it; the race reads it as any replay,
    // treating a damaged one as absent.
    std::string ghost;
    // The ghost is looked for only when the map itself was written. Failing to write it is merely
    // logged, since the map can be raced without it.
    if (!same && ReadSmallFile(OwnLevels::GhostBeside(m_pendingSource), kMaxGhostBytes, ghost) &&
        !AtomicFile::Write(OwnLevels::DefaultGhostFile(name), ghost, &error))
        Debug::Log("OwnLevelImporter: the ghost of " + name + " was not copied: " + error);
    m_pendingText.clear();
    Debug::Log("OwnLevelImporter: " + m_pendingSource +
               (same ? " is already in My levels as " : " copied as ") + target);
    // The choice is complete before the scene load is requested. SceneChapter supplies the chapter
    // whose scene is used, and the level number is fixed at 1 because an own level is identified
    // by its name.
    GameData& data = GameData::Instance();
    data.ownLevel = name;
    data.battleBigLv = OwnLevels::SceneChapter(name);
    data.battleSmallLv = 1;
    ClearSceneData::LoadLevel(OrnGameConfig::RaceSceneOfChapter(data.battleBigLv));
    return Result::Raced;
}

// Clearing the name ends the question. The pending text stays, because Replace and Keep both still
// have to write it after closing.
void OwnLevelImporter::ClosePrompt() {
    m_pendingName.clear();
    if (prompt)
        prompt->SetActive(false);
}

void OwnLevelImporter::OnClickReplace() {
    if (!asking())
        return;
    // A copy, because ClosePrompt empties m_pendingName before the name is used.
    const std::string name = m_pendingName;
    ClosePrompt();
    CopyAndRace(name);
}

void OwnLevelImporter::OnClickKeepBoth() {
    if (!asking())
        return;
    // Worked out before closing for the same reason: it starts from the pending name, which
    // ClosePrompt clears.
    const std::string name = OwnLevels::FreeName(m_pendingName);
    ClosePrompt();
    if (name.empty()) {
        Refuse(m_pendingSource, "no free name", "OwnLevelNotCopied");
        return;
    }
    CopyAndRace(name);
}

void OwnLevelImporter::OnClickCancel() {
    ClosePrompt();
    m_pendingText.clear();
}
