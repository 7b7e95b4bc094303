/*
 * Checks how pointer input finds its target object and which handlers then run: hit testing,
 * bubbling, clicks, drags, buttons, template bindings and real mouse or touch input. A case builds
 * boxes on a canvas, sends pointers through the UI module, and compares what the probe components
 * recorded with an exact list, so the order of events is tested along with their number. The
 * records are shared statics, which is why the fixture empties them before a case starts. The
 * fixture also switches input reading off, and the last case turns it back on to go through Input.
 */
#include "UITestFixture.h"

#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PointerBindings.h"

#include <cstdio>
#include <vector>

namespace {

// Both Probe and DownOnly append here, so one list shows the order of events across different
// objects. Cases that run several gestures clear it between them.
std::vector<std::string> g_log;

// %g drops trailing zeros, so 912.0f prints as 912 and the expected strings can be written with
// whole numbers. Two such numbers with the brackets and comma fit easily in 48 characters.
std::string Vec(const Vector2& v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%g,%g)", v.x, v.y);
    return buf;
}

// Logs every pointer event it takes, with the pointer data.
class Probe : public Component,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IBeginDragHandler,
              public IDragHandler,
              public IEndDragHandler {
public:
    // Writes just the kind and the object's name. The drag handlers add the coordinates as a
    // second, indented entry, so a begin or drag takes up two places in the expected list.
    void Log(const char* kind, const PointerEventData&) {
        g_log.push_back(std::string(kind) + ":" + gameObject()->name());
    }
    void OnPointerDown(PointerEventData& d) override { Log("down", d); }
    void OnPointerUp(PointerEventData& d) override { Log("up", d); }
    void OnPointerClick(PointerEventData& d) override { Log("click", d); }
    // The delta is the movement since the previous pointer position, not since the press: pressed
    // at 900, moved to 905 and then 912, it logs "by (7,0)".
    void OnBeginDrag(PointerEventData& d) override {
        Log("begin", d);
        g_log.push_back("  at " + Vec(d.position) + " from " + Vec(d.pressPosition) + " by " + Vec(d.delta));
    }
    void OnDrag(PointerEventData& d) override {
        Log("drag", d);
        g_log.push_back("  at " + Vec(d.position) + " from " + Vec(d.pressPosition) + " by " + Vec(d.delta));
    }
    // Leaves the delta out, since the movement of a release has already been logged by a drag
    // event.
    void OnEndDrag(PointerEventData& d) override {
        Log("end", d);
        g_log.push_back("  at " + Vec(d.position) + " from " + Vec(d.pressPosition));
    }
    static void Reflect(Reflector&) {}
};

// Takes presses only, so clicks bubble past it.
class DownOnly : public Component, public IPointerDownHandler {
public:
    void OnPointerDown(PointerEventData&) override { g_log.push_back("down:" + gameObject()->name()); }
    static void Reflect(Reflector&) {}
};

// Stands in for a screen controller whose methods templates bind to.
class HudProbe : public Component {
public:
    // Static so that a test can read it without finding the component in the instantiated
    // template. It outlives the instance, so it has to be cleared by hand.
    static inline std::vector<std::string> calls;
    // May be unset, so Start and OnClickOil both test it before use.
    Ref<RectTransform> oilButton;
    Vector2 oilRest;
    // Remembers the resting position once, before anything is held. The test runs a frame after
    // instantiating so that this has happened before the first press.
    void Start() override {
        if (oilButton)
            oilRest = oilButton->anchoredPosition;
    }
    // Places the button relative to the stored rest position instead of its current one, so two
    // presses in a row still sink it by 10, not 20, and a release puts it back exactly.
    void OnClickOil(bool isOil) {
        calls.push_back(std::string("oil ") + (isOil ? "true" : "false"));
        if (oilButton)
            oilButton->anchoredPosition = oilRest + Vector2(0, isOil ? -10.0f : 0.0f);
    }
    void OnPick(int car) { calls.push_back("pick " + std::to_string(car)); }
    // Takes no argument, so it fetches the event from the module. The pointer may be null outside
    // a running event, and that would show up as "no data" in the list.
    void OnDragStrip() {
        const PointerEventData* d = UIModule::currentPointerEvent();
        calls.push_back("drag " + (d ? Vec(d->delta) : std::string("no data")));
    }
    // Fields and methods are registered under these strings, and the template's bindings go by
    // them, so renaming one here means changing the template as well.
    static void Reflect(Reflector& r) {
        r.Field("oilButton", &HudProbe::oilButton);
        r.Method("OnClickOil", &HudProbe::OnClickOil);
        r.Method("OnPick", &HudProbe::OnPick);
        r.Method("OnDragStrip", &HudProbe::OnDragStrip);
    }
};

// A mask with a hole: pointers pass through inside its rect and are caught outside it.
class HoleMask : public Mask {
public:
    // For the 200 x 200 hole centred on (960,540), x 860..1060 and y 440..640 count as invalid for
    // the mask's children, so a pointer there skips them and reaches what lies below.
    bool IsRaycastLocationValid(const Vector2& p, const Rect& r) const override { return !r.Contains(p); }
    static void Reflect(Reflector&) {}
};

class UIEventTest : public UITest {
protected:
    // The base set-up comes first because the module is used afterwards. HudProbe is registered by
    // name here so that the template can refer to it before any case instantiates it.
    void SetUp() override {
        UITest::SetUp();
        g_log.clear();
        HudProbe::calls.clear();
        ComponentRegistry::Register<HudProbe>("HudProbe");
        ui->readInput = false;
    }
};

} // namespace

TEST_F(UIEventTest, HitTestingFollowsCanvasOrderDrawOrderAndFilters) {
    // Two canvases enabled low-order-last, so their order comes from sortingOrder alone.
    GameObject* top = MakeCanvas("Top", 5);
    GameObject* bottom = MakeCanvas("Bottom", 0);
    MakeBox("Back", bottom, {0, 0}, {800, 800});
    GameObject* front = MakeBox("Front", bottom, {0, 0}, {400, 400});
    GameObject* child = MakeBox("FrontChild", front, {0, 0}, {100, 100});
    MakeBox("Popup", top, {300, 0}, {100, 100});
    // Boxes are placed from the centre of the screen, (960,540). The edge point (1260,840) is
    // inside Back, which reaches 1360 and 940, but outside Front, which ends at 1160 and 740.
    const Vector2 centre(960, 540), popupAt(1260, 540), edge(960 + 300, 540 + 300);

    EXPECT_EQ(HitName(centre), "FrontChild"); // children above parents, later siblings above earlier
    EXPECT_EQ(HitName(popupAt), "Popup");     // the higher sorting order first
    EXPECT_EQ(HitName(edge), "Back");
    EXPECT_EQ(HitName({5, 5}), "(none)");

    child->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(HitName(centre), "Front");
    // The child still ignores raycasts at this point, so with Front's image off too, Back is the
    // one left under the pointer.
    front->GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(HitName(centre), "Back");
    front->GetComponent<Image>()->SetEnabled(true);
    child->GetComponent<Image>()->raycastTarget = true;

    front->AddComponent<CanvasGroup>()->blocksRaycasts = false; // the whole subtree lets pointers through
    EXPECT_EQ(HitName(centre), "Back");
    front->GetComponent<CanvasGroup>()->blocksRaycasts = true;
    EXPECT_EQ(HitName(centre), "FrontChild");

    front->SetActive(false);
    EXPECT_EQ(HitName(centre), "Back");
    front->SetActive(true);

    // With -1 against Bottom's 0 the popup falls behind Back, though nothing in either canvas has
    // moved.
    top->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(HitName(popupAt), "Back");
    top->SetActive(false);
    EXPECT_EQ(HitName(popupAt), "Back");
    top->SetActive(true);
    top->GetComponent<Canvas>()->sortingOrder = 5;
    // Confirms the popup is on top again at order 5, so the change below can be put down to the
    // render mode alone.
    EXPECT_EQ(HitName(popupAt), "Popup");

    // A camera canvas draws (and is hit) beneath every overlay, whatever its sorting order.
    auto* cam = GameObject::Create("Camera")->AddComponent<CanvasGroup>(); // stands in for a camera
    top->GetComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceCamera;
    top->GetComponent<Canvas>()->worldCamera = Ref<Component>(cam);
    EXPECT_EQ(HitName(popupAt), "Back");
}

TEST_F(UIEventTest, MasksKeepPointersOutsideFromHittingTheirChildren) {
    GameObject* canvas = MakeCanvas();
    GameObject* below = MakeBox("Below", canvas, {0, 0}, {1000, 1000});
    GameObject* viewport = MakeBox("Viewport", canvas, {0, 0}, {200, 200});
    viewport->AddComponent<Mask>();
    MakeBox("Content", viewport, {0, 0}, {600, 100}); // sticks out left and right
    EXPECT_EQ(HitName({960, 540}), "Content");
    // Content spans x 660..1260 but the viewport just 860..1060, so x = 1210 is on the content and
    // cut off by the mask.
    EXPECT_EQ(HitName({960 + 250, 540}), "Below"); // on the content, outside the mask
    viewport->GetComponent<Mask>()->SetEnabled(false);
    EXPECT_EQ(HitName({960 + 250, 540}), "Content");
    (void)below;
}

TEST_F(UIEventTest, AHoleMaskLetsTapsThroughItsRectToTheButtonBelow) {
    GameObject* canvas = MakeCanvas();
    GameObject* button = MakeBox("Button", canvas, {0, 0}, {100, 100});
    button->AddComponent<Probe>();
    GameObject* hole = MakeBox("Hole", canvas, {0, 0}, {200, 200}, false);
    hole->AddComponent<HoleMask>();
    // Covers the whole screen and is drawn after the button, so without the hole it would take the
    // tap meant for the button.
    MakeRect("Overlay", hole, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    EXPECT_EQ(HitName({960, 540}), "Button");
    EXPECT_EQ(HitName({100, 100}), "Overlay");
    ui->Click({960, 540});
    EXPECT_EQ(g_log, (std::vector<std::string>{"down:Button", "up:Button", "click:Button"}));
}

TEST_F(UIEventTest, ClickNeedsPressAndReleaseOnTheSameHandler) {
    GameObject* canvas = MakeCanvas();
    MakeBox("A", canvas, {-300, 0}, {100, 100})->AddComponent<Probe>();
    MakeBox("B", canvas, {300, 0}, {100, 100})->AddComponent<Probe>();
    ui->dragThreshold = 10000; // this case is about clicks only
    // A is centred on x = 660 and B on x = 1260. Of the three presses on A, the first alone ends
    // in a click, yet all three get their up on A, wherever the pointer is released.
    ui->Press({660, 540});
    ui->Release({660, 540});
    ui->Press({660, 540});
    ui->Release({1260, 540}); // released on B: A gets its up, nobody a click
    ui->Press({660, 540});
    ui->Release({5, 5}); // released on nothing
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"down:A", "up:A", "click:A", "down:A", "up:A", "down:A", "up:A"}));
}

TEST_F(UIEventTest, EventsBubbleToTheNearestAncestorWithAHandler) {
    GameObject* canvas = MakeCanvas();
    GameObject* card = MakeBox("Card", canvas, {0, 0}, {400, 400});
    card->AddComponent<Probe>();
    GameObject* row = MakeBox("Row", card, {0, 0}, {300, 100}, false);
    // Sits between the icon and the card and handles one kind of event, so the search for a press
    // handler and the search for a click handler end on different objects.
    row->AddComponent<DownOnly>();
    MakeBox("Icon", row, {0, 0}, {50, 50}); // what the pointer hits; handles nothing itself
    ui->dragThreshold = 10000;
    ui->Click({960, 540});
    // The press stops at the nearer down handler; up and click climb to the card.
    EXPECT_EQ(g_log, (std::vector<std::string>{"down:Row", "up:Card", "click:Card"}));
    // Raycast gives the object actually hit, before any climbing to a handler.
    EXPECT_EQ(ui->Raycast({960, 540})->name(), "Icon");
}

TEST_F(UIEventTest, DragStartsPastTheThresholdAndReportsDeltaPositionAndPress) {
    GameObject* canvas = MakeCanvas();
    GameObject* strip = MakeBox("Strip", canvas, {0, 0}, {1000, 300});
    strip->AddComponent<Probe>();
    ui->Press({900, 540});
    ui->Move({905, 540}); // 5 px: still a press
    ui->Move({912, 540}); // 12 px from the press: the drag begins
    // The move that passes the threshold sends both a begin and a drag with the same data; later
    // moves send a drag alone.
    ui->Move({930, 550});
    ui->Move({930, 550}); // no movement, no drag event
    // The release is 10 px on from the last move, so it first sends one more drag by (10,0), then
    // up, click and end in that order.
    ui->Release({940, 550});
    const std::vector<std::string> want = {
        "down:Strip",
        "begin:Strip",
        "  at (912,540) from (900,540) by (7,0)",
        "drag:Strip",
        "  at (912,540) from (900,540) by (7,0)",
        "drag:Strip",
        "  at (930,550) from (900,540) by (18,10)",
        "drag:Strip",
        "  at (940,550) from (900,540) by (10,0)",
        "up:Strip",
        "click:Strip", // the dragged object also took the press, so its click stands
        "end:Strip",
        "  at (940,550) from (900,540)",
    };
    EXPECT_EQ(g_log, want);
}

TEST_F(UIEventTest, ADragThatStartsOnAButtonGoesToTheStripAndCancelsTheClick) {
    GameObject* canvas = MakeCanvas();
    GameObject* strip = MakeBox("Strip", canvas, {0, 0}, {1000, 300});
    strip->AddComponent<Probe>();
    GameObject* car = MakeBox("Car", strip, {0, 0}, {200, 200});
    int clicks = 0;
    car->AddComponent<Button>()->AddListener([&] { ++clicks; });
    ui->Press({960, 540});
    EXPECT_TRUE(car->GetComponent<Button>()->isPressed());
    // The button does not take drags, so the drag climbs to the strip. As that is a different
    // object from the pressed one, the press is cancelled, and releasing back over the button
    // gives no click.
    ui->Move({990, 540});
    EXPECT_FALSE(car->GetComponent<Button>()->isPressed()); // the button was let go
    ui->Release({960, 540});
    EXPECT_EQ(clicks, 0);
    // The strip logs no down or up, because the press belonged to the button.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin:Strip", "  at (990,540) from (960,540) by (30,0)",
                                               "drag:Strip", "  at (990,540) from (960,540) by (30,0)",
                                               "drag:Strip", "  at (960,540) from (960,540) by (-30,0)",
                                               "end:Strip", "  at (960,540) from (960,540)"}));
    // The cancelled press leaves nothing behind: the next tap on the same spot clicks as usual.
    ui->Click({960, 540});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIEventTest, ButtonsClickOnlyWhileInteractable) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeBox("Play", canvas, {0, 0}, {100, 100});
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->AddListener([&] { ++clicks; });
    // ClickObject tells whether the tap reached the object, not whether a listener ran: it returns
    // true three times here while the count stops at 1.
    EXPECT_TRUE(ui->ClickObject(*go));
    button->interactable = false;
    EXPECT_TRUE(ui->ClickObject(*go)); // the tap lands; the button ignores it
    button->interactable = true;
    // The button's own flag is true again, so what blocks this tap is the group on the canvas
    // above it.
    canvas->AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_TRUE(ui->ClickObject(*go));
    EXPECT_EQ(clicks, 1);
    // The pressed and disabled looks tint the image without touching its colour.
    engine->RunFrames(1);
    // The tint is compared after a frame has run, with the button disabled through the group
    // rather than by its own flag.
    EXPECT_EQ(go->GetComponent<Image>()->stateTint(), button->disabledColor);
    EXPECT_EQ(go->GetComponent<Image>()->color, Color::white);
}

TEST_F(UIEventTest, AButtonFollowsTheCanvasGroupsAboveItAsTheyComeAndGo) {
    // The button keeps its enclosing groups between frames; every change must still reach it.
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeBox("Panel", canvas, {0, 0}, {400, 400});
    GameObject* go = MakeBox("Play", panel, {0, 0}, {100, 100});
    auto* button = go->AddComponent<Button>();
    engine->RunFrames(1);
    EXPECT_TRUE(button->IsInteractable());
    auto* group = panel->AddComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_FALSE(button->IsInteractable()) << "a group added above";
    go->transform()->SetParent(canvas->transform(), false);
    EXPECT_TRUE(button->IsInteractable()) << "moved out from under it";
    go->transform()->SetParent(panel->transform(), false);
    EXPECT_FALSE(button->IsInteractable()) << "moved back under it";
    // Tested both before and after the next frame: a group marked for destruction must stop
    // counting at once, not when it is finally removed.
    Destroy(group);
    EXPECT_TRUE(button->IsInteractable()) << "the group is going";
    engine->RunFrames(1);
    EXPECT_TRUE(button->IsInteractable()) << "the group is gone";
    auto* own = go->AddComponent<CanvasGroup>();
    own->interactable = false;
    EXPECT_FALSE(button->IsInteractable()) << "a group on the button's own object";
}

TEST_F(UIEventTest, ClickObjectRefusesWhatAPlayerCouldNotTap) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeBox("Play", canvas, {0, 0}, {100, 100});
    int clicks = 0;
    go->AddComponent<Button>()->AddListener([&] { ++clicks; });
    // A later sibling of the button and larger than it, so it lies over the button's whole area
    // until it is switched off.
    GameObject* cover = MakeBox("Cover", canvas, {0, 0}, {300, 300});
    EXPECT_FALSE(ui->ClickPath("Canvas/Play"));
    EXPECT_TRUE(Debug::HasLineContaining("UI: cannot click 'Canvas/Play': 'Canvas/Cover' is on top"));
    cover->SetActive(false);
    EXPECT_TRUE(ui->ClickPath("Canvas/Play"));
    go->SetActive(false);
    EXPECT_FALSE(ui->ClickPath("Canvas/Play"));
    EXPECT_FALSE(ui->ClickPath("Canvas/Nothing"));
    EXPECT_TRUE(Debug::HasLineContaining("UI: cannot click 'Canvas/Nothing': no such object"));
    // Four attempts were made by path; just the one with the cover off and the button active got
    // through.
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIEventTest, TemplateBindingsDriveButtonsHoldButtonsAndDrags) {
    GameObject* hud = InstantiatePath("UITest/Hud");
    // Stops the case here, as the lines below depend on the instance being there.
    ASSERT_NE(hud, nullptr);
    engine->RunFrames(1);
    EXPECT_TRUE(ui->ClickPath("Hud/Play"));
    EXPECT_EQ(HudProbe::calls, (std::vector<std::string>{"pick 6"}));

    // The hold button: down and up bindings, and the controller sinks it while held.
    GameObject* oil = UIModule::FindObject("Hud/Oil");
    ASSERT_NE(oil, nullptr);
    // Taken before the press, so the sunk and the released positions are both measured against the
    // untouched one.
    const Rect rest = oil->GetComponent<RectTransform>()->screenRect();
    ui->Press(rest.center(), 3);
    EXPECT_FLOAT_EQ(oil->GetComponent<RectTransform>()->screenRect().y, rest.y - 10);
    // The button has moved down by 10, so a point 8 below the old centre is still on it.
    ui->Release(rest.center() + Vector2(0, -8), 3); // still on it, sunk
    EXPECT_FLOAT_EQ(oil->GetComponent<RectTransform>()->screenRect().y, rest.y);
    EXPECT_EQ(HudProbe::calls, (std::vector<std::string>{"pick 6", "oil true", "oil false"}));

    // Released off the button: up still comes (the throttle must not stick).
    HudProbe::calls.clear();
    // Uses another pointer id and lets go far from the button, yet the up binding must run with
    // false, or the control would stay held.
    ui->Press(rest.center(), 4);
    ui->Release({1, 1}, 4);
    EXPECT_EQ(HudProbe::calls, (std::vector<std::string>{"oil true", "oil false"}));

    // A drag binding reads the pointer data while it runs.
    HudProbe::calls.clear();
    GameObject* strip = UIModule::FindObject("Hud/Strip");
    const Vector2 s = strip->GetComponent<RectTransform>()->screenRect().center();
    ui->Press(s);
    ui->Move(s + Vector2(-40, 0));
    // Releases where the last move ended, so no further drag is sent and the list holds a single
    // call.
    ui->Release(s + Vector2(-40, 0));
    EXPECT_EQ(HudProbe::calls, (std::vector<std::string>{"drag (-40,0)"}));
    // The event is available while a handler runs and must be null again afterwards.
    EXPECT_EQ(UIModule::currentPointerEvent(), nullptr);
}

TEST_F(UIEventTest, MouseAndTouchArriveAsPointersThroughInput) {
    // The fixture turned this off; here the pointers have to come from Input as frames run.
    ui->readInput = true;
    GameObject* canvas = MakeCanvas();
    MakeBox("A", canvas, {0, 0}, {200, 200})->AddComponent<Probe>();
    // A mouse tap within one frame still presses, then releases in the frame after.
    Input::SetMousePosition(960, 540);
    Input::PressMouseButton(0);
    Input::ReleaseMouseButton(0);
    engine->RunFrames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"down:A"}));
    engine->RunFrames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"down:A", "up:A", "click:A"}));

    // A finger dragged over two frames, then lifted.
    g_log.clear();
    Input::BeginTouch(2, 940, 540);
    engine->RunFrames(1);
    Input::MoveTouch(2, 980, 545);
    engine->RunFrames(1);
    // The finger lifts where it last was, so no extra drag appears. The click still comes because
    // the same object took both press and drag.
    Input::EndTouch(2);
    engine->RunFrames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"down:A", "begin:A", "  at (980,545) from (940,540) by (40,5)",
                                               "drag:A", "  at (980,545) from (940,540) by (40,5)", "up:A",
                                               "click:A", "end:A", "  at (980,545) from (940,540)"}));

    // A canceled touch lets go without a click.
    g_log.clear();
    Input::BeginTouch(3, 960, 540);
    engine->RunFrames(1);
    Input::CancelTouch(3);
    engine->RunFrames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"down:A", "up:A"}));
}
