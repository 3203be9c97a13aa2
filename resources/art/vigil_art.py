"""The daemon's pictures: the pre-rest prompt, the rest window's panel and buttons, and the
four eye-exercise steps. The table at the end gives every resource id its frames, size and
painter."""
import math

from paint import Canvas, strip, lighten, darken, LATIN_BOLD
from common import (leaf, EYE_GREEN, LEAF, LEAF_DARK, LEAF_LIGHT, ACCENT, SLATE, eye_emblem,
                    tick_image, cross_image, settings_background, window_glyph_strip,
                    logo_image, fits)

SKIN = (250, 218, 190)
SKIN_EDGE = (214, 164, 128)
HAIR = (72, 52, 44)


def rest_panel():
    """322 x 202 centre panel of the rest window, drawn over the grey desktop. The header
    bar (66, 25), the caption (116, 58), the countdown (130, 81), the row of bar and button
    at y 124 to 144 and the tip (66, 149) are laid over it, so those places stay plain."""
    c = Canvas(322, 202)
    card = (3, 2, 319, 198)
    m = c.mask_rect(card, 10)
    c.shadow(m, offset=(0, 2), blur=3, opacity=0.45)
    c.fill(m, c.vgradient((255, 255, 255), (238, 247, 239), 2, 198))
    # Gentle hills along the bottom, clipped to the card.
    c.fill(c.intersect(c.mask_ellipse((-60, 172, 200, 260)), m), (214, 236, 216))
    c.fill(c.intersect(c.mask_ellipse((140, 178, 400, 270)), m), (200, 228, 203))
    c.outline(card, 10, (150, 196, 156))
    c.outline((4, 3, 318, 197), 9, (255, 255, 255), 1.0)
    # The countdown's display: a soft green field behind the caption and the numbers.
    disp = (100, 52, 218, 106)
    c.fill(c.mask_rect(disp, 8), c.vgradient(lighten(EYE_GREEN, 0.55), lighten(EYE_GREEN, 0.2),
                                             52, 106))
    c.outline(disp, 8, (190, 222, 194))
    # A resting eye on the left and a sprig of leaves on the right.
    eye_emblem(c, 48, 80, 21, closed=True)
    for (tx, ty), (bx, by) in (((292, 58), (276, 96)), ((300, 84), (278, 100)),
                               ((270, 62), (274, 98))):
        c.fill(c.mask_polygon(leaf(bx, by, tx, ty, 6)), c.vgradient(LEAF_LIGHT, LEAF, ty, by))
    c.fill(c.mask_line([(274, 110), (276, 96)], 1.6), LEAF_DARK)
    c.fill(c.mask_rect((30, 116, 292, 117)), (206, 226, 208))
    c.fill(c.mask_rect((30, 117, 292, 118)), (255, 255, 255), 0.9)
    return c.finish()



def prompt_background():
    """322 x 202 pre-rest prompt: title strip, mascot on the left, greeting headline. The
    three text lines (126, 85 to 140), the countdown (8, 175), the not-now link (178, 175)
    and the rest-now button (232, 166) are laid over it. The window cuts its own rounded
    shape, so the picture is opaque."""
    c = Canvas(322, 202, (255, 255, 255))
    c.fill(c.mask_rect((0, 0, 322, 202)), c.vgradient((255, 255, 255), (238, 247, 239), 22, 160))
    c.fill(c.mask_rect((0, 160, 322, 202)), c.vgradient((232, 244, 233), (216, 236, 218), 160, 202))
    c.fill(c.mask_rect((0, 160, 322, 161)), (196, 224, 199))
    c.fill(c.mask_rect((0, 161, 322, 162)), (255, 255, 255))
    c.fill(c.mask_rect((0, 22, 322, 26)), c.vgradient((20, 80, 20, 50), (20, 80, 20, 0), 22, 26))
    c.fill(c.mask_rect((0, 0, 322, 22)), c.vgradient(lighten(LEAF_LIGHT, 0.1), LEAF, 0, 22))
    c.fill(c.mask_rect((0, 0, 322, 1)), (255, 255, 255), 0.45)
    c.fill(c.mask_rect((0, 21, 322, 22)), LEAF_DARK, 0.6)
    c.fill(c.mask_ellipse((4, 4, 18, 18)), (255, 255, 255), 0.95)
    eye_emblem(c, 11, 11, 6.2)
    mascot(c)
    c.fill(c.mask_rect((126, 70, 150, 72.5), 1.2), ACCENT)
    c.fill(c.mask_rect((153, 70, 158, 72.5), 1.2), ACCENT, 0.6)
    c.finish()
    c.text((23, 11), "休息提醒", 12, (255, 255, 255), anchor="lm", bold=True,
           shadow=(0, 1, (20, 80, 20, 110)))
    headline = "您好，该休息一下啦！"
    c.text((126, 54), headline, fits(c, headline, 19, 186), LEAF, anchor="ls", bold=True,
           shadow=(0, 1, (255, 255, 255, 255)))
    return c.finish()


def mascot(c):
    """A round green sprout with a leaf on its head, waving hello."""
    c.glow(c.mask_ellipse((26, 146, 108, 160)), 2.5, (30, 80, 30), 0.3)
    for fx in (40, 74):
        foot = c.mask_ellipse((fx, 140, fx + 20, 154))
        c.fill(foot, c.vgradient(LEAF, LEAF_DARK, 140, 154))
    arm = c.mask_line([(96, 100), (112, 78)], 11)
    c.fill(arm, c.vgradient(LEAF_LIGHT, LEAF, 74, 104))
    arm = c.mask_line([(28, 110), (16, 124)], 11)
    c.fill(arm, c.vgradient(LEAF_LIGHT, LEAF, 104, 128))
    body = c.mask_ellipse((20, 56, 112, 148))
    c.shadow(body, offset=(0, 2), blur=3, opacity=0.25)
    c.fill(body, c.radial((54, 80), 80, lighten(LEAF_LIGHT, 0.25), LEAF_DARK))
    face = c.mask_ellipse((32, 76, 100, 140))
    c.fill(face, c.vgradient((255, 255, 250), (230, 244, 226), 76, 140))
    # Stem and two leaves on top.
    c.fill(c.mask_line([(66, 58), (66, 42)], 2.4), LEAF_DARK)
    c.fill(c.mask_polygon(leaf(66, 44, 44, 30, 8)), c.vgradient(LEAF_LIGHT, LEAF, 30, 44))
    c.fill(c.mask_polygon(leaf(66, 44, 90, 26, 9)), c.vgradient(lighten(LEAF_LIGHT, 0.2), LEAF,
                                                               26, 44))
    for ex in (50, 82):
        eye = c.mask_ellipse((ex - 6, 92, ex + 6, 106))
        c.fill(eye, (40, 48, 44))
        c.fill(c.mask_ellipse((ex - 3, 94, ex + 1.5, 98.5)), (255, 255, 255))
        c.fill(c.mask_ellipse((ex + 1, 100, ex + 3.5, 102.5)), (255, 255, 255), 0.8)
    for bx in (40, 92):
        c.glow(c.mask_ellipse((bx - 6, 108, bx + 6, 115)), 1.2, (246, 140, 140), 0.7)
    c.fill(c.mask_arc((58, 106, 74, 120), 20, 160, 1.8), (120, 60, 50))
    # The waving hand.
    c.fill(c.mask_ellipse((106, 68, 120, 82)), c.vgradient(LEAF_LIGHT, LEAF, 68, 82))
    for i, (x0, y0, x1, y1) in enumerate(((120, 64, 126, 58), (123, 72, 130, 70))):
        c.fill(c.mask_line([(x0, y0), (x1, y1)], 1.2), ACCENT, 0.8)


def rest_now_strip():
    """Three 80 x 29 frames drawn in three pieces: the 30 pixels on the left and the 20 on
    the right keep their size, columns 30 to 59 are stretched, so every row is uniform
    there. The caption 立即休息 is drawn by the button and may start 16 pixels in, so the
    picture holds no mark of its own."""
    looks = (((255, 255, 255), (212, 236, 214), (92, 168, 98)),
             ((255, 255, 255), (226, 248, 228), LEAF),
             ((196, 224, 198), (230, 244, 231), LEAF_DARK))
    frames = []
    for state, (top, bottom, edge) in enumerate(looks):
        c = Canvas(80, 29)
        box = (0.5, 0.5, 79.5, 28.5)
        m = c.mask_rect(box, 6)
        c.fill(m, c.vgradient(top, bottom, 0, 29))
        if state < 2:
            c.fill(c.intersect(m, c.mask_rect((0, 0, 80, 13))), (255, 255, 255), 0.5)
        else:
            c.fill(c.intersect(m, c.mask_rect((0, 0, 80, 4))), (0, 0, 0), 0.06)
        c.outline(box, 6, edge)
        if state == 1:
            c.outline((1.5, 1.5, 78.5, 27.5), 5, (255, 255, 255), 1.0)
        frames.append(c.finish())
    return strip(frames)


def text_button(label, colour, icon):
    """54 x 20 button, three states, with its word in the picture."""
    frames = []
    for state in range(3):
        c = Canvas(54, 20)
        box = (0.5, 0.5, 53.5, 19.5)
        top, bottom = lighten(colour, 0.3), colour
        if state == 1:
            top, bottom = lighten(colour, 0.45), lighten(colour, 0.15)
        elif state == 2:
            top, bottom = darken(colour, 0.15), darken(colour, 0.02)
        m = c.mask_rect(box, 4)
        c.shadow(m, offset=(0, 0.8), blur=0.8, opacity=0.25 if state < 2 else 0.1)
        c.fill(m, c.vgradient(top, bottom, 0, 20))
        if state < 2:
            c.fill(c.intersect(m, c.mask_rect((0, 0, 54, 9))), (255, 255, 255), 0.25)
        c.outline(box, 4, darken(colour, 0.25))
        dy = 0.8 if state == 2 else 0
        if icon == "play":
            c.fill(c.mask_polygon([(11, 6 + dy), (17, 10 + dy), (11, 14 + dy)]), (255, 255, 255))
        else:
            c.fill(c.mask_rect((10.5, 6.5 + dy, 16.5, 12.5 + dy), 1), (255, 255, 255))
        c.finish()
        c.text((34, 10 + (1 if state == 2 else 0)), label, 12, (255, 255, 255), anchor="mm",
               bold=True, shadow=(0, 1, darken(colour, 0.4)[:3] + (120,)))
        frames.append(c.finish())
    return strip(frames)


def exercise_bar(active):
    """150 x 15 status bar of the eye exercise: green while the pictures play, grey while the
    countdown view shows. Four dots stand for the four steps."""
    c = Canvas(150, 15)
    box = (0.5, 0.5, 149.5, 14.5)
    m = c.mask_rect(box, 7)
    if active:
        c.fill(m, c.vgradient(lighten(LEAF_LIGHT, 0.15), LEAF, 0, 15))
        c.outline(box, 7, LEAF_DARK, 0.8)
        ink, dot = (255, 255, 255), (255, 255, 255)
    else:
        c.fill(m, c.vgradient((238, 240, 242), (210, 214, 218), 0, 15))
        c.outline(box, 7, (176, 182, 188), 0.8)
        ink, dot = (128, 134, 140), (168, 174, 180)
    c.fill(c.intersect(m, c.mask_rect((0, 0, 150, 6))), (255, 255, 255), 0.3)
    eye = c.mask_polygon([(6, 7.5), (9.5, 4.5), (13, 4.5), (16.5, 7.5), (13, 10.5), (9.5, 10.5)])
    c.fill(eye, ink)
    c.fill(c.mask_ellipse((9.4, 5.6, 13.2, 9.4)), LEAF if active else (168, 174, 180))
    for i in range(4):
        x = 110 + i * 9
        if active:
            c.fill(c.mask_ellipse((x, 5, x + 5, 10)), dot, 1.0 - i * 0.18)
        else:
            c.fill(c.mask_ring((x, 5, x + 5, 10), 1.0), dot)
    c.finish()
    c.text((21, 7.5), "眼保健操", 11, ink, anchor="lm")
    return c.finish()


def header_bar():
    """188 x 19 green header ribbon at the top of the rest panel."""
    c = Canvas(188, 19)
    box = (0.5, 0.5, 187.5, 18.5)
    m = c.mask_rect(box, 9)
    c.fill(m, c.vgradient(lighten(LEAF_LIGHT, 0.1), LEAF, 0, 19))
    c.fill(c.intersect(m, c.mask_rect((0, 0, 188, 8))), (255, 255, 255), 0.22)
    c.outline(box, 9, LEAF_DARK, 0.8)
    for x in (22, 166):
        c.fill(c.mask_polygon(leaf(x - 5, 12, x + 5, 6, 3)), (255, 255, 255), 0.85)
    c.finish()
    c.text((94, 9.5), "放松双眼，休息一下", 12, (255, 255, 255), anchor="mm", bold=True,
           shadow=(0, 1, (20, 80, 20, 120)))
    return c.finish()


def round_eye_button():
    """Three 48 x 48 frames of a round emblem button."""
    frames = []
    for state in range(3):
        c = Canvas(48, 48)
        if state == 1:
            c.glow(c.mask_ellipse((4, 4, 44, 44)), 2.5, LEAF_LIGHT, 0.9)
        dy = 0.8 if state == 2 else 0
        eye_emblem(c, 24, 24 + dy, 19 if state != 2 else 18.4)
        if state == 2:
            c.fill(c.mask_ellipse((5.6, 6.4, 42.4, 43.2)), (0, 0, 0), 0.15)
        frames.append(c.finish())
    return strip(frames)


EXERCISES = (
    ("第一节", "揉天应穴"),
    ("第二节", "挤按睛明穴"),
    ("第三节", "揉四白穴"),
    ("第四节", "按太阳穴轮刮眼眶"),
)

LEFT_EYE, RIGHT_EYE = (88, 94), (132, 94)


def exercise(step):
    """220 x 220 eye-exercise step: a face with the fingers on the points of this step,
    orange arrows for the movement, and the step's caption inside the picture."""
    c = Canvas(220, 220)
    card = (3, 2, 217, 216)
    cm = c.mask_rect(card, 14)
    c.shadow(cm, offset=(0, 2), blur=2.5, opacity=0.35)
    c.fill(cm, c.vgradient((255, 255, 255), (234, 245, 236), 2, 216))
    c.outline(card, 14, (170, 210, 176))
    face(c, cm)
    [step1, step2, step3, step4][step](c, cm)
    band = (14, 176, 206, 206)
    c.fill(c.mask_rect(band, 9), c.vgradient(lighten(LEAF_LIGHT, 0.05), LEAF, 176, 206))
    c.fill(c.intersect(c.mask_rect(band, 9), c.mask_rect((0, 176, 220, 189))), (255, 255, 255),
           0.2)
    badge = c.mask_ellipse((12, 12, 40, 40))
    c.shadow(badge, offset=(0, 1), blur=1.5, opacity=0.3)
    c.fill(badge, c.vgradient(lighten(ACCENT, 0.2), ACCENT, 12, 40))
    c.finish()
    c.text((26, 26.5), str(step + 1), 17, (255, 255, 255), anchor="mm", path=LATIN_BOLD)
    part, name = EXERCISES[step]
    text = part + "  " + name
    c.text((110, 191.5), text, fits(c, text, 16, 182), (255, 255, 255), anchor="mm", bold=True,
           shadow=(0, 1, (20, 80, 20, 130)))
    return c.finish()


def face(c, clip):
    cx, cy = 110, 96
    for ex in (cx - 57, cx + 45):
        c.fill(c.mask_ellipse((ex, cy - 8, ex + 14, cy + 18)), SKIN)
        c.fill(c.mask_ring((ex, cy - 8, ex + 14, cy + 18), 1.0), SKIN_EDGE, 0.6)
    c.fill(c.mask_rect((cx - 16, cy + 46, cx + 16, cy + 80)), SKIN)
    c.fill(c.intersect(c.mask_ellipse((cx - 64, cy + 62, cx + 64, cy + 150)), clip),
           c.vgradient((110, 170, 220), (70, 130, 196), cy + 62, cy + 110))
    head = c.mask_ellipse((cx - 48, cy - 56, cx + 48, cy + 60))
    c.shadow(head, offset=(0, 2), blur=2.5, opacity=0.2)
    c.fill(head, c.radial((cx - 10, cy - 10), 70, lighten(SKIN, 0.3), SKIN))
    crown = c.subtract(c.mask_ellipse((cx - 52, cy - 64, cx + 52, cy + 34)),
                       c.mask_ellipse((cx - 44, cy - 36, cx + 44, cy + 66)))
    crown = c.intersect(crown, c.mask_rect((0, 0, 220, cy + 8)))
    fringe = c.mask_polygon([(cx - 46, cy - 30), (cx - 30, cy - 52), (cx + 10, cy - 58),
                             (cx + 44, cy - 40), (cx + 48, cy - 22), (cx + 20, cy - 38),
                             (cx - 12, cy - 30), (cx - 34, cy - 20)])
    hair = c.union(crown, fringe)
    c.fill(hair, c.vgradient(lighten(HAIR, 0.18), HAIR, cy - 64, cy))
    c.fill(c.mask_arc((cx - 34, cy - 60, cx + 6, cy - 40), 200, 280, 2.4), (255, 255, 255), 0.25)
    for ex, ey in (LEFT_EYE, RIGHT_EYE):
        c.fill(c.mask_arc((ex - 10, ey - 8, ex + 10, ey + 6), 20, 160, 2.2), (80, 56, 48))
        c.fill(c.mask_line([(ex - 9, ey - 15), (ex + 9, ey - 16)], 2.6), HAIR, 0.85)
        c.glow(c.mask_ellipse((ex - 9, ey + 10, ex + 5, ey + 17)), 1.5, (246, 150, 140), 0.5)
    c.fill(c.mask_arc((cx - 5, cy + 2, cx + 5, cy + 16), 30, 150, 1.6), SKIN_EDGE)
    c.fill(c.mask_arc((cx - 12, cy + 20, cx + 12, cy + 38), 30, 150, 2.2), (190, 90, 80))


def finger(c, clip, base, tip, width=12, nail_up=True):
    """A finger from `base` (off to the side, where the hand is) to its tip on a point."""
    c.fill(c.intersect(c.mask_line([base, tip], width + 2), clip), SKIN_EDGE)
    c.fill(c.intersect(c.mask_line([base, tip], width), clip),
           c.vgradient(lighten(SKIN, 0.15), SKIN, min(base[1], tip[1]), max(base[1], tip[1])))
    dx, dy = base[0] - tip[0], base[1] - tip[1]
    n = math.hypot(dx, dy)
    nx, ny = dx / n, dy / n
    nc = (tip[0] + nx * width * 0.45, tip[1] + ny * width * 0.45)
    r = width * 0.28
    c.fill(c.mask_ellipse((nc[0] - r, nc[1] - r, nc[0] + r, nc[1] + r)), (255, 236, 226))


def press_mark(c, x, y):
    c.glow(c.mask_ellipse((x - 6, y - 6, x + 6, y + 6)), 2, ACCENT, 0.8)


def circle_arrow(c, x, y, r, clockwise=True):
    c.fill(c.mask_arc((x - r, y - r, x + r, y + r), 200, 500, 2.2), ACCENT)
    a = math.radians(500 - 360 if clockwise else 200)
    ex, ey = x + r * math.cos(a), y + r * math.sin(a)
    tx, ty = -math.sin(a), math.cos(a)
    s = 4.5
    c.fill(c.mask_polygon([(ex + tx * s, ey + ty * s), (ex - ty * s * 0.9 - tx * 2, ey + tx * s * 0.9 - ty * 2),
                           (ex + ty * s * 0.9 - tx * 2, ey - tx * s * 0.9 - ty * 2)]), ACCENT)


def updown_arrow(c, x, y):
    for sgn in (-1, 1):
        tip = y + sgn * 15
        c.fill(c.mask_line([(x, y + sgn * 5), (x, tip)], 2.0), ACCENT)
        c.fill(c.mask_polygon([(x - 4, tip - sgn * 1), (x + 4, tip - sgn * 1), (x, tip + sgn * 4)]),
               ACCENT)


def step1(c, clip):
    """Thumbs press up under the inner ends of the eyebrows."""
    for (px, py), base in (((98, 82), (52, 160)), ((122, 82), (168, 160))):
        press_mark(c, px, py)
        finger(c, clip, base, (px, py + 3), 13)
        circle_arrow(c, px + (-22 if px < 110 else 22), py - 4, 7)


def step2(c, clip):
    """Thumb and forefinger pinch the inner corners of the eyes, pressing up and down."""
    c.fill(c.intersect(c.mask_ellipse((78, 150, 142, 200)), clip), SKIN)
    for px in (101, 119):
        press_mark(c, px, 98)
        finger(c, clip, (px + (-6 if px < 110 else 6), 170), (px, 100), 11)
    updown_arrow(c, 72, 100)
    updown_arrow(c, 148, 100)


def step3(c, clip):
    """Forefingers knead the points below the eyes, on the cheekbones."""
    for (px, py), base in (((88, 114), (66, 176)), ((132, 114), (154, 176))):
        press_mark(c, px, py)
        finger(c, clip, base, (px, py + 2), 12)
        circle_arrow(c, px + (-22 if px < 110 else 22), py + 4, 8)


def step4(c, clip):
    """Thumbs on the temples; the bent forefingers stroke round the eye sockets."""
    for (px, py), base in (((60, 88), (24, 164)), ((160, 88), (196, 164))):
        press_mark(c, px, py)
        finger(c, clip, base, (px, py + 2), 13)
    for ex, ey in (LEFT_EYE, RIGHT_EYE):
        box = (ex - 17, ey - 19, ex + 17, ey + 17)
        for a in range(200, 340, 22):
            c.fill(c.mask_arc(box, a, a + 13, 2.0), ACCENT)
        for a in range(30, 150, 22):
            c.fill(c.mask_arc(box, a, a + 13, 2.0), ACCENT, 0.65)
        outer = ex + 16 if ex > 110 else ex - 16
        c.fill(c.mask_polygon([(outer - 4, ey - 9), (outer + 4, ey - 9), (outer, ey - 3)]), ACCENT)


def logo():
    return logo_image("Orvane", "Vigil", SLATE, LEAF_DARK)


# id: (frames, width, height, painter)
IMAGES = {
    130: (1, 322, 202, rest_panel),
    131: (3, 162, 20, lambda: text_button("开启", LEAF, "play")),
    132: (3, 144, 48, round_eye_button),
    133: (3, 138, 19, lambda: window_glyph_strip("min", 46, 19, on_dark=True)),
    135: (3, 240, 29, rest_now_strip),
    136: (3, 138, 19, lambda: window_glyph_strip("close", 46, 19, on_dark=True)),
    134: (1, 322, 202, prompt_background),
    138: (1, 12, 12, tick_image),
    139: (1, 12, 12, cross_image),
    137: (1, 140, 70, settings_background),
    140: (1, 220, 220, lambda: exercise(0)),
    141: (1, 220, 220, lambda: exercise(1)),
    142: (1, 220, 220, lambda: exercise(2)),
    143: (1, 220, 220, lambda: exercise(3)),
    145: (1, 150, 15, lambda: exercise_bar(True)),
    147: (1, 150, 15, lambda: exercise_bar(False)),
    148: (1, 101, 19, logo),
    146: (3, 162, 20, lambda: text_button("关闭", ACCENT, "stop")),
    149: (1, 188, 19, header_bar),
}

ICON = dict(closed=False, badge=True)
