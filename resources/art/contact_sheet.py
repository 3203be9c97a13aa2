"""Lays every picture of both programs on one labelled sheet, to look them over at a glance.

    contact_sheet.py RESOURCES_DIR OUT.png

Frames of a strip are set apart by a small gap; pictures of up to 120 pixels are shown at
twice their size as well; a checkerboard shows through transparent pixels."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image, ImageDraw  # noqa: E402
from paint import font, LATIN, LATIN_BOLD  # noqa: E402
import viridel_art  # noqa: E402
import vigil_art  # noqa: E402
import window_mockups  # noqa: E402

SHEET_WIDTH = 1400
GAP = 6
PAD = 14


def checker(w, h, cell=6):
    img = Image.new("RGBA", (w, h), (238, 238, 238, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, cell):
        for x in range((y // cell) % 2 * cell, w, cell * 2):
            d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=(214, 214, 214, 255))
    return img


def cell(path, frames, label):
    img = Image.open(path).convert("RGBA")
    fw, h = img.width // frames, img.height
    scale = 2 if max(fw, h) <= 120 else 1
    sw, sh = fw * scale, h * scale
    width = frames * sw + (frames - 1) * GAP
    out = Image.new("RGBA", (max(width, 150), sh + 22), (255, 255, 255, 255))
    for i in range(frames):
        frame = img.crop((i * fw, 0, (i + 1) * fw, h)).resize((sw, sh), Image.NEAREST)
        x = i * (sw + GAP)
        out.alpha_composite(checker(sw, sh), (x, 0))
        out.alpha_composite(frame, (x, 0))
    text = label + ("  (x2)" if scale == 2 else "")
    ImageDraw.Draw(out).text((0, sh + 5), text, font=font(12, LATIN), fill=(60, 60, 60))
    return out


def icon_cell(path):
    """Every size the icon file holds, side by side, read back from the file."""
    ico = Image.open(path)
    sizes = sorted(ico.info["sizes"])
    width = sum(s[0] for s in sizes) + GAP * (len(sizes) - 1)
    out = Image.new("RGBA", (width, 256 + 22), (255, 255, 255, 255))
    x = 0
    for s in sizes:
        ico.size = s
        img = ico.copy().convert("RGBA")
        out.alpha_composite(checker(*s), (x, 256 - s[1]))
        out.alpha_composite(img, (x, 256 - s[1]))
        x += s[0] + GAP
    label = "icon 129  " + " ".join(str(s[0]) for s in sizes)
    ImageDraw.Draw(out).text((0, 261), label, font=font(12, LATIN), fill=(60, 60, 60))
    return out


def section(resources, folder, title, art, program):
    cells = [icon_cell(os.path.join(resources, folder, program + ".ico"))]
    for rid, (frames, w, h, _) in sorted(art.IMAGES.items()):
        label = "%d  %dx%d  %d frame%s" % (rid, w, h, frames, "s" if frames > 1 else "")
        cells.append(cell(os.path.join(resources, folder, "images", "%d.png" % rid), frames, label))
    rows, row, x = [], [], PAD
    for c in cells:
        if row and x + c.width > SHEET_WIDTH - PAD:
            rows.append(row)
            row, x = [], PAD
        row.append(c)
        x += c.width + 2 * PAD
    rows.append(row)
    height = 40 + sum(max(c.height for c in r) + PAD for r in rows)
    out = Image.new("RGBA", (SHEET_WIDTH, height), (255, 255, 255, 255))
    ImageDraw.Draw(out).text((PAD, 10), title, font=font(18, LATIN_BOLD), fill=(30, 60, 40))
    y = 40
    for r in rows:
        x = PAD
        for c in r:
            out.alpha_composite(c, (x, y))
            x += c.width + 2 * PAD
        y += max(c.height for c in r) + PAD
    return out


def mockup_section(resources):
    shots = window_mockups.all_mockups(resources)
    rows, row, x = [], [], PAD
    for label, img in shots:
        if row and x + img.width > SHEET_WIDTH - PAD:
            rows.append(row)
            row, x = [], PAD
        row.append((label, img))
        x += img.width + 2 * PAD
    rows.append(row)
    height = 40 + sum(max(i.height for _, i in r) + 22 + PAD for r in rows)
    out = Image.new("RGBA", (SHEET_WIDTH, height), (255, 255, 255, 255))
    d = ImageDraw.Draw(out)
    d.text((PAD, 10), "The windows, put together", font=font(18, LATIN_BOLD), fill=(30, 60, 40))
    y = 40
    for r in rows:
        x = PAD
        for label, img in r:
            out.alpha_composite(checker(img.width, img.height), (x, y))
            out.alpha_composite(img, (x, y))
            d.text((x, y + img.height + 5), label, font=font(12, LATIN), fill=(60, 60, 60))
            x += img.width + 2 * PAD
        y += max(i.height for _, i in r) + 22 + PAD
    return out


def main(resources, target):
    parts = [mockup_section(resources),
             section(resources, "viridel", "OrvaneViridel", viridel_art, "OrvaneViridel"),
             section(resources, "vigil", "OrvaneVigil", vigil_art, "OrvaneVigil")]
    sheet = Image.new("RGBA", (SHEET_WIDTH, sum(p.height for p in parts) + 10), "white")
    y = 0
    for p in parts:
        sheet.alpha_composite(p, (0, y))
        y += p.height + 10
        ImageDraw.Draw(sheet).line([(PAD, y - 5), (SHEET_WIDTH - PAD, y - 5)], fill=(200, 200, 200))
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    sheet.convert("RGB").save(target, optimize=True)
    print("contact sheet: " + target)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
