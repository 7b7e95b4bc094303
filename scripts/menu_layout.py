"""Builders for the screens' JSON (rects, images, texts, buttons, layout containers) and the car carousel,
shared by scripts/gen-menu-content, scripts/gen-race-content and scripts/gen-services-ui.

A screen is a tree of containers (docs/ui.md, "Containers"): rows, columns and grids size and place
their children, so the only numbers here are sizes and the margins of a screen's outermost boxes. Every
word is a label from the string table that wraps or shrinks to fit (best fit down to SHRINK of its size),
never dropping one; panels are opaque."""

# Layer of the cars shown in the carousel: only the carousel's cameras draw it.
SHOWROOM_LAYER = 14

# The game's palette (docs/ui.md). Panels are opaque: nothing behind them reads through.
INK = "#161c2bff"
INK_SOFT = "#161c2bc0"  # badges over the 3D scene, where nothing of the UI lies behind
SLATE = "#27314aff"
GO = "#35b566ff"
SKY = "#3d8bfdff"
AMBER = "#f59f3aff"
ALERT = "#e5484dff"
GOLD = "#ffc83dff"
PAPER = "#f5f7faff"
MIST = "#9aa6bfff"
SHADE = "#05070cc8"  # the dimmer behind a panel that takes the screen

PANEL_SPRITE = "UI/Panel"
BUTTON_SPRITE = "UI/Button"
CIRCLE_SPRITE = "UI/Shapes/Circle"

# Units kept clear at the top centre for the house banner (468 x 60 device pixels, drawn over every
# screen): on an 800 x 600 window the canvas matches the width, and 60 pixels are 144 units.
BANNER_CLEAR = 150
# From the window's edges to a screen's outermost boxes.
MARGIN = 40
# Best fit shrinks a label down to this share of its size before it wraps or the check calls it cut.
SHRINK = 0.7

# Alignments as a text's: 0 upper-left, 1 upper-centre, 2 upper-right, 3 middle-left, 4 middle-centre,
# 5 middle-right, 6 lower-left, 7 lower-centre, 8 lower-right.
UPPER_LEFT, UPPER_CENTER, UPPER_RIGHT, MIDDLE_LEFT, MIDDLE_CENTER, MIDDLE_RIGHT, LOWER_LEFT, LOWER_CENTER, \
    LOWER_RIGHT = range(9)


# ---- rects ----------------------------------------------------------------------------------------

def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def fill(margin=0):
    return rect((0, 0), (1, 1), size=(-2 * margin, -2 * margin))


def cell(w=100, h=100):
    """The rect of a child that a container places: only its size is its own."""
    return rect(size=(w, h))


def corner(anchor, size=(100, 100), margin=MARGIN, y=None):
    """A box held at a corner or edge of its parent (anchor (0, 1) is the top left), margin in from it."""
    ax, ay = anchor
    dx = margin if ax == 0 else -margin if ax == 1 else 0
    dy = (margin if ay == 0 else -margin if ay == 1 else 0) if y is None else y
    return rect(anchor, pivot=anchor, pos=(dx, dy), size=size)


def band(top=0, bottom=0, left=0, right=0):
    """Stretched over its parent, inset from each edge."""
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [(left - right) / 2, (bottom - top) / 2], "sizeDelta": [-(left + right), -(top + bottom)]}


# ---- layout containers (platform/ui, docs/ui.md "Containers") -------------------------------------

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


def grid(cell_size, spacing=(0, 0), columns=None, rows=None, align=MIDDLE_CENTER, padding=(0, 0, 0, 0)):
    c = {"type": "GridLayoutGroup", "cellSize": list(cell_size), "spacing": list(spacing), "childAlignment": align,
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
    """What an object asks of the container above it (a LayoutElement). A preferred size given without a
    flexible one is a fixed size: the object does not grow, even when what is inside it could."""
    if w is not None and flex_w is None:
        flex_w = 0
    if h is not None and flex_h is None:
        flex_h = 0
    c = {"type": "LayoutElement"}
    for key, v in (("preferredWidth", w), ("preferredHeight", h), ("minWidth", min_w), ("minHeight", min_h),
                   ("flexibleWidth", flex_w), ("flexibleHeight", flex_h)):
        if v is not None:
            c[key] = v
    if ignore:
        c["ignoreLayout"] = True
    return c


def check(ignore=False, overlap=False, leave=False):
    """What the layout check allows here (LayoutCheck): decoration, a badge laid over on purpose, a strip
    whose entries scroll past the edges."""
    c = {"type": "LayoutCheck"}
    if ignore:
        c["ignore"] = True
    if overlap:
        c["mayOverlap"] = True
    if leave:
        c["mayLeaveScreen"] = True
    return c


# ---- graphics ---------------------------------------------------------------------------------------

def icon_path(name):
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


def text(size, color=PAPER, align=MIDDLE_CENTER, value="", bold=False, shrink=SHRINK, wrap=True):
    """A text that wraps at its width and shrinks (best fit) down to shrink of its size to fit its rect."""
    t = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}
    if shrink < 1:
        t.update(resizeTextForBestFit=True, resizeTextMinSize=max(1, int(size * shrink + 0.5)), resizeTextMaxSize=size)
    if bold:
        t["fontStyle"] = 1
    if not wrap:
        t["horizontalOverflow"] = 1
    return t


def node(name, components, children=None, active=True):
    n = {"name": name, "layer": "UI", "components": components}
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def label(name, key, size, rect_c=None, extra=None, active=True, **kw):
    """A label whose words come from the string table."""
    return node(name, [rect_c or cell(), text(size, **kw), {"type": "LocalizedText", "key": key}] + (extra or []),
                active=active)


def value(name, size, rect_c=None, initial="", extra=None, active=True, **kw):
    """A label the code fills (numbers, level labels)."""
    return node(name, [rect_c or cell(), text(size, value=initial, **kw)] + (extra or []), active=active)


def picture(name, icon, size, color="#ffffffff", rect_c=None, extra=None, active=True):
    """An icon of a given size, for a container to place."""
    return node(name, [rect_c or cell(size, size), sized(size, size),
                       image(color, sprite=icon_path(icon), raycast=False, preserve=True)] + (extra or []), active=active)


def panel(name, children, rect_c=None, color=INK, layout=None, width=None, extra=None, active=True, fitted=True):
    """An opaque rounded panel laid out as a column by default. fitted: it sizes itself to its content (for a
    panel no container places); width fixes its width."""
    comps = [rect_c or cell(width or 100, 100), image(color, sprite=PANEL_SPRITE, sliced=True),
             layout or vbox(spacing=24, padding=(48, 48, 40, 40))]
    if fitted:
        comps.append(fit(width=width is None, height=True))
    if width is not None:
        comps.append(sized(w=width, flex_w=0))  # its rows' flexible widths stay inside it
    return node(name, comps + (extra or []), children, active)


def feedback(path, sink=(0, 0)):
    """The click sound (ButtonAction, sinking by `sink` while held) and the pressed shrink (PressScale)."""
    return [{"type": "ButtonAction", "movePosition": list(sink)},
            {"type": "PointerBindings", "down": [{"target": f"{path}#ButtonAction", "method": "OnClickDown"}],
             "up": [{"target": f"{path}#ButtonAction", "method": "OnClickUp"}]},
            {"type": "PressScale"}]


def binding(target, method, arg=None):
    b = {"target": target, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def button(name, rect_c, color, target, method, arg=None, key=None, caption=None, size=44, children=None,
           active=True, feedback_path=None, icon_name=None, pulse=False, height=None, min_width=0, flex_w=None,
           sink=(0, 0), width=None):
    """A pill button bound to target.method: an icon and a label (key, from the string table, or caption, a
    symbol that is not a word) in a row, as wide as they need (at least min_width) unless flex_w shares out
    a row's room (from `width` each, so a row of them is even). feedback_path (the button's path from the root)
    adds the press feedback."""
    h = height or rect_c["sizeDelta"][1]
    comps = [rect_c, image(color, sprite=BUTTON_SPRITE, sliced=True),
             {"type": "Button", "onClick": [binding(target, method, arg)], "pressedColor": "#b8b8b8ff"},
             hbox(spacing=int(h * 0.14), padding=(int(h * 0.4), int(h * 0.4), 0, 0)),
             sized(w=width, min_w=min_width or None, h=h, flex_w=flex_w)]
    if flex_w is None:
        comps.append(fit(width=True))
    if feedback_path:
        comps += feedback(feedback_path, sink)
    kids = []
    if icon_name:
        isz = int(min(h * 0.56, 72))
        kids.append(picture("Icon", icon_name, isz,
                            extra=[{"type": "ActionScaleLoop", "scaleDelta": 0.12, "scaleTime": 0.6}] if pulse else None))
    if key:
        kids.append(label("Label", key, size, bold=True))
    elif caption:
        kids.append(value("Label", size, initial=caption, bold=True))
    kids += children or []
    return node(name, comps, kids, active)


def round_button(name, rect_c, icon, color, target, method, arg=None, size=104, feedback_path=None, active=True,
                 sink=(0, 0)):
    """A round button with an icon and no words: for the corners, where the house banner leaves little room."""
    rect_c = dict(rect_c, sizeDelta=[size, size])
    comps = [rect_c, sized(size, size), image(color, sprite=CIRCLE_SPRITE),
             {"type": "Button", "onClick": [binding(target, method, arg)], "pressedColor": "#b8b8b8ff"}]
    if feedback_path:
        comps += feedback(feedback_path, sink)
    isz = int(size * 0.56)
    kids = [node("Icon", [rect(size=(isz, isz)), image("#ffffffff", sprite=icon_path(icon), raycast=False,
                                                       preserve=True)])]
    return node(name, comps, kids, active)


def canvas(name, order, components, children, active=True, adapt=True, camera=False, scaled=True):
    """A screen's root canvas: 1920 x 1080 units matched on the height, and on the width where the window is
    narrower than 16:9 (AdaptCanvas), so a 4:3 window gets a taller canvas, never a narrower one. Not scaled,
    a unit is a pixel."""
    c = {"type": "Canvas", "renderMode": 1 if camera else 0, "sortingOrder": order}
    if camera:
        c["planeDistance"] = 5
    comps = [{"type": "RectTransform"}, c]
    if scaled:
        comps.append({"type": "CanvasScaler", "matchWidthOrHeight": 1})
    if adapt and scaled:
        comps.append({"type": "AdaptCanvas"})
    return node(name, comps + components, children, active)


def shade(color=SHADE):
    """The dimmer under a panel that takes the whole screen: it catches the pointer too."""
    return node("Shade", [fill(), image(color)])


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


# ---- the car carousel -------------------------------------------------------------------------------
# Entries 700 apart; the strip starts 580 left of the carousel's centre, so the resting entry (580 into the
# strip) sits in the middle of the carousel, which spans the row it is in.
ITEM_WIDTH = 700
STRIP_START = -580
CAROUSEL_HEIGHT = 440


def car_item_template():
    """One carousel entry: a card, the car's model rendered live, its name and a lock mark."""
    return {"name": "CarItem", "layer": "UI",
            "components": [rect(size=(620, CAROUSEL_HEIGHT)),
                           image("#ffffff1c", sprite=PANEL_SPRITE, raycast=False, sliced=True),
                           vbox(spacing=6, padding=(10, 10, 10, 14), expand=(True, False)),
                           {"type": "CarItem", "nameText": {"ref": "Name#Text"}, "lockMark": {"ref": "Lock"},
                            "modelImage": {"ref": "Model#RawImage"}},
                           {"type": "CarShowcase", "modelImage": {"ref": "Model#RawImage"}, "layer": SHOWROOM_LAYER}],
            "children": [
                node("Model", [cell(600, 340), sized(600, 340), {"type": "RawImage", "color": "#ffffffff",
                                                                  "raycastTarget": False}]),
                node("Name", [cell(600, 64), sized(h=64), text(54, bold=True), {"type": "LocalizedText", "key": ""}]),
                # The lock dims the whole card on purpose: it lies over the model and the name.
                node("Lock", [fill(), sized(ignore=True), check(overlap=True),
                              image("#00000080", sprite=PANEL_SPRITE, raycast=False, sliced=True)],
                     [node("Icon", [corner((1, 1), (90, 90), margin=16),
                                    image("#ffffffff", sprite=icon_path("lock"), raycast=False, preserve=True)])]),
            ]}


def dot_template():
    return {"name": "Dot", "layer": "UI", "components": [cell(22, 22), sized(22, 22),
                                                          image("#ffffff60", sprite=CIRCLE_SPRITE, raycast=False)]}


def carousel(root, owner, play_key="Play", play_method="OnClickPlay", para_labels=4, arrows=MARGIN):
    """The carousel part of a car screen whose root object is `root` (the path prefix of refs) and whose
    controller is `owner` (a "#Type" target): a column of the carousel (with the arrows at its sides), the
    selected car's texts, the page dots and the play row. Returns (node, carousel_path, para_paths)."""
    pre = f"{root}/" if root else ""
    body = f"{pre}Body"
    car_path = f"{body}/Carousel"
    strip = node("Strip", [rect(pos=(STRIP_START, 0), size=(10, 10)), check(leave=True)])
    prev = round_button("Prev", corner((0, 0.5), margin=arrows), "arrow_left", "#161c2bd0", f"{car_path}#CarContent",
                        "PreItem", size=120, feedback_path=f"{car_path}/Prev")
    nxt = round_button("Next", corner((1, 0.5), margin=arrows), "arrow_right", "#161c2bd0", f"{car_path}#CarContent",
                       "NextItem", size=120, feedback_path=f"{car_path}/Next")
    car = node("Carousel",
               # The drag area: an invisible touch catcher across the row, adding nothing to the frame.
               [cell(1000, CAROUSEL_HEIGHT), sized(h=CAROUSEL_HEIGHT, flex_w=1), {"type": "NoDrawingRayCast"},
                {"type": "CarContent", "itemWidth": ITEM_WIDTH, "carObjRect": {"ref": f"{car_path}/Strip#RectTransform"},
                 "itemTemplate": "UI/Menu/CarItem", "carUIDot": {"ref": f"{body}/Dots#CarUIDot"},
                 "playBtnObj": {"ref": f"{body}/Action/Play"}, "unlockStarObj": {"ref": f"{body}/Action/LockNotice"},
                 "unlockStarNumber": {"ref": f"{body}/Action/LockNotice/Number#Text"},
                 "nextButton": {"ref": f"{car_path}/Next"}, "preButton": {"ref": f"{car_path}/Prev"}}],
               [strip, prev, nxt])
    paras = node("Paras", [cell(1600, 110), grid((780, 50), spacing=(30, 8), columns=2)],
                 [value(f"Para{i}", 36, color="#dfe8ffff") for i in range(para_labels)])
    dots = node("Dots", [cell(400, 30), hbox(spacing=10), fit(width=True, height=True),
                         {"type": "CarUIDot", "dotTemplate": "UI/Menu/Dot", "dotWhite": {"ref": f"{body}/Dots/White#RectTransform"}}],
                [node("White", [rect(size=(26, 26)), sized(ignore=True),
                                image("#ffffffff", sprite=CIRCLE_SPRITE, raycast=False)])])
    play = button("Play", cell(460, 130), GO, owner, play_method, key=play_key, size=60, min_width=460,
                  feedback_path=f"{body}/Action/Play", icon_name="play", pulse=True)
    lock = node("LockNotice", [cell(760, 130), sized(h=130), image(INK, sprite=PANEL_SPRITE, sliced=True),
                               hbox(spacing=20, padding=(24, 24, 0, 0)), fit(width=True)],
                [picture("Lock", "lock", 90),
                 label("Need", "NeedGold", 40, extra=[sized(flex_w=1)], align=MIDDLE_LEFT),
                 value("Number", 64, initial="0", bold=True, shrink=1),
                 picture("Medal", "medal_3", 90)],
                active=False)
    action = node("Action", [cell(800, 130), hbox(), sized(flex_w=1)], [play, lock])
    column = node("Body", [band(top=BANNER_CLEAR + 120, bottom=MARGIN),
                           vbox(spacing=14, align=MIDDLE_CENTER, expand=(False, False))],
                  [car, paras, dots, action])
    return column, f"{car_path}#CarContent", [f"{body}/Paras/Para{i}#Text" for i in range(para_labels)]
