#pragma once
// The player's name written with a pad, which has no letters (UI/Menu's "NamePicker", opened by the
// pad's A on the settings' name field): a grid of the letters, digits and a few signs a name may
// hold. The D-pad (or the arrows) moves the mark, A (or Enter) adds the marked character, B or Y
// (or Backspace) takes the last one away, Start keeps the name, Back (or Escape) drops it. A mouse or
// a finger presses the letters and the Delete, Cancel and Done buttons. The name obeys the
// name's rules (PlayerName): at most 20 characters, whole ones. While it is up it has the keys.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "services/KeyboardHold.h"

#include <functional>
#include <string>
#include <vector>

class Image;
class Reflector;
class Text;

class NamePicker : public Component {
public:
    static NamePicker* Instance() { return s_instance.Get(); }

    Ref<GameObject> screen;
    Ref<Text> draftText;
    std::vector<Ref<Image>> cells; // in reading order, `columns` a row
    int columns = 13;
    Color cellColor{0.153f, 0.192f, 0.290f, 1};
    Color markColor{0.96f, 0.62f, 0.23f, 1};

    // The characters of the grid, one a cell, in reading order.
    static const std::vector<std::string>& Characters();

    // Shows the picker over the screen with `name`; `done` gets the name kept (not called when the
    // player drops it).
    void Open(const std::string& name, std::function<void(const std::string&)> done);
    // A pad has no letters: with a pad in use (the input last used: the focus presses a button as
    // a tap, a frame after the pad's A), the player's name is edited in the picker where the
    // scene has one. True when the picker took the edit; `kept` runs after a new name was kept.
    static bool EditPlayerNameWithPad(std::function<void()> kept);
    bool isOpen() const;
    const std::string& draft() const { return m_draft; }
    int marked() const { return m_mark; }

    void OnClickLetter(int index);
    void OnClickDelete();
    void OnClickDone();
    void OnClickCancel();

    void Awake() override;
    void OnDestroy() override;
    void OnDisable() override;
    void Update() override;
    static void Reflect(Reflector& r);

private:
    void Add(const std::string& character);
    void Close();
    void Show();
    void Move(int dx, int dy);

    static inline Ref<NamePicker> s_instance;
    std::string m_draft;
    int m_mark = 0;
    int m_openedFrame = -1;
    std::function<void(const std::string&)> m_done;
    KeyboardHold m_keys;
};
