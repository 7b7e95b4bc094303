"""Small builders for the screens' JSON (rects, images, texts, buttons, layout containers) and the car
carousel, shared by scripts/gen-menu-content, scripts/gen-race-content and scripts/gen-services-ui."""

# Layer of the cars shown in the carousel: only the carousel's cameras draw it.
SHOWROOM_LAYER = 14


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def fill(margin=0):
    return rect((0, 0), (1, 1), size=(-2 * margin, -2 * margin))


# ---- layout containers (platform/ui, docs/ui.md "Containers") -------------------------------------
# Alignments as a text's: 0 upper-left, 1 upper-centre, 2 upper-right, 3 middle-left, 4 middle-centre,
# 5 middle-right, 6 lower-left, 7 lower-centre, 8 lower-right.
UPPER_LEFT, UPPER_CENTER, UPPER_RIGHT, MIDDLE_LEFT, MIDDLE_CENTER, MIDDLE_RIGHT, LOWER_LEFT, LOWER_CENTER, \
    LOWER_RIGHT = range(9)


def _box(kind, spacing, padding, align, control, expand, reverse):
    c = {"type": kind, "spacing": spacing, "padding": list(padding), "childAlignment": align,
         "childControlWidth": control[0], "childControlHeight": control[1],
         "childForceExpandWidth": expand[0], "childForceExpandHeight": expand[1]}
    if reverse:
        c["reverseArrangement"] = True
    return c


def hbox(spacing=0, padding=(0, 0, 0, 0), align=MIDDLE_CENTER, control=(True, True), expand=(False, False),
         reverse=False):
    """A row: children left to right. padding is (left, right, top, bottom)."""
    return _box("HorizontalLayoutGroup", spacing, padding, align, control, expand, reverse)


def vbox(spacing=0, padding=(0, 0, 0, 0), align=UPPER_CENTER, control=(True, True), expand=(False, False),
         reverse=False):
    """A column: children top to bottom."""
    return _box("VerticalLayoutGroup", spacing, padding, align, control, expand, reverse)


def grid(cell, spacing=(0, 0), columns=None, rows=None, align=MIDDLE_CENTER, padding=(0, 0, 0, 0)):
    c = {"type": "GridLayoutGroup", "cellSize": list(cell), "spacing": list(spacing), "childAlignment": align,
         "padding": list(padding)}
    if columns:
        c.update(constraint=1, constraintCount=columns)
    elif rows:
        c.update(constraint=2, constraintCount=rows)
    return c


def fit(width=False, height=False, minimum=False):
    """Sizes its own object to its content (preferred sizes, or minimums)."""
    mode = 1 if minimum else 2
    return {"type": "ContentSizeFitter", "horizontalFit": mode if width else 0, "verticalFit": mode if height else 0}


def sized(w=None, h=None, min_w=None, min_h=None, flex_w=None, flex_h=None, ignore=False):
    """What an object asks of the container above it (a LayoutElement)."""
    c = {"type": "LayoutElement"}
    for key, v in (("preferredWidth", w), ("preferredHeight", h), ("minWidth", min_w), ("minHeight", min_h),
                   ("flexibleWidth", flex_w), ("flexibleHeight", flex_h)):
        if v is not None:
            c[key] = v
    if ignore:
        c["ignoreLayout"] = True
    return c


def cell(w, h):
    """A rect for a child of a container: the container places it; its own numbers are only its size."""
    return rect(size=(w, h))


# The game's palette and shapes (docs/ui.md): rounded panels and pill buttons cut 9-slice from the
# generated UI shapes, white icons tinted by their image's colour.
INK = "#161c2be8"
SLATE = "#27314aff"
GO = "#35b566ff"
SKY = "#3d8bfdff"
AMBER = "#f59f3aff"
PANEL_SPRITE = "UI/Panel"
BUTTON_SPRITE = "UI/Button"


def icon(name):
    return f"UI/Icons/{name}"


def image(color, sprite=None, raycast=True, preserve=False, sliced=False):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["imageType"] = 1
    if preserve:
        c["preserveAspect"] = True
    if not raycast:
        c["raycastTarget"] = False
    return c


def text(size, color="#ffffffff", align=4, value=""):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}


def node(name, components, children=None, active=True):
    n = {"name": name, "layer": "UI", "components": components}
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def label(name, key, size, rect_c=None, **kw):
    """A label whose words come from the string table."""
    return node(name, [rect_c or fill(), text(size, **kw), {"type": "LocalizedText", "key": key}])


def value(name, size, rect_c, initial="", **kw):
    """A label the code fills (numbers, level labels)."""
    return node(name, [rect_c, text(size, value=initial, **kw)])


def panel(name, rect_c, children, color=INK):
    return node(name, [rect_c, image(color, sprite=PANEL_SPRITE, sliced=True)], children)


def button(name, rect_c, color, target, method, arg=None, key=None, caption=None, size=44, children=None,
           active=True, feedback_path=None, icon_name=None, pulse=False):
    """A button bound to target.method; key is a string-table key, caption a symbol that is not a word.
    feedback_path (the button's path from the root) adds the sinking press feedback with its click."""
    binding = {"target": target, "method": method}
    if arg is not None:
        binding["arg"] = arg
    comps = [rect_c, image(color, sprite=BUTTON_SPRITE, sliced=True), {"type": "Button", "onClick": [binding]}]
    if feedback_path:
        # The click sound (ButtonAction, without its sinking) and the pressed shrink (PressScale).
        comps.append({"type": "ButtonAction", "movePosition": [0, 0]})
        comps.append({"type": "PointerBindings", "down": [{"target": f"{feedback_path}#ButtonAction", "method": "OnClickDown"}],
                      "up": [{"target": f"{feedback_path}#ButtonAction", "method": "OnClickUp"}]})
        comps.append({"type": "PressScale"})
    kids = []
    if icon_name:
        h = min(rect_c["sizeDelta"][1] * 0.6, 72)
        left = bool(key)
        kids.append(node("Icon", [rect((0, 0.5) if left else (0.5, 0.5), pivot=(0, 0.5) if left else (0.5, 0.5),
                                       pos=(h * 0.45 if left else 0, 0), size=(h, h)),
                                  image("#ffffffff", sprite=icon(icon_name), raycast=False, preserve=True)]
                         + ([{"type": "ActionScaleLoop", "scaleDelta": 0.12, "scaleTime": 0.6}] if pulse else [])))
    if key:
        kids.append(label("Label", key, size, rect((0, 0), (1, 1), pos=(h * 0.6 if icon_name else 0, 0),
                                                   size=(-h * 1.2 if icon_name else 0, 0))))
    elif caption:
        kids.append(value("Label", size, fill(), caption))
    kids += children or []
    return node(name, comps, kids, active)


def canvas(name, order, components, children, active=True):
    n = node(name, [{"type": "RectTransform"}, {"type": "Canvas", "renderMode": 0, "sortingOrder": order},
                    {"type": "CanvasScaler", "matchWidthOrHeight": 1}] + components, children, active)
    n["layer"] = "UI"
    return n


def binding(target, method, arg=None):
    b = {"target": target, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def focus(order, back=None, default=None, left=None, right=None, navigates=True, on_focus_lost=False):
    c = {"type": "FocusPanel", "order": order, "navigates": navigates, "backOnFocusLost": on_focus_lost}
    if back:
        c["back"] = [back]
    if default:
        c["defaultButton"] = {"ref": default}
    if left:
        c["left"] = [left]
    if right:
        c["right"] = [right]
    return c


# The carousel: entries 700 apart, the strip starting at x = -460 so the resting entry sits at x = 120
# of the carousel, which itself stands 120 left of centre: the chosen car is in the middle.
ITEM_WIDTH = 700


def car_item_template():
    """One carousel entry: a card, the car's model rendered live, its name and a lock mark."""
    return {"name": "CarItem", "layer": "UI",
            "components": [rect(size=(620, 470)), image("#ffffff1c", sprite=PANEL_SPRITE, raycast=False, sliced=True),
                           {"type": "CarItem", "nameText": {"ref": "Name#Text"}, "lockMark": {"ref": "Lock"},
                            "modelImage": {"ref": "Model#RawImage"}},
                           {"type": "CarShowcase", "modelImage": {"ref": "Model#RawImage"}, "layer": SHOWROOM_LAYER}],
            "children": [
                node("Model", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -10), size=(600, 360)),
                               {"type": "RawImage", "color": "#ffffffff", "raycastTarget": False}]),
                node("Name", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 20), size=(600, 80)), text(56),
                              {"type": "LocalizedText", "key": ""}]),
                node("Lock", [fill(), image("#00000080", sprite=PANEL_SPRITE, raycast=False, sliced=True)],
                     [node("Icon", [rect((1, 1), pivot=(1, 1), pos=(-16, -16), size=(90, 90)),
                                    image("#ffffffff", sprite=icon("lock"), raycast=False, preserve=True)])]),
            ]}


def dot_template():
    return {"name": "Dot", "layer": "UI", "components": [rect(size=(22, 22)),
                                                          image("#ffffff60", sprite="UI/Shapes/Circle", raycast=False)]}


def carousel(root, owner, play_key="Play", play_method="OnClickPlay", para_labels=4, y=60):
    """The carousel part of a car screen whose root object is `root` (the path prefix of refs) and whose
    controller is `owner` (a "#Type" target). Returns (children, carousel_path)."""
    pre = f"{root}/" if root else ""
    strip = node("Strip", [rect(pos=(-460, 0), size=(10, 10))])
    car = node("Carousel",
               # The drag area: an invisible touch catcher that adds nothing to the frame.
               [rect(pos=(-120, y), size=(6000, 500)), {"type": "NoDrawingRayCast"},
                {"type": "CarContent", "itemWidth": ITEM_WIDTH, "carObjRect": {"ref": f"{pre}Carousel/Strip#RectTransform"},
                 "itemTemplate": "UI/Menu/CarItem", "carUIDot": {"ref": f"{pre}Dots#CarUIDot"},
                 "playBtnObj": {"ref": f"{pre}Play"}, "unlockStarObj": {"ref": f"{pre}LockNotice"},
                 "unlockStarNumber": {"ref": f"{pre}LockNotice/Number#Text"},
                 "nextButton": {"ref": f"{pre}Next"}, "preButton": {"ref": f"{pre}Prev"}}],
               [strip])
    paras = [value(f"Para{i}", 36, rect(pos=(-300 + 600 * (i % 2), y - 300 - 50 * (i // 2)), size=(560, 50)),
                   color="#dfe8ffff") for i in range(para_labels)]
    dots = node("Dots", [rect(pos=(0, y - 410), size=(400, 30)), {"type": "CarUIDot", "dotTemplate": "UI/Menu/Dot",
                                                                  "dotWhite": {"ref": f"{pre}Dots/White#RectTransform"}}],
                [node("White", [rect(size=(26, 26)), image("#ffffffff", sprite="UI/Shapes/Circle", raycast=False)])])
    prev = button("Prev", rect((0, 0.5), pivot=(0, 0.5), pos=(40, y), size=(130, 130)), "#161c2bb0",
                  f"{pre}Carousel#CarContent", "PreItem", size=64, feedback_path=f"{pre}Prev", icon_name="arrow_left")
    nxt = button("Next", rect((1, 0.5), pivot=(1, 0.5), pos=(-40, y), size=(130, 130)), "#161c2bb0",
                 f"{pre}Carousel#CarContent", "NextItem", size=64, feedback_path=f"{pre}Next", icon_name="arrow_right")
    play = button("Play", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 40), size=(460, 130)), GO, owner, play_method,
                  key=play_key, size=60, feedback_path=f"{pre}Play", icon_name="play", pulse=True)
    lock = node("LockNotice", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 40), size=(760, 130)),
                               image("#161c2be8", sprite=PANEL_SPRITE, sliced=True)],
                [node("Lock", [rect((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(90, 90)),
                               image("#ffffffff", sprite=icon("lock"), raycast=False, preserve=True)]),
                 node("Medal", [rect((1, 0.5), pivot=(1, 0.5), pos=(-150, 0), size=(90, 90)),
                                image("#ffffffff", sprite=icon("medal_3"), raycast=False, preserve=True)]),
                 label("Need", "NeedGold", 40, rect((0, 0.5), pivot=(0, 0.5), pos=(125, 0), size=(400, 100)), align=3),
                 value("Number", 64, rect((1, 0.5), pivot=(1, 0.5), pos=(-20, 0), size=(120, 100)), "0", align=5)],
                active=False)
    return [car, prev, nxt] + paras + [dots, play, lock], f"{pre}Carousel#CarContent"
