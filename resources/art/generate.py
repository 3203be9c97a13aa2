"""Renders every picture and icon of both programs into their resource folders.

    generate.py RESOURCES_DIR

Each image table lists id, frame count and pixel size; a painter that draws the wrong size
stops the run, so a committed picture always matches the table the programs load it by."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from paint import save_png  # noqa: E402
from common import emblem_image  # noqa: E402
from icon_file import write_ico  # noqa: E402
import viridel_art  # noqa: E402
import vigil_art  # noqa: E402

PROGRAMS = (
    ("viridel", "OrvaneViridel", viridel_art),
    ("vigil", "OrvaneVigil", vigil_art),
)
ICON_SIZES = (16, 32, 48, 256)


def main(resources):
    for folder, program, art in PROGRAMS:
        out = os.path.join(resources, folder, "images")
        os.makedirs(out, exist_ok=True)
        for rid, (frames, w, h, painter) in sorted(art.IMAGES.items()):
            img = painter()
            if img.size != (w, h) or w % frames:
                sys.exit("%s image %d: painted %s, table says %d x %d in %d frames"
                         % (program, rid, img.size, w, h, frames))
            save_png(img, os.path.join(out, "%d.png" % rid))
        icons = [emblem_image(s, **art.ICON) for s in ICON_SIZES]
        write_ico(os.path.join(resources, folder, program + ".ico"), icons)
        print("%s: %d images and the icon" % (program, len(art.IMAGES)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else
         os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
