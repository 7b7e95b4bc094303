/*
 * Routes keyboard and gamepad input to one panel per frame. Panels enter a shared list when
 * enabled; the first Update of a frame finds the top one and runs its HandleInput, unless an
 * overlay is in the list of key takers. HandleInput tries the way back first, then left and right
 * bindings, focus moves and the press. The focus is worked out anew from the buttons currently
 * available, and one mark object per panel is moved to show it.
 */
#include "platform/ui/FocusPanel.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/StaticReset.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIModule.h"

#include <cmath>
#include <limits>

namespace {
// Grows with each enable, so between panels of equal order the one enabled last wins in Top.
uint64_t g_serial = 0;
// The frame whose keys were already dealt with; -1 matches no frame.
int g_lastFrame = -1;

// The reset is registered once, on first use. Without putting g_lastFrame back, a new engine
// reaching the same frame number would skip that frame's input.
std::vector<Ref<FocusPanel>>& Panels() {
    static std::vector<Ref<FocusPanel>> panels;
    static const bool registered = [] {
        // A new engine counts its frames from 0 again.
        StaticReset::Register([] {
            Panels().clear();
            g_lastFrame = -1;
        });
        return true;
    }();
    (void)registered;
    return panels;
}
// Owners in the order they took the keys, the latest at the back; keyboardTakenOver relies on that
// order.
std::vector<const void*>& Takers() {
    static std::vector<const void*> takers;
    static const bool registered = [] {
        StaticReset::Register([] { Takers().clear(); });
        return true;
    }();
    (void)registered;
    return takers;
}

void InvokeAll(const std::vector<MethodBinding>& bindings) {
    for (const MethodBinding& b : bindings)
        b.Invoke();
}

// -1, 0 or 1 when the stick crosses half its travel: one step per push, as a key press is.
int StickEdge(float value, int& held) {
    // With held at 0, a value of 0.8 returns 1, then 0.9 returns 0 as the push is still held; 0.2
    // returns 0 and arms the next push. Swinging straight from 0.8 to -0.8 returns -1.
    const int now = value > 0.5f ? 1 : value < -0.5f ? -1 : 0;
    const int edge = now != held ? now : 0;
    held = now;
    return edge;
}
} // namespace

void FocusPanel::Reflect(Reflector& r) {
    r.Field("order", &FocusPanel::order);
    r.Field("navigates", &FocusPanel::navigates);
    r.Field("back", &FocusPanel::back);
    r.Field("backOnFocusLost", &FocusPanel::backOnFocusLost);
    r.Field("defaultButton", &FocusPanel::defaultButton);
    r.Field("left", &FocusPanel::left);
    r.Field("right", &FocusPanel::right);
    r.Field("markColor", &FocusPanel::markColor);
}

// Enabling a panel again gives it a new serial, which lifts it above others of its order.
void FocusPanel::OnEnable() {
    m_enableSerial = ++g_serial;
    Panels().emplace_back(this);
}

// Also sweeps out references that have gone null. After an erase the index steps back so the entry
// that slid into the gap is looked at too; at 0 it wraps and the loop's increment brings it back
// to 0.
void FocusPanel::OnDisable() {
    auto& panels = Panels();
    for (size_t i = 0; i < panels.size(); ++i)
        if (panels[i].Get() == this || !panels[i]) {
            panels.erase(panels.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
        }
}

FocusPanel* FocusPanel::Top() {
    FocusPanel* top = nullptr;
    for (const auto& ref : Panels()) {
        FocusPanel* p = ref.Get();
        if (!p || !p->isActiveAndEnabled())
            continue;
        if (!top || p->order > top->order ||
            (p->order == top->order && p->m_enableSerial > top->m_enableSerial))
            top = p;
    }
    return top;
}

void FocusPanel::Update() {
    // Every panel runs this; the first one in a frame lets the top panel take that frame's keys.
    if (g_lastFrame == Time::frameCount())
        return;
    // Marked before the checks below: if an overlay lets go of the keys, or Back brings up another
    // panel, later in this frame, no other panel acts on the same key press.
    g_lastFrame = Time::frameCount();
    if (keyboardTaken())
        return;
    if (FocusPanel* top = Top())
        top->HandleInput();
}

// Erasing first keeps one entry per owner and makes a repeated take move it to the back. Releasing
// without holding does nothing.
void FocusPanel::SetKeyboardTakenBy(const void* owner, bool taken) {
    auto& t = Takers();
    std::erase(t, owner);
    if (taken)
        t.push_back(owner);
}

bool FocusPanel::keyboardTaken() {
    return !Takers().empty();
}

// With A then B holding the keys, this is true for A and for an owner not in the list, false for
// B. With no takers it is false for all.
bool FocusPanel::keyboardTakenOver(const void* owner) {
    const auto& t = Takers();
    return !t.empty() && t.back() != owner;
}

void FocusPanel::HandleInput() {
    const bool backKey = Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton1);
    // Comes before the navigates check, so a panel that does not navigate can still go back.
    // Returning keeps the same frame from also moving or pressing in a panel that Back may have
    // closed. With no back bindings the key is ignored here.
    if (backKey && !back.empty()) {
        Back();
        return;
    }
    if (backOnFocusLost && Input::focusLost() && !back.empty()) {
        Back();
        return;
    }
    if (!navigates)
        return;
    // The focused button may have gone (a locked car hides Play): the mark follows the focus.
    if (m_markWanted)
        if (Button* now = Focus(); now && (!m_mark || m_mark->transform()->parent() != now->transform()))
            PlaceMark(now);

    int dx = 0;
    int dy = 0;
    if (Input::GetKeyDown(KeyCode::LeftArrow))
        dx = -1;
    else if (Input::GetKeyDown(KeyCode::RightArrow))
        dx = 1;
    if (Input::GetKeyDown(KeyCode::UpArrow))
        dy = 1;
    else if (Input::GetKeyDown(KeyCode::DownArrow))
        dy = -1;
    // The stick, read through the axes, unless keys are what moves them.
    const bool keysHeld = Input::GetKey(KeyCode::LeftArrow) || Input::GetKey(KeyCode::RightArrow) ||
                          Input::GetKey(KeyCode::UpArrow) || Input::GetKey(KeyCode::DownArrow) ||
                          Input::GetKey(KeyCode::A) || Input::GetKey(KeyCode::D) ||
                          Input::GetKey(KeyCode::W) || Input::GetKey(KeyCode::S);
    if (!keysHeld) {
        const int sx = StickEdge(Input::GetAxisRaw("Horizontal"), m_stickX);
        const int sy = StickEdge(Input::GetAxisRaw("Vertical"), m_stickY);
        if (dx == 0)
            dx = sx;
        if (dy == 0)
            dy = sy;
    } else {
        // Forgets the stick's position while keys are held, so a stick still pushed when they are
        // released counts as a new push.
        m_stickX = m_stickY = 0;
    }

    // A bound side uses up the horizontal step, so the focus can then move only vertically in this
    // frame. Each side is checked by itself: with just right bound, Left still moves the focus.
    if (dx != 0 && (dx < 0 ? !left.empty() : !right.empty())) {
        InvokeAll(dx < 0 ? left : right);
        dx = 0;
        if (!m_markWanted)
            PlaceMark(Focus());
    }
    if (dx != 0 || dy != 0) {
        // The first press only shows where the focus is.
        if (!m_markWanted)
            PlaceMark(Focus());
        else
            MoveFocus({static_cast<float>(dx), static_cast<float>(dy)});
    }
    // Needs no visible mark: Enter as the first key presses the default or first button.
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::JoystickButton0))
        PressFocused();
}

std::vector<Button*> FocusPanel::Buttons() const {
    std::vector<Button*> out;
    for (Button* b : gameObject()->GetComponentsInChildren<Button>(false)) {
        if (!b->isActiveAndEnabled() || !b->interactable)
            continue;
        // Climbs from the button to this panel. An enabled FocusPanel on the way, the button's own
        // object included, owns the button; a disabled one does not.
        bool nested = false;
        for (Transform* t = b->transform(); t && t != transform(); t = t->parent())
            if (auto* p = t->gameObject()->GetComponent<FocusPanel>();
                p && p != this && p->isActiveAndEnabled())
                nested = true;
        if (!nested)
            out.push_back(b);
    }
    return out;
}

// Chooses from a fresh Buttons list, so a hidden button is never returned. The focused reference
// is not cleared then, and that button gets the focus back once it is available again.
Button* FocusPanel::Focus() const {
    const std::vector<Button*> buttons = Buttons();
    for (Button* b : buttons)
        if (b == focused.Get())
            return b;
    for (Button* b : buttons)
        if (b == defaultButton.Get())
            return b;
    return buttons.empty() ? nullptr : buttons.front();
}

// Compares the screen centres of the buttons. Nothing wraps around: with no button in that
// direction the focus stays where it is.
void FocusPanel::MoveFocus(Vector2 direction) {
    Button* from = Focus();
    if (!from)
        return;
    const auto* fromRect = from->gameObject()->GetComponent<RectTransform>();
    if (!fromRect)
        return;
    const Vector2 origin = fromRect->screenRect().center();
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* b : Buttons()) {
        const auto* rt = b->gameObject()->GetComponent<RectTransform>();
        if (b == from || !rt)
            continue;
        const Vector2 d = rt->screenRect().center() - origin;
        const float along = d.x * direction.x + d.y * direction.y;
        // Skips buttons behind, level with or practically on top of the starting one.
        if (along <= 1)
            continue;
        const float across = std::fabs(d.x * direction.y - d.y * direction.x);
        // Straight ahead wins over closer but sideways.
        const float score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    if (best) {
        focused = Ref<Button>(best);
        PlaceMark(best);
    }
}

// Clicks through the UI module instead of calling the button's listeners directly; without an
// engine or that module nothing happens.
void FocusPanel::PressFocused() {
    Button* b = Focus();
    if (!b)
        return;
    if (UIModule* ui = Engine::Current() ? Engine::Current()->FindModule<UIModule>() : nullptr)
        ui->ClickObject(*b->gameObject());
}

void FocusPanel::Back() {
    InvokeAll(back);
}

// The mark is a child of its button, so it stops counting as shown when the button is hidden, even
// though it still exists.
bool FocusPanel::markShown() const {
    GameObject* mark = m_mark.Get();
    return mark && mark->activeInHierarchy();
}

// Creates the mark on first use, or again if it has gone, and otherwise moves the existing one. A
// null button changes nothing, so a panel without buttons does not start showing a mark.
void FocusPanel::PlaceMark(Button* on) {
    if (!on)
        return;
    m_markWanted = true;
    GameObject* mark = m_mark.Get();
    if (!mark) {
        // A frame of four bars around the button, over its label, never in the way of a tap.
        mark = GameObject::Create("FocusMark", on->transform());
        mark->SetLayer(on->gameObject()->layer());
        // Decoration: the layout check neither inspects it nor lets it cover the label.
        mark->AddComponent<LayoutCheck>()->ignore = true;
        // A frame round the button, not one of the button's row of icon and label.
        mark->AddComponent<LayoutElement>()->ignoreLayout = true;
        auto* rt = mark->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        // Added to the stretched size: a button of 200 x 80 gets a frame of 224 x 104.
        rt->sizeDelta = {24, 24};
        // Anchors for the bottom, top, left and right bars. Each pair spans one edge and has no
        // extent across it, so the size delta of 8 becomes the thickness and also lengthens the
        // bar by 8, which fills the corners.
        const Vector2 mins[4] = {{0, 0}, {0, 1}, {0, 0}, {1, 0}};
        const Vector2 maxs[4] = {{1, 0}, {1, 1}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            GameObject* bar = GameObject::Create("Bar", mark->transform());
            bar->SetLayer(mark->layer());
            auto* br = bar->AddComponent<RectTransform>();
            br->anchorMin = mins[i];
            br->anchorMax = maxs[i];
            br->sizeDelta = {8, 8};
            auto* img = bar->AddComponent<Image>();
            img->color = markColor;
            img->raycastTarget = false;
        }
        m_mark = Ref<GameObject>(mark);
    }
    // The anchors are relative to the parent, so a moved mark takes the new button's size. Being
    // the last sibling draws it over the button's other children.
    mark->transform()->SetParent(on->transform(), false);
    mark->transform()->SetAsLastSibling();
    mark->SetActive(true);
}
