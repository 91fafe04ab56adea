"""Pictures of the town drawn by code: facades, road markings and the places' name signs.

Rows are written bottom row first, because the renderer puts the first row of a picture at the
bottom of a box face (texture coordinate v = 0)."""
import random
import struct
import zlib

# A 5 x 7 pixel font for the signs: each glyph is seven rows of five bits, top row first.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "&": ["01100", "10010", "10100", "01000", "10101", "10010", "01101"],
    "'": ["00100", "00100", "01000", "00000", "00000", "00000", "00000"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    " ": ["00000"] * 7,
}


def write_png(path, width, height, rows_top_first):
    """rows: top row first, each a list of (r, g, b, a) bytes; stored bottom row first."""
    rows = list(reversed(rows_top_first))
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def rgb(h):
    return (int(h[1:3], 16), int(h[3:5], 16), int(h[5:7], 16), 255)


def sign(text, back, ink, width=256, height=64):
    """A name board: the text centred in the 5 x 7 font, scaled to fit, on a framed board."""
    cols = len(text) * 6 - 1
    scale = max(1, min((width - 16) // cols, (height - 16) // 7))
    x0 = (width - cols * scale) // 2
    y0 = (height - 7 * scale) // 2
    bg, fg = rgb(back), rgb(ink)
    frame = tuple(min(255, c + 40) for c in bg[:3]) + (255,)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            px = bg
            if x < 4 or y < 4 or x >= width - 4 or y >= height - 4:
                px = frame
            gx, gy = (x - x0), (y - y0)
            if 0 <= gx < cols * scale and 0 <= gy < 7 * scale:
                ch = text[gx // scale // 6]
                cx = (gx // scale) % 6
                if cx < 5 and FONT.get(ch, FONT[" "])[gy // scale][cx] == "1":
                    px = fg
            row.append(px)
        rows.append(row)
    return rows


def facade(seed, width=256, height=256, bays=4, floors=4):
    """Windows on a plaster wall, a few of them lit; the wall is white so a renderer's colour
    tints it. Bays of 3 m and floors of 3.2 m in the town's use."""
    rnd = random.Random(seed)
    bw, fh = width // bays, height // floors
    lit = {(rnd.randrange(bays), rnd.randrange(floors)) for _ in range(5)}
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            bx, by = x // bw, y // fh
            lx, ly = x % bw, y % fh
            px = (236, 232, 226, 255)
            if ly >= fh - 3:
                px = (200, 196, 190, 255)  # floor band
            wx0, wx1, wy0, wy1 = bw * 0.22, bw * 0.78, fh * 0.18, fh * 0.72
            if wx0 <= lx < wx1 and wy0 <= ly < wy1:
                edge = lx < wx0 + 2 or lx >= wx1 - 2 or ly < wy0 + 2 or ly >= wy1 - 2
                if edge:
                    px = (90, 86, 80, 255)
                elif (bx, by) in lit:
                    px = (255, 214, 130, 255)
                else:
                    shade = 60 + (ly * 30) // fh
                    px = (shade // 2, shade // 2 + 8, shade, 255)
            row.append(px)
        rows.append(row)
    return rows


def dashes(width=8, height=64):
    """A dashed centre line: white for the first half of the picture, road for the rest."""
    return [[(235, 235, 225, 255) if y < height // 2 else (58, 60, 64, 255)] * width
            for y in range(height)]


def zebra(width=64, height=8):
    return [[(235, 235, 225, 255) if (x // (width // 8)) % 2 == 0 else (58, 60, 64, 255)
             for x in range(width)] for _ in range(height)]


def shutters(width=64, height=64):
    """A roller door: horizontal slats."""
    return [[(150, 152, 156, 255) if (y // 4) % 2 == 0 else (120, 122, 128, 255)
             for _ in range(width)] for y in range(height)]
