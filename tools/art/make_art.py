#!/usr/bin/env python3
"""Placeholder art for Heist, drawn by code: UI icons, the splash picture and tone clips.

Writes PNGs under content/ui/ and WAVs under content/audio/ (standard library only, so it runs
anywhere). The output is deterministic; run it again after changing a drawing and commit the
files.

    python3 tools/art/make_art.py [CONTENT_DIR]
"""
import math
import os
import struct
import sys
import wave
import zlib

# ---- PNG ---------------------------------------------------------------------------------


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) bytes."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(width, height, shade, samples=3):
    """shade(x, y) -> (r, g, b, a) floats 0..1 at a point in pixel units (y down).
    Each pixel averages samples x samples points, which smooths the edges."""
    rows = []
    for j in range(height):
        row = []
        for i in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = shade(i + (sx + 0.5) / samples, j + (sy + 0.5) / samples)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = samples * samples
            a = acc[3] / n
            if a > 0:
                px = (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a)
            else:
                px = (0, 0, 0, 0)
            row.append(tuple(max(0, min(255, int(round(c * 255)))) for c in px))
        rows.append(row)
    return rows


def over(top, bottom):
    """Composites colour `top` over `bottom` (straight alpha)."""
    ta, ba = top[3], bottom[3]
    a = ta + ba * (1 - ta)
    if a <= 0:
        return (0, 0, 0, 0)
    return tuple((top[k] * ta + bottom[k] * ba * (1 - ta)) / a for k in range(3)) + (a,)


def inside_rounded_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


def near_segment(x, y, ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= w * w


# ---- Pictures ----------------------------------------------------------------------------

WHITE = (1, 1, 1, 1)
CLEAR = (0, 0, 0, 0)


def speaker(x, y, s):
    """A speaker body and cone facing right, in a 128 box scaled by s."""
    x, y = x / s, y / s
    if 22 <= x <= 44 and 48 <= y <= 80:
        return True
    # Cone: widens from the body to the mouth.
    if 44 <= x <= 70:
        half = 16 + (x - 44) * (30 - 16) / 26
        return abs(y - 64) <= half
    return False


def sound_on(x, y):
    if speaker(x, y, 1):
        return WHITE
    d = math.hypot(x - 70, y - 64)
    ang = abs(math.atan2(y - 64, x - 70))
    for radius in (20, 34, 48):
        if abs(d - radius) <= 4 and ang <= math.radians(48) and x > 70:
            return WHITE
    return CLEAR


def sound_off(x, y):
    if speaker(x, y, 1):
        return WHITE
    if near_segment(x, y, 82, 46, 112, 82, 5) or near_segment(x, y, 82, 82, 112, 46, 5):
        return (1, 0.35, 0.3, 1)
    return CLEAR


def lock(x, y):
    """A padlock on a dark translucent tile: the look of a locked mission button."""
    base = (0.05, 0.05, 0.08, 0.65) if inside_rounded_rect(x, y, 2, 2, 126, 126, 16) else CLEAR
    gold = (0.95, 0.78, 0.25, 1)
    if inside_rounded_rect(x, y, 34, 58, 94, 108, 8):
        # Keyhole: a circle and a slot in the body.
        if math.hypot(x - 64, y - 78) <= 7 or (61 <= x <= 67 and 78 <= y <= 96):
            return over((0.1, 0.08, 0.05, 1), base)
        return gold
    d = math.hypot(x - 64, y - 58)
    if y <= 58 and 16 <= d <= 26:
        return over(gold, base)
    if 58 < y <= 62 and (38 <= x <= 48 or 80 <= x <= 90):
        return over(gold, base)
    return base


def coin(x, y):
    d = math.hypot(x - 32, y - 32)
    if d > 30:
        return CLEAR
    if d > 27:
        return (0.72, 0.52, 0.10, 1)
    light = 0.85 + 0.15 * (1 - y / 64)
    if abs(d - 20) <= 1.5:
        return (0.80, 0.60, 0.12, 1)
    # A bar across the middle and one up it: a plain mint mark.
    if (abs(x - 32) <= 3 and abs(y - 32) <= 12) or (abs(y - 32) <= 3 and abs(x - 32) <= 8):
        return (0.78, 0.56, 0.10, 1)
    return (1.0 * light, 0.80 * light, 0.22 * light, 1)


def splash(x, y):
    """Night city under a gradient sky, a vault door in the middle."""
    w, h = 640, 360
    t = y / h
    sky = (0.04 + 0.10 * t, 0.05 + 0.10 * t, 0.12 + 0.20 * t, 1)
    # Skyline: blocks of buildings with lit windows, seeded by column.
    col = int(x // 32)
    top = h * (0.55 + 0.25 * ((col * 7919) % 13) / 13)
    if y >= top:
        colour = (0.06, 0.06, 0.09, 1)
        if (int(x) % 16) in range(5, 11) and (int(y - top) % 22) in range(6, 14) and ((col * 31 + int((y - top) // 22)) % 3 == 0):
            colour = (0.95, 0.80, 0.40, 1)
        base = colour
    else:
        base = sky
    cx, cy, r = w / 2, h * 0.46, 96
    d = math.hypot(x - cx, y - cy)
    if d <= r:
        steel = 0.55 + 0.25 * (1 - (y - cy + r) / (2 * r))
        colour = (steel, steel, steel * 1.05, 1)
        if abs(d - r * 0.78) <= 4 or d >= r - 5:
            colour = (0.35, 0.35, 0.38, 1)
        if d <= 18:
            colour = (0.85, 0.70, 0.25, 1)
        for k in range(3):
            a = math.pi / 3 * k + math.pi / 6
            if near_segment(x, y, cx - math.cos(a) * 60, cy - math.sin(a) * 60, cx + math.cos(a) * 60, cy + math.sin(a) * 60, 5) and d > 18:
                colour = (0.30, 0.30, 0.33, 1)
        return colour
    return base


# ---- Sounds ------------------------------------------------------------------------------

RATE = 22050


def write_wav(path, samples):
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def envelope(i, n, attack=0.005, release=0.05):
    t = i / RATE
    left = (n - i) / RATE
    return min(1.0, t / attack if attack else 1.0, left / release if release else 1.0)


def tone(freqs, seconds, volume=0.5, shape="sine", release=0.05):
    """Notes played one after another, each `seconds` long."""
    out = []
    for f in freqs:
        n = int(seconds * RATE)
        for i in range(n):
            ph = 2 * math.pi * f * i / RATE
            v = math.sin(ph) if shape == "sine" else (1.0 if math.sin(ph) >= 0 else -1.0) * 0.6
            out.append(v * volume * envelope(i, n, release=release))
    return out


def siren(seconds):
    """A rising and falling wail, one sweep per clip so it loops without a seam."""
    phase = 0.0
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = 700 + 250 * math.sin(2 * math.pi * t / seconds)
        phase += 2 * math.pi * f / RATE  # integrated, so the sweep has no phase jumps
        out.append(0.35 * math.sin(phase))
    return out


def music_loop(seconds=2.0):
    """A quiet two-chord pad with a pulse, a whole number of beats so it loops."""
    chords = [(220.0, 261.63, 329.63), (196.0, 246.94, 293.66)]
    out = []
    n = int(seconds * RATE)
    for i in range(n):
        t = i / RATE
        chord = chords[int(t / (seconds / 2)) % 2]
        beat = (t * 2) % 1.0
        pulse = 0.6 + 0.4 * math.exp(-beat * 6)
        v = sum(math.sin(2 * math.pi * f * t) for f in chord) / 3
        out.append(0.25 * v * pulse)
    return out


def engine_loop(seconds=1.0):
    """An engine idling at 30 firings a second: a low fundamental with falling harmonics and a
    pulse per firing. Whole cycles only, so it loops; the car raises its pitch with speed."""
    base = 30.0
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        v = sum(math.sin(2 * math.pi * base * k * t) / k for k in range(1, 8))
        firing = (t * base) % 1.0
        out.append(0.22 * v * (0.55 + 0.45 * math.exp(-firing * 5)))
    return out


def creak(seconds, f0, f1, volume=0.35):
    """A door's creak: a rough tone gliding from f0 to f1, fading in and out."""
    phase = 0.0
    out = []
    n = int(seconds * RATE)
    for i in range(n):
        t = i / n
        f = f0 + (f1 - f0) * t
        phase += 2 * math.pi * f / RATE
        rough = math.sin(phase) + 0.5 * math.sin(3 * phase + math.sin(40 * phase / f0))
        out.append(volume * rough / 1.5 * math.sin(math.pi * t))
    return out


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    ui = os.path.join(content, "ui")
    audio = os.path.join(content, "audio")
    os.makedirs(ui, exist_ok=True)
    os.makedirs(audio, exist_ok=True)
    pictures = [
        ("sound_on.png", 128, 128, sound_on, 3),
        ("sound_off.png", 128, 128, sound_off, 3),
        ("lock.png", 128, 128, lock, 3),
        ("coin.png", 64, 64, coin, 4),
        ("splash.png", 640, 360, splash, 2),
    ]
    for name, w, h, fn, s in pictures:
        write_png(os.path.join(ui, name), w, h, render(w, h, fn, s))
    sounds = [
        ("click.wav", tone([1500], 0.04, 0.4, release=0.02)),
        ("coin.wav", tone([988, 1319], 0.09, 0.4, release=0.03)),
        ("success.wav", tone([523.25, 659.25, 783.99, 1046.5], 0.12, 0.4)),
        ("fail.wav", tone([392, 349.23, 311.13, 261.63], 0.14, 0.4, shape="square")),
        ("alarm.wav", siren(1.0)),
        ("music_loop.wav", music_loop()),
        ("engine_loop.wav", engine_loop()),
        ("door_open.wav", creak(0.55, 180, 320)),
        ("door_close.wav", creak(0.35, 260, 140) + tone([90], 0.08, 0.6, release=0.06)),
        ("pickup.wav", tone([660, 990], 0.07, 0.35, release=0.03)),
        ("safe_open.wav", tone([140], 0.06, 0.5, shape="square", release=0.04) + creak(0.4, 120, 200)),
    ]
    for name, samples in sounds:
        write_wav(os.path.join(audio, name), samples)
    print("wrote", len(pictures), "pictures to", ui, "and", len(sounds), "sounds to", audio)


if __name__ == "__main__":
    main()
