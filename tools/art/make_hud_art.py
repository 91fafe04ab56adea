#!/usr/bin/env python3
"""Placeholder art of the player's HUD, drawn by code: the crosshair, the navigation marker and
its edge arrows, the on-screen touch controls, and the weapons' shot sounds. Uses the helpers of
make_art.py (standard library only); deterministic, like it.

    python3 tools/art/make_hud_art.py [CONTENT_DIR]
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_art import CLEAR, RATE, near_segment, over, render, write_png, write_wav  # noqa: E402

DARK = (0.05, 0.05, 0.07, 0.85)
WHITE = (1, 1, 1, 1)


def crosshair(x, y):
    """Four short strokes around a gap and a dot, white with a dark rim so it reads anywhere."""
    c = 32
    strokes = [(c, 6, c, 24), (c, 40, c, 58), (6, c, 24, c), (40, c, 58, c)]
    for ax, ay, bx, by in strokes:
        if near_segment(x, y, ax, ay, bx, by, 1.6):
            return WHITE
    if math.hypot(x - c, y - c) <= 1.8:
        return WHITE
    for ax, ay, bx, by in strokes:
        if near_segment(x, y, ax, ay, bx, by, 3.0):
            return DARK
    if math.hypot(x - c, y - c) <= 3.2:
        return DARK
    return CLEAR


def marker(x, y):
    """A map pin: a ring on a drop, white (the marker tints it)."""
    cx, cy, r = 32, 26, 20
    d = math.hypot(x - cx, y - cy)
    in_drop = d <= r or (y > cy and abs(x - cx) <= (60 - y) * r / (60 - cy) and y <= 60)
    if not in_drop:
        return CLEAR
    if d <= 8:
        return (1, 1, 1, 0.35)
    edge = d >= r - 3 and y <= cy + 8
    return WHITE if not edge else (0.85, 0.85, 0.85, 1)


def arrow(k):
    """A solid triangle pointing k eighths of a turn counter-clockwise from the right."""
    ang = k * math.pi / 4

    def shade(x, y):
        # Picture rows run downwards: flip y so the angle is counter-clockwise on screen.
        px, py = x - 32, 32 - y
        u = px * math.cos(ang) + py * math.sin(ang)  # along the arrow
        v = -px * math.sin(ang) + py * math.cos(ang)  # across it
        if -14 <= u <= 22 and abs(v) <= (22 - u) * 0.55:
            return WHITE
        return CLEAR

    return shade


def ring(x, y):
    d = math.hypot(x - 64, y - 64)
    if 54 <= d <= 62:
        return (1, 1, 1, 0.55)
    if d < 54:
        return (0, 0, 0, 0.25)
    return CLEAR


def knob(x, y):
    d = math.hypot(x - 32, y - 32)
    if d <= 28:
        return (1, 1, 1, 0.65 if d <= 25 else 0.9)
    return CLEAR


def shot(seconds=0.25, seed=7):
    """A gunshot: a noise crack with a fast decay over a low thump."""
    rnd = random.Random(seed)
    out = []
    lp = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        noise = rnd.uniform(-1, 1)
        lp += 0.25 * (noise - lp)
        crack = (0.6 * noise + 0.4 * lp) * math.exp(-t * 40)
        thump = 0.5 * math.sin(2 * math.pi * 70 * t) * math.exp(-t * 18)
        out.append(0.8 * (crack + thump))
    return out


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    ui = os.path.join(content, "ui")
    audio = os.path.join(content, "audio")
    os.makedirs(ui, exist_ok=True)
    os.makedirs(audio, exist_ok=True)
    pictures = [
        ("crosshair.png", 64, 64, crosshair, 4),
        ("marker.png", 64, 64, marker, 4),
        ("touch_ring.png", 128, 128, ring, 3),
        ("touch_knob.png", 64, 64, knob, 3),
    ] + [("arrow_%d.png" % k, 64, 64, arrow(k), 3) for k in range(8)]
    for name, w, h, fn, s in pictures:
        write_png(os.path.join(ui, name), w, h, render(w, h, fn, s))
    write_wav(os.path.join(audio, "shot.wav"), shot())
    print("wrote", len(pictures), "pictures to", ui, "and 1 sound to", audio)


if __name__ == "__main__":
    main()
