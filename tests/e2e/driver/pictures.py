# pictures.py -- pictures as the driver reads them: screenshots (Shot), the
# game's TGA images, and level maps written as 24-bit PCX.
import struct
import subprocess

from .layout import GREEN


class Shot:
    """An RGB picture: a screenshot, or an image file of the data tree."""

    def __init__(self, width, height, rgb, alpha=None):
        self.width, self.height = width, height
        self.rgb = rgb          # bytes, 3 per pixel, rows top to bottom
        self.alpha = alpha      # bytes, 1 per pixel, or None (opaque)

    @staticmethod
    def from_ppm(data):
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        pos += 1
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        return Shot(width, height, data[pos:pos + width * height * 3])

    def pixel(self, x, y):
        i = (int(y) * self.width + int(x)) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def alpha_at(self, x, y):
        return 255 if self.alpha is None else self.alpha[int(y) * self.width + int(x)]

    def save_png(self, path, palette=False):
        """Writes a PNG; with palette, 256 colours (a third of the size)."""
        header = b"P6\n%d %d\n255\n" % (self.width, self.height)
        target = ["-colors", "256", "png8:" + path] if palette else ["png:" + path]
        subprocess.run(["convert", "ppm:-", "-strip"] + target, input=header + self.rgb,
                       check=True, timeout=60)


def read_tga(path):
    """Reads an uncompressed or run-length TGA (24 or 32 bits) into a Shot."""
    with open(path, "rb") as f:
        data = f.read()
    id_len, cmap_type, kind = data[0], data[1], data[2]
    width, height, bpp, desc = struct.unpack("<HHBB", data[12:18])
    if cmap_type != 0 or kind not in (2, 10) or bpp not in (24, 32):
        raise ValueError("%s: unsupported TGA (type %d, %d bits)" % (path, kind, bpp))
    size = bpp // 8
    pos = 18 + id_len
    count = width * height
    if kind == 2:
        pixels = data[pos:pos + count * size]
    else:
        out = bytearray()
        while len(out) < count * size:
            head = data[pos]
            pos += 1
            n = (head & 0x7F) + 1
            if head & 0x80:
                out += data[pos:pos + size] * n
                pos += size
            else:
                out += data[pos:pos + n * size]
                pos += n * size
        pixels = bytes(out)
    rgb = bytearray(count * 3)
    alpha = bytearray(count) if size == 4 else None
    top_down = bool(desc & 0x20)
    for row in range(height):
        src_row = row if top_down else height - 1 - row
        for x in range(width):
            s = (src_row * width + x) * size
            d = row * width + x
            rgb[d * 3:d * 3 + 3] = bytes((pixels[s + 2], pixels[s + 1], pixels[s]))
            if alpha is not None:
                alpha[d] = pixels[s + 3]
    return Shot(width, height, bytes(rgb), bytes(alpha) if alpha is not None else None)


def placeholder_picture():
    """The one-pixel green texture the game shows for a missing image."""
    return Shot(1, 1, bytes(GREEN), None)


def write_pcx24(path, rows):
    """Writes rows of (r, g, b) tuples as a run-length 24-bit PCX file."""
    height, width = len(rows), len(rows[0])
    line = width + (width & 1)
    header = struct.pack("<BBBBHHHHHH48sBBHHHH54s", 10, 5, 1, 8, 0, 0, width - 1, height - 1,
                         72, 72, bytes(48), 0, 3, line, 1, 0, 0, bytes(54))
    body = bytearray()
    for row in rows:
        for plane in range(3):
            values = [row[x][plane] for x in range(width)] + [0] * (line - width)
            i = 0
            while i < len(values):
                run = 1
                while i + run < len(values) and values[i + run] == values[i] and run < 63:
                    run += 1
                if run > 1 or values[i] >= 0xC0:
                    body += bytes((0xC0 | run, values[i]))
                else:
                    body.append(values[i])
                i += run
    with open(path, "wb") as f:
        f.write(header + bytes(body))
