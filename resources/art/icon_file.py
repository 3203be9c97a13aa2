"""Writes Windows icon files. Sizes below 256 are stored as 32-bit DIBs with an AND mask,
which every icon loader understands; the 256-pixel image is stored as PNG, as is usual."""
import io
import struct


def _dib_entry(img):
    w, h = img.size
    px = img.convert("RGBA").load()
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b, a = px[x, y]
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        bits = bytearray(mask_stride)
        for x in range(w):
            if px[x, y][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + b"".join(rows) + bytes(mask)


def _png_entry(img):
    out = io.BytesIO()
    img.convert("RGBA").save(out, format="PNG", optimize=True)
    return out.getvalue()


def write_ico(path, images):
    """images: RGBA images of distinct square sizes, smallest first."""
    entries = [(img.size[0], _png_entry(img) if img.size[0] >= 256 else _dib_entry(img))
               for img in images]
    offset = 6 + 16 * len(entries)
    head = struct.pack("<HHH", 0, 1, len(entries))
    directory = b""
    for size, data in entries:
        dim = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(head + directory + b"".join(d for _, d in entries))
