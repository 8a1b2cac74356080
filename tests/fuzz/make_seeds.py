#!/usr/bin/env python3
# make_seeds.py -- writes the small seed corpus of the fuzz targets into
# tests/fuzz/corpus/<target>/: tiny well-formed files of each kind the game
# reads, built here byte by byte, and a level map taken from a built data tree.
#   python3 tests/fuzz/make_seeds.py build
import os
import struct
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def tga(width, height, bits, rle):
    pixel = bytes([40, 120, 200, 255][: bits // 8])
    kind = (3 if bits == 8 else 2) + (8 if rle else 0)  # grey or true colour, raw or run-length
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, kind, 0, 0, 0, 0, 0, width, height, bits, 0x20)
    if not rle:
        return header + pixel * (width * height)
    row = bytes([0x80 | (width - 1)]) + pixel
    return header + row * height


def pcx24(width, height):
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, 8])
    struct.pack_into("<HHHH", header, 4, 0, 0, width - 1, height - 1)
    header[65] = 3
    struct.pack_into("<H", header, 66, width)
    line = bytes([0xc0 | width, 0x7f])
    return bytes(header) + line * (3 * height)


def wav(channels, bits, frames):
    import io
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(bits // 8)
        w.setframerate(11025)
        w.writeframes(bytes((i * 37) & 0xff for i in range(frames * channels * bits // 8)))
    return out.getvalue()


def xm():
    channels, rows = 2, 4
    song = struct.pack("<IHHHHHHHH", 276, 1, 0, channels, 1, 1, 1, 6, 125) + bytes(256)
    head = b"Extended Module: " + b"seed".ljust(20, b" ") + b"\x1a" + b"pinecrest seed".ljust(20, b" ")
    head += struct.pack("<H", 0x0104)
    cells = bytes([0x83, 49, 1]) + bytes([0x80]) * (channels * rows - 1)
    pattern = struct.pack("<IBHH", 9, 0, rows, len(cells)) + cells
    sample = struct.pack("<h", 0) + b"".join(struct.pack("<h", 3000) for _ in range(15))
    instrument = struct.pack("<I", 263) + b"seed".ljust(22, b"\0") + struct.pack("<BHI", 0, 1, 40)
    instrument += bytes(96) + bytes(96) + bytes([0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0])
    instrument += struct.pack("<H", 0) + bytes(22)
    sample_header = struct.pack("<IIIBbBBbB", len(sample), 0, 0, 64, 0, 0x10, 128, 0, 0) + b"s".ljust(22, b"\0")
    return head + song + pattern + instrument + sample_header + sample


def main():
    data_tree = sys.argv[1] if len(sys.argv) > 1 else "build"
    with open(os.path.join(data_tree, "lvl", "01.pcx"), "rb") as f:
        put("level", "level01", b"\0" + f.read())
    put("level", "tiny_tga", b"\1" + tga(15, 17, 24, False))
    put("image", "raw_tga", b"\1" + tga(3, 2, 24, False))
    put("image", "rle_alpha_tga", b"\1" + tga(4, 3, 32, True))
    put("image", "grey_tga", b"\1" + tga(2, 2, 8, False))
    put("image", "pcx", b"\0" + pcx24(5, 3))
    put("save", "first_run", bytes([1, 1, 1]))
    put("save", "some_won", bytes([5, 3, 11]))
    put("besttimes", "written", b"# Pinecrest best clear times: difficulty, level, seconds\n"
        b"easy 1 12.4\nmedium 10 99.9\nhard 3 0.0\n")
    put("besttimes", "by_hand", b"# mine\r\nEASY 2 7.05 \r\n\thard 4 9\r\n")
    put("settings", "written", b"# Pinecrest settings\nmuted=yes\n")
    put("settings", "by_hand", b"volume=3\r\n Muted = NO \r\n# end")
    put("wav", "mono16", wav(1, 16, 12))
    put("wav", "stereo8", wav(2, 8, 9))
    put("xm", "one_note", xm())
    # glprint: 16 bytes of x, y, size and spacing, then the text.
    numbers = struct.pack("<ffff", 32, 564, 18, -4)
    put("glprint", "caption", numbers + b"Level 10")
    put("glprint", "clear_time", numbers + b"Clear Time: 12.3 sec.")
    put("glprint", "high_bytes", numbers + bytes(range(1, 256)))


main()
