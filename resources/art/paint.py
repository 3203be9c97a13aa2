"""Drawing helpers shared by every picture of both programs.

Shapes are drawn on a canvas four times the picture's size and filtered down at the end, which
gives smooth anti-aliased edges. Text is different: small Chinese captions stay crisp only when
FreeType renders them at their final size, so text is drawn after the downsampling, on the
final pixels (Canvas.text), unless a caller asks for it at the shape scale.
"""
from PIL import Image, ImageDraw, ImageFilter, ImageFont, ImageChops

SS = 4  # supersampling factor of the shape layer

# The display scale the pictures are drawn for (1.0 at 96 DPI, 1.5 at 150 %). Painters keep
# working in the picture's 96-DPI units; the canvas turns them into pixels of the scale, so a
# picture for 150 % is drawn afresh at that size, never enlarged.
_scale = 1.0


def set_scale(k):
    global _scale
    _scale = k


def scaled(v):
    """A 96-DPI length in pixels of the current scale, rounded as the programs round it
    (halves away from zero)."""
    return int(v * _scale + 0.5) if _scale != 1.0 else v

CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
LATIN = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"

_fonts = {}


def font(size, path=CJK_FONT):
    key = (path, size)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(path, size)
    return _fonts[key]


def rgba(c, a=None):
    if len(c) == 4:
        return c if a is None else (c[0], c[1], c[2], a)
    return (c[0], c[1], c[2], 255 if a is None else a)


def mix(c1, c2, t):
    """Linear blend of two colours (t = 0 gives c1)."""
    c1, c2 = rgba(c1), rgba(c2)
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


def lighten(c, t):
    return mix(c, (255, 255, 255, rgba(c)[3]), t)


def darken(c, t):
    return mix(c, (0, 0, 0, rgba(c)[3]), t)


class Canvas:
    """One picture in the making: a supersampled shape layer, then a final-size text layer."""

    def __init__(self, w, h, background=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.k = _scale
        # Units of the shape layer per 96-DPI unit; the final pixels are the scaled size.
        self.u = SS if self.k == 1.0 else SS * self.k
        self.pw, self.ph = scaled(w), scaled(h)
        self.big = Image.new("RGBA", (self.pw * SS, self.ph * SS), rgba(background))
        self.small = None

    # --- masks, in picture coordinates (floats allowed) ---------------------------------
    def _mask(self):
        return Image.new("L", self.big.size, 0)

    def _s(self, box):
        return [v * self.u for v in box]

    def mask_rect(self, box, radius=0):
        m = self._mask()
        d = ImageDraw.Draw(m)
        if radius > 0:
            d.rounded_rectangle(self._s(box), radius=radius * self.u, fill=255)
        else:
            d.rectangle(self._s(box), fill=255)
        return m

    def mask_ellipse(self, box):
        m = self._mask()
        ImageDraw.Draw(m).ellipse(self._s(box), fill=255)
        return m

    def mask_polygon(self, points):
        m = self._mask()
        ImageDraw.Draw(m).polygon([(x * self.u, y * self.u) for x, y in points], fill=255)
        return m

    def mask_line(self, points, width, round_caps=True):
        m = self._mask()
        d = ImageDraw.Draw(m)
        pts = [(x * self.u, y * self.u) for x, y in points]
        d.line(pts, fill=255, width=int(round(width * self.u)), joint="curve")
        if round_caps:
            r = width * self.u / 2
            for x, y in (pts[0], pts[-1]):
                d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        return m

    def mask_arc(self, box, start, end, width):
        m = self._mask()
        ImageDraw.Draw(m).arc(self._s(box), start, end, fill=255, width=int(round(width * self.u)))
        return m

    def mask_ring(self, box, width):
        outer = self.mask_ellipse(box)
        x0, y0, x1, y1 = box
        inner = self.mask_ellipse((x0 + width, y0 + width, x1 - width, y1 - width))
        return ImageChops.subtract(outer, inner)

    @staticmethod
    def intersect(a, b):
        return ImageChops.multiply(a, b)

    @staticmethod
    def subtract(a, b):
        return ImageChops.subtract(a, b)

    @staticmethod
    def union(a, b):
        return ImageChops.lighter(a, b)

    # --- paints ------------------------------------------------------------------------
    def vgradient(self, top, bottom, y0=0, y1=None):
        """A vertical gradient over the whole canvas, from top at y0 to bottom at y1."""
        y1 = self.h if y1 is None else y1
        H = self.big.size[1]
        col = Image.new("RGBA", (1, H))
        top, bottom = rgba(top), rgba(bottom)
        for y in range(H):
            t = min(1.0, max(0.0, (y / self.u - y0) / max(1e-6, (y1 - y0))))
            col.putpixel((0, y), mix(top, bottom, t))
        return col.resize(self.big.size, Image.NEAREST)

    def hgradient(self, left, right, x0=0, x1=None):
        x1 = self.w if x1 is None else x1
        W = self.big.size[0]
        row = Image.new("RGBA", (W, 1))
        left, right = rgba(left), rgba(right)
        for x in range(W):
            t = min(1.0, max(0.0, (x / self.u - x0) / max(1e-6, (x1 - x0))))
            row.putpixel((x, 0), mix(left, right, t))
        return row.resize(self.big.size, Image.NEAREST)

    def radial(self, centre, radius, inner, outer):
        """A radial gradient from inner at the centre to outer at radius and beyond."""
        W, H = self.big.size
        small = Image.new("RGBA", (max(1, W // SS), max(1, H // SS)))
        cx, cy = centre
        inner, outer = rgba(inner), rgba(outer)
        px = small.load()
        for y in range(small.size[1]):
            for x in range(small.size[0]):
                d = (((x + 0.5) / self.k - cx) ** 2 + ((y + 0.5) / self.k - cy) ** 2) ** 0.5
                px[x, y] = mix(inner, outer, min(1.0, d / radius))
        return small.resize(self.big.size, Image.BILINEAR)

    # --- compositing -------------------------------------------------------------------
    def fill(self, mask, paint, opacity=1.0):
        """Source-over of a colour or a paint image through a mask."""
        if isinstance(paint, Image.Image):
            layer = paint.copy()
        else:
            layer = Image.new("RGBA", self.big.size, rgba(paint))
        a = ImageChops.multiply(layer.getchannel("A"), mask)
        if opacity < 1.0:
            a = a.point(lambda v: int(v * opacity))
        layer.putalpha(a)
        self.big = Image.alpha_composite(self.big, layer)

    def shadow(self, mask, offset=(0, 1.5), blur=2.5, colour=(0, 0, 0), opacity=0.3):
        """A soft drop shadow of a shape, drawn before the shape itself."""
        m = mask.filter(ImageFilter.GaussianBlur(blur * self.u))
        m = ImageChops.offset(m, int(offset[0] * self.u), int(offset[1] * self.u))
        self.fill(m, colour, opacity)

    def glow(self, mask, blur, colour, opacity):
        self.fill(mask.filter(ImageFilter.GaussianBlur(blur * self.u)), colour, opacity)

    def outline(self, box, radius, colour, width=1.0):
        """A rounded-rectangle border whose outer edge is the box."""
        x0, y0, x1, y1 = box
        outer = self.mask_rect(box, radius)
        inner = self.mask_rect((x0 + width, y0 + width, x1 - width, y1 - width),
                               max(0, radius - width))
        self.fill(self.subtract(outer, inner), colour)

    def big_text(self, xy, text, size, colour, anchor="la", path=CJK_FONT, stroke=0,
                 stroke_colour=None):
        """Text drawn on the shape layer: for large lettering that may be soft."""
        m = self._mask()
        d = ImageDraw.Draw(m)
        d.text((xy[0] * self.u, xy[1] * self.u), text, font=font(size * self.u, path), fill=255,
               anchor=anchor, stroke_width=int(stroke * self.u))
        self.fill(m, colour)

    # --- final pixels ------------------------------------------------------------------
    def finish(self):
        if self.small is None:
            self.small = self.big.resize((self.pw, self.ph), Image.LANCZOS)
        return self.small

    def text(self, xy, text, size, colour, anchor="la", path=CJK_FONT, bold=False,
             shadow=None):
        """Crisp text at the final size. bold thickens the strokes by a half-pixel smear,
        since the CJK face has no bold weight. shadow = (dx, dy, colour) adds a soft copy."""
        img = self.finish()
        k = self.k
        # Set at the scaled size on the final pixels, so it is as crisp as at 96 DPI.
        f = font(size if k == 1.0 else int(size * k + 0.5), path)
        if k != 1.0:
            xy = (xy[0] * k, xy[1] * k)
        m = Image.new("L", img.size, 0)
        d = ImageDraw.Draw(m)
        d.text(xy, text, font=f, fill=255, anchor=anchor)
        if bold:
            m2 = Image.new("L", img.size, 0)
            ImageDraw.Draw(m2).text((xy[0] + 0.5 * k, xy[1]), text, font=f, fill=255,
                                    anchor=anchor)
            shifted = ImageChops.offset(m, scaled(1), 0)
            m = ImageChops.lighter(m, ImageChops.lighter(m2, shifted.point(lambda v: v // 2)))
        if shadow:
            dx, dy, sc = shadow
            sm = ImageChops.offset(m, scaled(dx), scaled(dy)).filter(
                ImageFilter.GaussianBlur(0.6 * k))
            self._paste_mask(sm, sc)
        self._paste_mask(m, colour)

    def text_width(self, text, size, path=CJK_FONT):
        """In 96-DPI units, measured at the size the text is set at for the scale."""
        if self.k == 1.0:
            return font(size, path).getlength(text)
        return font(int(size * self.k + 0.5), path).getlength(text) / self.k

    def _paste_mask(self, m, colour):
        layer = Image.new("RGBA", self.small.size, rgba(colour))
        a = ImageChops.multiply(layer.getchannel("A"), m)
        layer.putalpha(a)
        self.small = Image.alpha_composite(self.small, layer)


def strip(frames):
    """Frames of equal size side by side, in state order."""
    w, h = frames[0].size
    out = Image.new("RGBA", (w * len(frames), h), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        assert f.size == (w, h)
        out.paste(f, (i * w, 0))
    return out


def save_png(img, path):
    """8-bit RGBA, non-interlaced, and byte-for-byte repeatable (no time or text chunks)."""
    img = img.convert("RGBA")
    img.save(path, format="PNG", optimize=True)
