"""Renders every picture and icon of both programs into their resource folders.

    generate.py RESOURCES_DIR [--scales-only]

Every picture is drawn at 96 DPI (images/<id>.png) and again, afresh at the larger size, for
each scale in DRAWN_SCALES (images/<per cent>/<id>.png); the programs reduce the nearest
larger drawing with an area filter for the scales between (125 % from 150 %, 175 % from
200 %), and resample the largest above 200 %. --scales-only leaves the 96-DPI files alone.

Each image table lists id, frame count and pixel size; a painter that draws the wrong size
stops the run, so a committed picture always matches the table the programs load it by."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from paint import save_png, set_scale  # noqa: E402
from common import emblem_image  # noqa: E402
from icon_file import write_ico  # noqa: E402
import viridel_art  # noqa: E402
import vigil_art  # noqa: E402

PROGRAMS = (
    ("viridel", "OrvaneViridel", viridel_art),
    ("vigil", "OrvaneVigil", vigil_art),
)
ICON_SIZES = (16, 32, 48, 256)
DRAWN_SCALES = (150, 200)


def scaled(v, percent):
    """As the programs scale a 96-DPI length: MulDiv, halves away from zero."""
    return (v * percent * 2 + 100) // 200


def render(art, program, out, percent):
    os.makedirs(out, exist_ok=True)
    set_scale(percent / 100.0)
    for rid, (frames, w, h, painter) in sorted(art.IMAGES.items()):
        img = painter()
        if w % frames:
            sys.exit("%s image %d: %d is not %d frames wide" % (program, rid, w, frames))
        want = (frames * scaled(w // frames, percent), scaled(h, percent))
        if img.size != want:
            sys.exit("%s image %d at %d %%: painted %s, the table gives %d x %d"
                     % (program, rid, percent, img.size, want[0], want[1]))
        save_png(img, os.path.join(out, "%d.png" % rid))
    set_scale(1.0)


def main(resources, scales_only=False):
    for folder, program, art in PROGRAMS:
        images = os.path.join(resources, folder, "images")
        if not scales_only:
            render(art, program, images, 100)
            icons = [emblem_image(s, **art.ICON) for s in ICON_SIZES]
            write_ico(os.path.join(resources, folder, program + ".ico"), icons)
        for percent in DRAWN_SCALES:
            render(art, program, os.path.join(images, str(percent)), percent)
        print("%s: %d images at 100 %% and %s, and the icon"
              % (program, len(art.IMAGES), ", ".join("%d %%" % p for p in DRAWN_SCALES)))


if __name__ == "__main__":
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    main(args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
         "--scales-only" in sys.argv)
