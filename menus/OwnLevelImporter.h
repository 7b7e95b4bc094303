#pragma once
// A map file brought into the game by `--play FILE` or dropped onto the window: checked as the race
// would build it, copied into the data folder's Levels/ (asking when a different level of that name
// is there) with the ghost that travels beside it (STEM.ghost), and raced. A file that cannot be read
// or raced gets one toast and changes nothing. It lives on its own overlay ("UI/Menu/LevelImport"),
// kept across scenes; the prompt on it asks Replace / Keep both / Cancel.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <cstddef>
#include <string>

class Reflector;
class Text;

class OwnLevelImporter : public Component {
public:
    enum class Result { Raced, Asked, Refused };

    // The file that travels with a map is at most this big (a long run's ghost is well under it).
    static constexpr std::size_t kMaxGhostBytes = std::size_t{64} << 20;

    Ref<GameObject> prompt;
    Ref<Text> message;

    static OwnLevelImporter* Instance() { return s_instance.Get(); }

    // Refused: one toast says why, nothing is copied. Asked: the prompt waits for an answer. Raced:
    // the map is in Levels/ and its race is loading.
    Result Import(const std::string& path);
    bool asking() const { return !m_pendingName.empty(); }

    void OnClickReplace();
    void OnClickKeepBoth();
    void OnClickCancel();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(Reflector& r);

private:
    // Writes the map (and its ghost) as `name` and starts its race; a toast when the write fails.
    Result CopyAndRace(const std::string& name);
    void Refuse(const std::string& file, const std::string& why, const char* key);
    void ClosePrompt();

    static inline Ref<OwnLevelImporter> s_instance;
    std::string m_pendingName; // asking about this name
    std::string m_pendingText; // the map to write
    std::string m_pendingSource;
};
