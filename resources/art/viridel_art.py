"""The eye-care program's pictures. Each function returns the finished strip of one resource;
the table at the end gives every resource id its frames, pixel size and painter."""
from paint import Canvas, strip, mix, lighten, darken, LATIN_BOLD
from common import (leaf, EYE_GREEN, LEAF, LEAF_DARK, LEAF_LIGHT, ACCENT, SLATE, SKY_BAND_TOP,
                    SKY_BAND_BOTTOM, GREY, eye_emblem, emblem_image, tick_image, cross_image,
                    settings_background, window_glyph_strip, logo_image)

WALL_TOP = (251, 252, 249)
WALL_BOTTOM = (236, 242, 233)
DESK_TOP = 318     # where the desk meets the wall
DESK_FRONT = 366   # where the desk's front edge begins


def background():
    """582 x 382 room. Texts and switches sit on the plain wall between y 40 and 110, the
    monitor (45, 153), the window (351, 126), the clock (469, 289) and the books (331, 304)
    are separate pictures laid over it, so the room only frames them."""
    c = Canvas(582, 382)
    c.fill(c.mask_rect((0, 0, 582, 382)), c.vgradient(WALL_TOP, WALL_BOTTOM, 28, DESK_TOP))
    # Daylight from the window spreads over the wall around it.
    c.fill(c.mask_rect((0, 28, 582, DESK_TOP)),
           c.radial((415, 200), 190, (255, 255, 240, 150), (255, 255, 240, 0)))
    # A faint divider between the colour-mode half and the reminder half.
    div = c.mask_rect((297.5, 44, 298.5, 76))
    c.fill(div, c.vgradient((190, 210, 192, 0), (190, 210, 192, 255), 44, 76))
    c.fill(c.mask_rect((297.5, 76, 298.5, 108)),
           c.vgradient((190, 210, 192, 255), (190, 210, 192, 0), 76, 108))
    bookshelf(c)
    # Desk: a white top seen from above, then its front edge.
    c.fill(c.mask_rect((0, DESK_TOP - 8, 582, DESK_TOP)),
           c.vgradient((0, 0, 0, 0), (60, 80, 60, 40), DESK_TOP - 8, DESK_TOP))
    c.fill(c.mask_rect((0, DESK_TOP, 582, DESK_FRONT)),
           c.vgradient((246, 247, 244), (255, 255, 255), DESK_TOP, DESK_FRONT))
    c.fill(c.mask_rect((0, DESK_TOP, 582, DESK_TOP + 1)), (214, 220, 212))
    c.fill(c.mask_rect((0, DESK_FRONT, 582, 382)),
           c.vgradient((232, 234, 230), (206, 210, 205), DESK_FRONT, 382))
    c.fill(c.mask_rect((0, DESK_FRONT, 582, DESK_FRONT + 1)), (255, 255, 255))
    plant(c, 24, DESK_TOP + 14)
    lamp(c)
    # Title band with its highlight and a soft shadow on the wall below it.
    c.fill(c.mask_rect((0, 28, 582, 33)), c.vgradient((70, 110, 150, 40), (70, 110, 150, 0), 28, 33))
    c.fill(c.mask_rect((0, 0, 582, 28)), c.vgradient(SKY_BAND_TOP, SKY_BAND_BOTTOM, 0, 28))
    c.fill(c.mask_rect((0, 0, 582, 1)), (255, 255, 255), 0.8)
    c.fill(c.mask_rect((0, 27, 582, 28)), (178, 206, 232))
    return c.finish()


def bookshelf(c):
    """Two wall shelves right of the window, with books, a plant and a small globe."""
    x0, x1 = 500, 572
    boards = (182, 256)
    for y in boards:
        board = c.mask_rect((x0, y, x1, y + 5), 1)
        c.shadow(board, offset=(0, 3), blur=3, opacity=0.22)
    books_top = [
        (502, 10, 48, (76, 134, 204)), (513, 8, 42, (236, 168, 64)), (522, 11, 52, LEAF),
        (534, 7, 40, (206, 88, 72)),
    ]
    for x, w, h, col in books_top:
        book(c, x, boards[0] - h, w, h, col)
    # A leaning book and a small potted plant finish the upper shelf.
    lean = c.mask_polygon([(545, boards[0]), (556, boards[0]), (566, boards[0] - 40),
                           (556, boards[0] - 43)])
    c.fill(lean, c.hgradient((150, 110, 190), (118, 84, 160), 545, 566))
    books_low = [(503, 9, 36, (90, 170, 150)), (513, 12, 44, (96, 120, 190)),
                 (526, 8, 38, (230, 196, 80))]
    for x, w, h, col in books_low:
        book(c, x, boards[1] - h, w, h, col)
    globe(c, 552, boards[1] - 18)
    for y in boards:
        board = c.mask_rect((x0, y, x1, y + 5), 1)
        c.fill(board, c.vgradient((214, 184, 146), (176, 138, 98), y, y + 5))
        c.fill(c.mask_rect((x0, y, x1, y + 1)), (236, 214, 184))
    small_plant(c, 561, boards[0] - 44)


def book(c, x, y, w, h, col):
    m = c.mask_rect((x, y, x + w, y + h), 1)
    c.fill(m, c.hgradient(lighten(col, 0.2), darken(col, 0.12), x, x + w))
    c.fill(c.mask_rect((x + 1, y + 5, x + w - 1, y + 7)), (255, 255, 255), 0.6)
    c.fill(c.mask_rect((x + 1, y + h - 8, x + w - 1, y + h - 6)), (255, 255, 255), 0.45)


def globe(c, cx, cy):
    c.fill(c.mask_rect((cx - 5, cy + 13, cx + 5, cy + 18), 1.5), (150, 120, 90))
    c.fill(c.mask_line([(cx, cy + 8), (cx, cy + 14)], 1.4), (150, 120, 90))
    g = c.mask_ellipse((cx - 10, cy - 10, cx + 10, cy + 10))
    c.fill(g, c.radial((cx - 3, cy - 4), 14, (140, 200, 245), (60, 130, 200)))
    land = c.union(c.mask_ellipse((cx - 7, cy - 6, cx + 1, cy + 2)),
                   c.mask_ellipse((cx + 1, cy - 1, cx + 8, cy + 7)))
    c.fill(c.intersect(land, g), (120, 190, 100))
    c.fill(c.mask_arc((cx - 12, cy - 12, cx + 12, cy + 12), 200, 340, 1.4), (170, 140, 100))


def small_plant(c, cx, bottom):
    for dx, top, col in ((-5, bottom - 10, LEAF), (0, bottom - 14, LEAF_LIGHT),
                         (5, bottom - 9, LEAF)):
        c.fill(c.mask_ellipse((cx + dx - 3, top, cx + dx + 3, bottom + 2)), col)
    c.fill(c.mask_polygon([(cx - 6, bottom), (cx + 6, bottom), (cx + 5, bottom + 10),
                           (cx - 5, bottom + 10)]),
           c.vgradient((236, 236, 232), (204, 206, 202), bottom, bottom + 10))


def plant(c, cx, base):
    """A potted plant standing on the desk's left end."""
    leaves = [((-14, -58), (-2, -20)), ((12, -62), (1, -20)), ((-2, -74), (0, -22)),
              ((-20, -36), (-3, -16)), ((19, -40), (3, -16))]
    for (tx, ty), (bx, by) in leaves:
        pts = leaf(cx + bx, base + by, cx + tx, base + ty, 6, back=0.35)
        m = c.mask_polygon(pts)
        c.fill(m, c.vgradient(LEAF_LIGHT, LEAF_DARK, base + ty, base + by))
    pot = c.mask_polygon([(cx - 13, base - 22), (cx + 13, base - 22), (cx + 10, base),
                          (cx - 10, base)])
    c.shadow(pot, offset=(0, 2), blur=2, opacity=0.2)
    c.fill(pot, c.hgradient((250, 250, 248), (212, 216, 210), cx - 13, cx + 13))
    c.fill(c.mask_rect((cx - 14, base - 24, cx + 14, base - 20), 1.5), (236, 238, 234))



def lamp(c):
    """A desk lamp between the monitor and the books, its light falling on the desk."""
    c.fill(c.mask_polygon([(318, 238), (346, 330), (286, 330)]),
           c.vgradient((255, 246, 200, 70), (255, 246, 200, 0), 238, 330))
    base = c.mask_ellipse((290, 322, 316, 331))
    c.shadow(base, offset=(0, 1.5), blur=2, opacity=0.3)
    c.fill(base, c.vgradient((120, 128, 136), (70, 76, 84), 322, 331))
    arm = c.mask_line([(303, 325), (296, 276), (314, 238)], 2.6)
    c.fill(arm, (92, 100, 110))
    c.fill(c.mask_ellipse((293.5, 273.5, 298.5, 278.5)), (70, 76, 84))
    shade = c.mask_polygon([(304, 230), (318, 222), (334, 242), (320, 250)])
    c.fill(shade, c.hgradient(LEAF_LIGHT, LEAF_DARK, 304, 334))
    c.fill(c.mask_ellipse((318, 239, 336, 252)), (255, 244, 190))


def switch_plate(on):
    """79 x 23 switch, three states. Off reads 已关闭 with the knob on the left; on reads
    已开启 with the knob on the right in green."""
    frames = []
    for state in range(3):
        c = Canvas(79, 23)
        track = (0.5, 0.5, 78.5, 22.5)
        m = c.mask_rect(track, 11)
        if on:
            top, bottom, edge = lighten(LEAF_LIGHT, 0.1), LEAF, LEAF_DARK
        else:
            top, bottom, edge = (244, 245, 246), (206, 210, 214), (160, 167, 174)
        if state == 1:
            top, bottom = lighten(top, 0.25), lighten(bottom, 0.18)
        elif state == 2:
            top, bottom = darken(bottom, 0.08), darken(top, 0.1)
        c.fill(m, c.vgradient(top, bottom, 0, 23))
        c.outline(track, 11, edge)
        if state == 1:
            c.outline((1.5, 1.5, 77.5, 21.5), 10, (255, 255, 255), 1.0)
        kx = 58 if on else 2
        ky = 2 + (0.8 if state == 2 else 0)
        knob = c.mask_ellipse((kx, ky, kx + 19, ky + 19))
        c.shadow(knob, offset=(0, 1), blur=1.2, opacity=0.35)
        c.fill(knob, c.vgradient((255, 255, 255), (226, 230, 232), ky, ky + 19))
        c.fill(c.mask_ring((kx, ky, kx + 19, ky + 19), 0.8), (0, 0, 0), 0.12)
        if on:
            c.fill(c.mask_line([(kx + 6, ky + 10), (kx + 8.5, ky + 12.5), (kx + 13, ky + 7)], 1.6),
                   LEAF)
        else:
            c.fill(c.mask_ring((kx + 6, ky + 6, kx + 13, ky + 13), 1.4), (170, 176, 182))
        c.finish()
        dy = 1 if state == 2 else 0
        if on:
            c.text((29, 11.5 + dy), "已开启", 12, (255, 255, 255), anchor="mm", bold=True,
                   shadow=(0, 1, (20, 90, 20, 110)))
        else:
            c.text((50, 11.5 + dy), "已关闭", 12, (104, 110, 118), anchor="mm", bold=True)
        frames.append(c.finish())
    return strip(frames)


def caption(text, w, active):
    """A section caption with a small accent bar: green when its feature is on, grey when off."""
    c = Canvas(w, 18)
    col = LEAF if active else (158, 162, 166)
    c.fill(c.mask_rect((0.5, 2.5, 3.5, 15.5), 1.5), c.vgradient(lighten(col, 0.2), col, 2, 16))
    c.finish()
    c.text((7, 9.5), text, 16, (255, 255, 255, 200), anchor="lm", bold=True)
    c.text((7, 8.5), text, 16, col, anchor="lm", bold=True)
    return c.finish()


def sky_view(c, box):
    """Blue sky with a sun and clouds over green hills, seen through the window opening."""
    x0, y0, x1, y1 = box
    area = c.mask_rect(box)
    c.fill(area, c.vgradient((92, 168, 236), (196, 228, 250), y0, y0 + (y1 - y0) * 0.7))
    c.fill(c.intersect(c.mask_ellipse((x1 - 34, y0 + 8, x1 - 12, y0 + 30)), area),
           (255, 236, 150))
    c.glow(c.intersect(c.mask_ellipse((x1 - 34, y0 + 8, x1 - 12, y0 + 30)), area), 4,
           (255, 240, 170), 0.8)
    for cx, cy, s in ((x0 + 24, y0 + 30, 1.0), (x0 + 58, y0 + 48, 0.75)):
        cloud = c.union(c.union(c.mask_ellipse((cx - 14 * s, cy - 4 * s, cx + 2 * s, cy + 6 * s)),
                                c.mask_ellipse((cx - 6 * s, cy - 10 * s, cx + 10 * s, cy + 5 * s))),
                        c.mask_ellipse((cx + 2 * s, cy - 4 * s, cx + 16 * s, cy + 6 * s)))
        c.fill(c.intersect(cloud, area), (255, 255, 255), 0.95)
    far = c.mask_ellipse((x0 - 40, y1 - 46, x1 + 10, y1 + 40))
    c.fill(c.intersect(far, area), c.vgradient((150, 212, 120), (96, 176, 80), y1 - 46, y1))
    near = c.mask_ellipse((x0 + 20, y1 - 30, x1 + 60, y1 + 50))
    c.fill(c.intersect(near, area), c.vgradient((112, 196, 88), (64, 150, 58), y1 - 30, y1))
    tree = c.mask_ellipse((x0 + 14, y1 - 56, x0 + 32, y1 - 34))
    c.fill(c.intersect(c.mask_rect((x0 + 22, y1 - 40, x0 + 24.5, y1 - 26)), area), (130, 96, 60))
    c.fill(c.intersect(tree, area), c.vgradient((98, 184, 84), (48, 132, 50), y1 - 56, y1 - 34))


def window_picture(open_):
    """129 x 144 window in the wall: open on sky and grass, or closed behind glass."""
    c = Canvas(129, 144)
    frame = (16, 6, 113, 126)
    opening = (24, 14, 105, 118)
    c.shadow(c.mask_rect(frame, 2), offset=(0, 2), blur=3, opacity=0.25)
    c.fill(c.mask_rect(frame, 2), c.vgradient((255, 255, 255), (232, 234, 230), 6, 126))
    c.outline(frame, 2, (200, 204, 198))
    sky_view(c, opening)
    c.fill(c.mask_rect((24, 14, 105, 17)), (0, 0, 0), 0.12)  # shade under the lintel
    c.outline((23, 13, 106, 119), 0, (196, 200, 194))
    sill = c.mask_rect((6, 120, 123, 133), 2)
    c.shadow(sill, offset=(0, 2.5), blur=2.5, opacity=0.3)
    c.fill(sill, c.vgradient((255, 255, 255), (222, 224, 220), 120, 133))
    c.fill(c.mask_rect((6, 120, 123, 121)), (255, 255, 255))
    if open_:
        # Both casements stand open into the room, seen edge-on at the sides.
        for hinge, free in ((24, 4), (105, 125)):
            pts = [(hinge, 13), (free, 4), (free, 130), (hinge, 119)]
            pane = c.mask_polygon(pts)
            c.shadow(pane, offset=(0, 2), blur=2, opacity=0.2)
            c.fill(pane, c.hgradient((246, 248, 246), (224, 228, 224), min(hinge, free),
                                     max(hinge, free)))
            inset = 2.5 if free < hinge else -2.5
            glass = c.mask_polygon([(hinge - inset, 17), (free + inset, 10), (free + inset, 124),
                                    (hinge - inset, 115)])
            c.fill(glass, c.vgradient((176, 214, 240), (214, 234, 248), 10, 124))
            c.fill(glass, (255, 255, 255), 0.25)
    else:
        glass = c.mask_rect(opening)
        c.fill(glass, (220, 236, 248), 0.35)
        for gx in (28, 70):
            streak = c.mask_polygon([(gx, 118), (gx + 12, 118), (gx + 34, 14), (gx + 22, 14)])
            c.fill(c.intersect(streak, glass), (255, 255, 255), 0.28)
        c.fill(c.mask_rect((62.5, 14, 66.5, 118)), c.hgradient((255, 255, 255), (222, 226, 222),
                                                              62.5, 66.5))
        c.fill(c.mask_rect((24, 62, 105, 66)), c.vgradient((255, 255, 255), (222, 226, 222), 62, 66))
        for hx in (58, 71):
            c.fill(c.mask_rect((hx - 1, 84, hx + 1, 94), 1), (150, 156, 160))
    return c.finish()


def monitor(green):
    """237 x 205 desktop monitor whose screen shows one window, green or white."""
    c = Canvas(237, 205)
    base = c.mask_rect((68, 184, 169, 197), 6)
    c.glow(c.mask_ellipse((54, 190, 183, 204)), 3, (0, 0, 0), 0.25)
    neck = c.mask_polygon([(104, 156), (133, 156), (139, 188), (98, 188)])
    c.fill(neck, c.hgradient((196, 200, 204), (150, 156, 162), 98, 139))
    c.fill(base, c.vgradient((220, 223, 226), (160, 165, 170), 184, 197))
    c.fill(c.mask_rect((68, 184, 169, 185.5), 6), (255, 255, 255), 0.6)
    bezel = c.mask_rect((3, 2, 234, 160), 8)
    c.shadow(bezel, offset=(0, 3), blur=4, opacity=0.3)
    c.fill(bezel, c.vgradient((76, 82, 90), (38, 42, 48), 2, 160))
    c.fill(c.mask_rect((3, 2, 234, 3.5), 8), (255, 255, 255), 0.25)
    screen = (11, 10, 226, 148)
    sm = c.mask_rect(screen)
    c.fill(sm, c.vgradient((110, 176, 232), (52, 108, 184), 10, 148))
    hills = c.mask_ellipse((-30, 104, 150, 220))
    c.fill(c.intersect(hills, sm), (84, 150, 214), 0.6)
    hills = c.mask_ellipse((100, 112, 280, 230))
    c.fill(c.intersect(hills, sm), (64, 128, 200), 0.6)
    win = (34, 24, 203, 136)
    wm = c.mask_rect(win, 2)
    c.shadow(wm, offset=(0, 2), blur=3, opacity=0.35)
    body = EYE_GREEN if green else (255, 255, 255)
    c.fill(wm, body)
    c.fill(c.mask_rect((34, 24, 203, 38), 2), c.vgradient((96, 150, 214), (66, 118, 192), 24, 38))
    c.fill(c.mask_rect((34, 34, 203, 38)), (66, 118, 192))
    for i, col in enumerate(((236, 96, 86), (240, 190, 70), (110, 196, 100))):
        x = 188 - i * 8
        c.fill(c.mask_ellipse((x, 28, x + 5, 33)), col)
    c.fill(c.mask_rect((40, 28, 80, 33), 1.5), (255, 255, 255), 0.75)
    ink = (60, 80, 66) if green else (90, 96, 104)
    c.fill(c.mask_rect((44, 46, 132, 52), 2), ink, 0.75)
    for i, w in enumerate((146, 140, 150, 120, 138, 96)):
        y = 60 + i * 11
        c.fill(c.mask_rect((44, y, 44 + w, y + 4), 2), ink, 0.3)
    if green:
        c.fill(c.mask_ellipse((162, 100, 194, 132)), (255, 255, 255), 0.45)
        eye_emblem(c, 178, 116, 12)
    # Glass reflection across the screen.
    c.fill(c.intersect(c.mask_polygon([(11, 10), (120, 10), (60, 148), (11, 148)]), sm),
           (255, 255, 255), 0.07)
    c.fill(c.mask_ellipse((115, 151, 122, 157)), (120, 210, 120) if green else (150, 156, 160))
    return c.finish()


def alarm_clock():
    """55 x 47 white alarm clock standing on the desk."""
    c = Canvas(55, 47)
    c.glow(c.mask_ellipse((8, 40, 47, 47)), 1.5, (0, 0, 0), 0.3)
    for lx in (13, 38):
        c.fill(c.mask_line([(lx, 38), (lx + (-3 if lx < 27 else 3), 44)], 2.6), (190, 194, 198))
    for bx in (11, 44):
        bell = c.mask_ellipse((bx - 8, 2, bx + 8, 16))
        c.fill(c.intersect(bell, c.mask_rect((0, 0, 55, 11))), c.vgradient((255, 255, 255),
                                                                          (208, 212, 216), 2, 11))
        c.outline((bx - 8, 2, bx + 8, 16), 8, (170, 176, 182), 0.8)
    c.fill(c.mask_rect((26, 0, 29, 8), 1), (190, 194, 198))
    body = c.mask_ellipse((8.5, 6.5, 46.5, 42.5))
    c.shadow(body, offset=(0, 1.5), blur=2, opacity=0.3)
    c.fill(body, c.vgradient((255, 255, 255), (214, 218, 222), 6, 43))
    c.fill(c.mask_ring((8.5, 6.5, 46.5, 42.5), 1.0), (160, 166, 172))
    face = c.mask_ellipse((13, 11, 42, 38))
    c.fill(face, c.radial((27.5, 22), 16, (255, 255, 255), (236, 240, 236)))
    c.fill(c.mask_ring((13, 11, 42, 38), 0.8), (196, 200, 204))
    import math
    for i in range(12):
        a = math.radians(i * 30)
        r0, r1 = (10.3, 12.3) if i % 3 else (9.0, 12.3)
        cx, cy = 27.5, 24.5
        c.fill(c.mask_line([(cx + r0 * math.sin(a), cy - r0 * math.cos(a)),
                            (cx + r1 * math.sin(a), cy - r1 * math.cos(a))], 0.9 if i % 3 else 1.3),
               (90, 96, 104))
    c.fill(c.mask_line([(27.5, 24.5), (27.5, 16)], 1.6), SLATE)
    c.fill(c.mask_line([(27.5, 24.5), (33.5, 27)], 1.6), SLATE)
    c.fill(c.mask_line([(27.5, 24.5), (22, 31)], 0.8), ACCENT)
    c.fill(c.mask_ellipse((26, 23, 29, 26)), ACCENT)
    return c.finish()


def more_books():
    """109 x 62 button: two books, the front one marked More. It lifts on hover and sinks
    when pressed."""
    frames = []
    for state in range(3):
        c = Canvas(109, 62)
        lift = -2 if state == 1 else (1 if state == 2 else 0)
        shade = 0.22 if state == 1 else (0.38 if state == 2 else 0.3)
        c.glow(c.mask_ellipse((8, 53, 102, 62)), 2 if state != 1 else 2.6, (0, 0, 0), shade)
        dy = lift
        back = c.mask_polygon([(14, 16 + dy), (44, 6 + dy), (60, 50 + dy), (28, 58 + dy)])
        bcol = (80, 138, 206)
        if state == 1:
            bcol = lighten(bcol, 0.12)
        if state == 2:
            bcol = darken(bcol, 0.12)
        c.shadow(back, offset=(1, 1), blur=1.5, opacity=0.25)
        c.fill(back, c.hgradient(lighten(bcol, 0.15), darken(bcol, 0.1), 14, 60))
        c.fill(c.mask_polygon([(18, 19 + dy), (42, 11 + dy), (43, 14 + dy), (19, 22 + dy)]),
               (255, 255, 255), 0.55)
        fcol = LEAF
        if state == 1:
            fcol = lighten(fcol, 0.15)
        if state == 2:
            fcol = darken(fcol, 0.15)
        cover = (34, 10 + dy, 92, 57 + dy)
        pages = c.mask_rect((88, 12 + dy, 96, 56 + dy), 2)
        c.fill(pages, c.hgradient((252, 248, 236), (226, 220, 204), 88, 96))
        for py in range(16, 54, 4):
            c.fill(c.mask_rect((89, py + dy, 95, py + 0.6 + dy)), (200, 192, 176))
        cm = c.mask_rect(cover, 3)
        c.shadow(cm, offset=(0, 1.5), blur=2, opacity=0.3)
        c.fill(cm, c.vgradient(lighten(fcol, 0.18), darken(fcol, 0.12), 10 + dy, 57 + dy))
        c.fill(c.mask_rect((34, 10 + dy, 41, 57 + dy), 3), darken(fcol, 0.22))
        c.fill(c.mask_rect((41, 10 + dy, 42, 57 + dy)), (255, 255, 255), 0.35)
        c.outline((46, 15 + dy, 87, 52 + dy), 2, (255, 255, 255, 120), 1.0)
        if state == 1:
            c.glow(cm, 2.5, (255, 255, 220), 0.25)
        c.finish()
        c.text((66.5, 31 + dy), "More", 14, (255, 255, 255), anchor="mm", path=LATIN_BOLD,
               shadow=(0, 1, (0, 60, 0, 120)))
        c.text((66.5, 44 + dy), "›››", 9, (255, 255, 255, 200), anchor="mm", path=LATIN_BOLD)
        frames.append(c.finish())
    return strip(frames)


def logo():
    return logo_image("Orvane", "Viridel", SLATE, LEAF_DARK)


def small_emblem():
    return emblem_image(16)


def min_strip():
    return window_glyph_strip("min", 38, 19, on_dark=False, radius=0)


def close_strip():
    return window_glyph_strip("close", 37, 19, on_dark=False, radius=0)


# id: (frames, width, height, painter)
IMAGES = {
    130: (1, 582, 382, background),
    133: (3, 114, 19, min_strip),
    132: (3, 111, 19, close_strip),
    146: (1, 12, 12, tick_image),
    147: (1, 12, 12, cross_image),
    142: (1, 101, 19, logo),
    143: (1, 16, 16, small_emblem),
    138: (1, 75, 18, lambda: caption("休息提醒", 75, True)),
    139: (1, 75, 18, lambda: caption("休息提醒", 75, False)),
    140: (1, 94, 18, lambda: caption("视力保护色", 94, True)),
    141: (1, 94, 18, lambda: caption("视力保护色", 94, False)),
    136: (1, 129, 144, lambda: window_picture(True)),
    137: (1, 129, 144, lambda: window_picture(False)),
    134: (1, 237, 205, lambda: monitor(True)),
    135: (1, 237, 205, lambda: monitor(False)),
    131: (1, 140, 70, settings_background),
    144: (3, 237, 23, lambda: switch_plate(False)),
    145: (3, 237, 23, lambda: switch_plate(True)),
    148: (1, 55, 47, alarm_clock),
    149: (3, 327, 62, more_books),
}

ICON = dict(closed=False, badge=False)
