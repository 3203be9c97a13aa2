"""Pictures and motifs that both programs share: the palette, the eye emblem, the settings
window's background with its tick and cross, window-button glyphs and the logo."""
import math
from paint import Canvas, strip, mix, lighten, darken, LATIN_BOLD

# Palette. The eye-protection green is the colour the program gives window backgrounds; the
# accent is the orange the markup texts use for numbers (0x246ce3 as a 0x00BBGGRR reference).
EYE_GREEN = (204, 232, 207)
LEAF = (49, 145, 42)          # 0x2a9131, the rest window's caption colour
LEAF_DARK = (30, 104, 36)
LEAF_LIGHT = (118, 196, 104)
ACCENT = (227, 108, 36)       # 0x246ce3
INK = (106, 96, 96)           # 0x60606a, the grey of descriptive text
SLATE = (58, 78, 98)
SKY_BAND_TOP = (232, 243, 252)
SKY_BAND_BOTTOM = (206, 227, 246)
PAPER = (252, 253, 251)
GREY = (150, 154, 158)
RED = (214, 64, 52)


def eye_emblem(c, cx, cy, r, closed=False):
    """The product's round emblem: a green disc holding a white eye with a green iris."""
    disc = c.mask_ellipse((cx - r, cy - r, cx + r, cy + r))
    c.shadow(disc, offset=(0, r * 0.08), blur=max(0.5, r * 0.08), opacity=0.25)
    c.fill(disc, c.vgradient(lighten(LEAF_LIGHT, 0.15), LEAF_DARK, cy - r, cy + r))
    c.fill(c.mask_ring((cx - r, cy - r, cx + r, cy + r), max(0.5, r * 0.06)),
           darken(LEAF_DARK, 0.2), 0.5)
    # A soft highlight on the upper half of the disc.
    hl = c.mask_ellipse((cx - r * 0.78, cy - r * 0.92, cx + r * 0.78, cy + r * 0.05))
    c.fill(hl, (255, 255, 255), 0.22)
    ew, eh = r * 0.74, r * 0.42
    if closed:
        lid = c.mask_arc((cx - ew, cy - eh * 1.6, cx + ew, cy + eh * 1.2), 20, 160,
                         max(0.8, r * 0.14))
        c.fill(lid, (255, 255, 255))
        import math
        lw = max(0.6, r * 0.08)
        for a in (50, 90, 130):
            t = math.radians(a)
            x0 = cx + ew * math.cos(t) * 0.98
            y0 = cy - eh * 0.2 + eh * 1.4 * math.sin(t) * 0.98
            c.fill(c.mask_line([(x0, y0), (x0 + ew * 0.18 * math.cos(t), y0 + eh * 0.55)], lw),
                   (255, 255, 255))
        return
    eye = c.mask_polygon(_almond(cx, cy, ew, eh))
    c.fill(eye, (255, 255, 255))
    ir = eh * 0.92
    iris = c.intersect(c.mask_ellipse((cx - ir, cy - ir, cx + ir, cy + ir)), eye)
    c.fill(iris, c.vgradient(LEAF_LIGHT, LEAF_DARK, cy - ir, cy + ir))
    pr = ir * 0.45
    c.fill(c.mask_ellipse((cx - pr, cy - pr, cx + pr, cy + pr)), (20, 60, 24))
    gr = ir * 0.28
    c.fill(c.mask_ellipse((cx + pr * 0.2, cy - pr * 1.4, cx + pr * 0.2 + gr * 2,
                           cy - pr * 1.4 + gr * 2)), (255, 255, 255), 0.9)


def _almond(cx, cy, hw, hh, steps=24):
    """Points of an eye outline: two arcs meeting at sharp corners."""
    import math
    pts = []
    for i in range(steps + 1):
        t = math.pi * i / steps
        pts.append((cx - hw * math.cos(t), cy - hh * math.sin(t) ** 0.9))
    for i in range(steps + 1):
        t = math.pi * i / steps
        pts.append((cx + hw * math.cos(t), cy + hh * math.sin(t) ** 0.9))
    return pts


def emblem_image(size, closed=False, badge=False):
    c = Canvas(size, size)
    r = size / 2 - max(0.5, size * 0.04)
    eye_emblem(c, size / 2, size / 2 - size * 0.01, r, closed)
    if badge:
        clock_badge(c, size * 0.74, size * 0.74, size * 0.25)
    return c.finish()


def clock_badge(c, cx, cy, r):
    """A small orange clock face, the daemon's mark on its icon."""
    m = c.mask_ellipse((cx - r, cy - r, cx + r, cy + r))
    c.shadow(m, offset=(0, r * 0.1), blur=r * 0.12, opacity=0.35)
    c.fill(m, c.vgradient(lighten(ACCENT, 0.25), darken(ACCENT, 0.1), cy - r, cy + r))
    fr = r * 0.72
    c.fill(c.mask_ellipse((cx - fr, cy - fr, cx + fr, cy + fr)), (255, 255, 255))
    w = max(0.6, r * 0.14)
    c.fill(c.mask_line([(cx, cy), (cx, cy - fr * 0.7)], w), darken(ACCENT, 0.2))
    c.fill(c.mask_line([(cx, cy), (cx + fr * 0.5, cy + fr * 0.1)], w), darken(ACCENT, 0.2))


def tick_image():
    """12 x 12 green tick of the settings window's confirm link."""
    c = Canvas(12, 12)
    disc = c.mask_ellipse((0.5, 0.5, 11.5, 11.5))
    c.fill(disc, c.vgradient(LEAF_LIGHT, LEAF, 0, 12))
    c.fill(c.mask_line([(3.2, 6.2), (5.2, 8.2), (8.9, 3.9)], 1.5), (255, 255, 255))
    return c.finish()


def cross_image():
    """12 x 12 red cross of the settings window's cancel link."""
    c = Canvas(12, 12)
    disc = c.mask_ellipse((0.5, 0.5, 11.5, 11.5))
    c.fill(disc, c.vgradient(lighten(RED, 0.25), darken(RED, 0.1), 0, 12))
    c.fill(c.mask_line([(4, 4), (8, 8)], 1.5), (255, 255, 255))
    c.fill(c.mask_line([(8, 4), (4, 8)], 1.5), (255, 255, 255))
    return c.finish()


def settings_background():
    """140 x 70 settings pop-up. The window cuts its own rounded shape, so the picture is
    opaque; it frames the two borderless number fields at (71, 13) and (71, 33), 25 x 13."""
    c = Canvas(140, 70, PAPER)
    c.fill(c.mask_rect((0, 0, 140, 70)), c.vgradient((255, 255, 255), (240, 247, 240), 0, 46))
    c.fill(c.mask_rect((0, 46, 140, 70)), c.vgradient((234, 244, 235), (220, 237, 222), 46, 70))
    c.fill(c.mask_rect((6, 46, 134, 47)), (196, 222, 199))
    c.fill(c.mask_rect((6, 47, 134, 48)), (255, 255, 255), 0.8)
    c.outline((0, 0, 140, 70), 4, (120, 172, 126))
    for y in (12, 32):
        # Field frame: one pixel outside the edit control, with a faint inner shadow.
        c.fill(c.mask_rect((70, y, 97, y + 15), 1.5), (150, 188, 154))
        c.fill(c.mask_rect((71, y + 1, 96, y + 14)), (255, 255, 255))
        c.fill(c.mask_rect((71, y + 1, 96, y + 2)), (0, 0, 0), 0.06)
    return c.finish()


def window_glyph_strip(kind, w, h, on_dark, radius=0, close_hover=RED):
    """Minimise or close button of a title strip: three states of w x h.
    on_dark: the strip sits on a saturated band, so the glyph is white."""
    frames = []
    for state in range(3):
        c = Canvas(w, h)
        box = (0, 0, w, h)
        if kind == "close" and state > 0:
            col = close_hover if state == 1 else darken(close_hover, 0.2)
            c.fill(c.mask_rect(box, radius), c.vgradient(lighten(col, 0.12), col, 0, h))
        elif state > 0:
            if on_dark:
                c.fill(c.mask_rect(box, radius), (255, 255, 255), 0.28 if state == 1 else 0.14)
                if state == 2:
                    c.fill(c.mask_rect(box, radius), (0, 0, 0), 0.12)
            else:
                col = (255, 255, 255) if state == 1 else (176, 204, 230)
                c.fill(c.mask_rect(box, radius), col, 0.85 if state == 1 else 0.9)
        if on_dark or (kind == "close" and state > 0):
            ink = (255, 255, 255)
        else:
            ink = SLATE if state < 2 else darken(SLATE, 0.3)
        cx, cy = w / 2, h / 2 + (0.5 if state == 2 else 0)
        if kind == "close":
            s = 3.6
            c.fill(c.mask_line([(cx - s, cy - s), (cx + s, cy + s)], 1.6), ink)
            c.fill(c.mask_line([(cx + s, cy - s), (cx - s, cy + s)], 1.6), ink)
        else:
            c.fill(c.mask_rect((cx - 4.5, cy + 2, cx + 4.5, cy + 3.6), 0.6), ink)
        frames.append(c.finish())
    return strip(frames)


def logo_image(name_left, name_right, ink_left, ink_right):
    """101 x 19: the round eye emblem followed by the product name."""
    c = Canvas(101, 19)
    eye_emblem(c, 9, 9.5, 8.3)
    c.finish()
    x = 20
    c.text((x, 10), name_left, 11, ink_left, anchor="lm", path=LATIN_BOLD)
    x += c.text_width(name_left, 11, LATIN_BOLD)
    c.text((x, 10), name_right, 11, ink_right, anchor="lm", path=LATIN_BOLD)
    return c.finish()


def fits(c, text, size, width, path=None):
    """The largest size not above `size` at which text fits `width`."""
    from paint import CJK_FONT
    path = path or CJK_FONT
    while size > 6 and c.text_width(text, size, path) > width:
        size -= 1
    return size


def leaf(x0, y0, x1, y1, width, back=0.4):
    """A leaf outline from (x0, y0) to (x1, y1): a sine-shaped front edge `width` wide and a
    flatter back edge `back` times as wide."""
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy)
    nx, ny = -dy / n, dx / n
    pts = []
    for i in range(13):
        t = i / 12
        w = math.sin(math.pi * t) * width
        pts.append((x0 + dx * t + nx * w, y0 + dy * t + ny * w))
    for i in range(12, -1, -1):
        t = i / 12
        w = math.sin(math.pi * t) * width * back
        pts.append((x0 + dx * t - nx * w, y0 + dy * t - ny * w))
    return pts
