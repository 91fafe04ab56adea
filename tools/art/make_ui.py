#!/usr/bin/env python3
"""The UI skin: nine-slice panels and buttons with rounded corners, and the icons of the main
buttons, in one palette.

    python3 tools/art/make_ui.py [CONTENT_DIR]

Writes content/ui/skin/*.png and content/ui/icons/*.png. Every shape is drawn four times too
large and scaled down, which smooths its edges. Deterministic (no randomness at all).

Nine-slice pictures are 64 x 64 with a border of SLICE pixels: give an ImageView or UiButton
`slice: 20` and the corners stay their size however the element stretches. Icons are 128 x 128
white glyphs (tint them with the element's colour) except the coin and the lock, which carry
their own gold.
"""
import os
import sys

from PIL import Image, ImageDraw

OVER = 4  # drawing scale before the downsampling
SLICE = 20
RADIUS = 14

# The palette: night blue panels, a steel-blue button, a gold accent (coins, highlights).
INK = (14, 20, 34)
PANEL = (22, 30, 48, 235)
PANEL_EDGE = (70, 90, 130, 255)
BUTTON = {
    "normal": ((52, 104, 178), (36, 78, 140)),
    "hover": ((72, 130, 210), (50, 100, 170)),
    "pressed": ((30, 66, 120), (26, 56, 104)),
    "disabled": ((86, 92, 104), (70, 74, 84)),
}
ACCENT = {
    "normal": ((236, 176, 52), (200, 132, 30)),
    "hover": ((250, 200, 84), (222, 156, 44)),
    "pressed": ((186, 124, 26), (160, 104, 20)),
    "disabled": ((120, 110, 92), (96, 88, 74)),
}
GOLD = (242, 190, 60, 255)
GOLD_DARK = (184, 128, 24, 255)
WHITE = (255, 255, 255, 255)


def canvas(w, h):
    return Image.new("RGBA", (w * OVER, h * OVER), (0, 0, 0, 0))


def finish(img, w, h):
    return img.resize((w, h), Image.LANCZOS)


def box(x0, y0, x1, y1):
    return [x0 * OVER, y0 * OVER, x1 * OVER - 1, y1 * OVER - 1]


def vertical_gradient(w, h, top, bottom):
    """A picture of the given size shading from `top` to `bottom` (RGB)."""
    g = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        g.putpixel((0, y), tuple(int(round(top[k] + (bottom[k] - top[k]) * t)) for k in range(3)) + (255,))
    return g.resize((w, h))


def rounded_mask(w, h, x0, y0, x1, y1, r):
    m = Image.new("L", (w * OVER, h * OVER), 0)
    ImageDraw.Draw(m).rounded_rectangle(box(x0, y0, x1, y1), radius=r * OVER, fill=255)
    return m


def panel(size=64, alpha=PANEL[3]):
    """A panel; `alpha` 255 makes the solid one for dialogs that open over other dialogs."""
    fill = PANEL[:3] + (alpha,)
    img = canvas(size, size)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(box(0, 0, size, size), radius=RADIUS * OVER, fill=PANEL_EDGE)
    d.rounded_rectangle(box(2, 2, size - 2, size - 2), radius=(RADIUS - 2) * OVER, fill=fill)
    # A faint lighter band along the top edge: light from above, as on the buttons.
    d.rounded_rectangle(box(2, 2, size - 2, 8), radius=(RADIUS - 2) * OVER, fill=(34, 46, 70, alpha))
    d.rectangle(box(2, 6, size - 2, 10), fill=fill)
    return finish(img, size, size)


def button(colours, pressed=False, size=64):
    """A raised button: a darker lip under the face; pressed, the face sinks onto the lip."""
    top, bottom = colours
    img = canvas(size, size)
    lip = tuple(int(c * 0.6) for c in bottom) + (255,)
    # Shadow lip along the bottom, then the face above it (sunk by 3 px when pressed).
    face_top, face_bottom = (3, size - 1) if pressed else (0, size - 4)
    img.paste(Image.new("RGBA", img.size, lip), (0, 0), rounded_mask(size, size, 0, 2, size, size, RADIUS))
    face = vertical_gradient(size * OVER, size * OVER, top, bottom)
    img.paste(face, (0, 0), rounded_mask(size, size, 0, face_top, size, face_bottom, RADIUS))
    # A highlight line under the top edge.
    d = ImageDraw.Draw(img)
    hi = tuple(min(255, c + 40) for c in top) + (140,)
    y = face_top + 3
    d.line([((RADIUS - 4) * OVER, y * OVER), ((size - RADIUS + 4) * OVER, y * OVER)], fill=hi, width=2 * OVER)
    return finish(img, size, size)


# ---- Icons (128 x 128) -------------------------------------------------------------------


def poly(d, points, fill):
    d.polygon([(x * OVER, y * OVER) for x, y in points], fill=fill)


def circle(d, cx, cy, r, fill=None, outline=None, width=0):
    d.ellipse([(cx - r) * OVER, (cy - r) * OVER, (cx + r) * OVER, (cy + r) * OVER], fill=fill, outline=outline,
              width=int(width * OVER))


def rrect(d, x0, y0, x1, y1, r, fill):
    d.rounded_rectangle([x0 * OVER, y0 * OVER, x1 * OVER, y1 * OVER], radius=r * OVER, fill=fill)


def line(d, points, width, fill=WHITE):
    d.line([(x * OVER, y * OVER) for x, y in points], fill=fill, width=int(width * OVER), joint="curve")
    for x, y in (points[0], points[-1]):
        circle(d, x, y, width / 2, fill=fill)


def icon_play(d):
    poly(d, [(40, 26), (40, 102), (104, 64)], WHITE)


def icon_pause(d):
    rrect(d, 34, 26, 56, 102, 5, WHITE)
    rrect(d, 72, 26, 94, 102, 5, WHITE)


def icon_characters(d):
    # Two figures, the one behind a little smaller.
    circle(d, 84, 40, 15, fill=(255, 255, 255, 170))
    rrect(d, 62, 60, 106, 104, 18, (255, 255, 255, 170))
    circle(d, 50, 46, 18, fill=WHITE)
    rrect(d, 22, 70, 78, 112, 22, WHITE)


def icon_settings(d):
    import math
    cx, cy = 64, 64
    teeth = []
    for k in range(16):
        a = k * math.pi / 8
        r = 50 if k % 2 == 0 else 38
        for da in (-0.14, 0.14):
            teeth.append((cx + r * math.cos(a + da), cy + r * math.sin(a + da)))
    poly(d, teeth, WHITE)
    circle(d, cx, cy, 40, fill=WHITE)
    circle(d, cx, cy, 17, fill=(0, 0, 0, 0))


def icon_shop(d):
    # A shopping bag with handles.
    d.arc([46 * OVER, 18 * OVER, 82 * OVER, 62 * OVER], 180, 360, fill=WHITE, width=7 * OVER)
    rrect(d, 24, 42, 104, 110, 10, WHITE)
    circle(d, 46, 60, 5, fill=(0, 0, 0, 0))
    circle(d, 82, 60, 5, fill=(0, 0, 0, 0))


def icon_sell(d):
    # A price tag with its hole and a string.
    poly(d, [(58, 18), (108, 18), (108, 68), (58, 118), (8, 68)], WHITE)
    circle(d, 90, 36, 8, fill=(0, 0, 0, 0))
    line(d, [(90, 36), (112, 10)], 4)


def icon_coin(d):
    circle(d, 64, 64, 58, fill=GOLD_DARK)
    circle(d, 64, 60, 54, fill=GOLD)
    circle(d, 64, 60, 40, outline=GOLD_DARK, width=5)
    rrect(d, 58, 36, 70, 84, 4, GOLD_DARK)
    rrect(d, 48, 54, 80, 66, 4, GOLD_DARK)


def icon_lock(d):
    d.arc([40 * OVER, 18 * OVER, 88 * OVER, 70 * OVER], 180, 360, fill=GOLD_DARK, width=11 * OVER)
    rrect(d, 40, 43, 51, 60, 0, GOLD_DARK)
    rrect(d, 77, 43, 88, 60, 0, GOLD_DARK)
    rrect(d, 26, 56, 102, 114, 12, GOLD)
    circle(d, 64, 78, 9, fill=INK + (255,))
    rrect(d, 60, 80, 68, 100, 3, INK + (255,))


def _speaker(d):
    rrect(d, 16, 48, 42, 80, 4, WHITE)
    poly(d, [(38, 48), (70, 22), (70, 106), (38, 80)], WHITE)


def icon_sound_on(d):
    _speaker(d)
    # Two waves from the cone's mouth.
    for r in (20, 38):
        d.arc([(72 - r) * OVER, (64 - r) * OVER, (72 + r) * OVER, (64 + r) * OVER], -48, 48, fill=WHITE,
              width=8 * OVER)


def icon_sound_off(d):
    _speaker(d)
    line(d, [(82, 46), (112, 82)], 9)
    line(d, [(82, 82), (112, 46)], 9)


def icon_home(d):
    poly(d, [(64, 14), (118, 62), (104, 62), (104, 112), (24, 112), (24, 62), (10, 62)], WHITE)
    rrect(d, 54, 76, 74, 112, 3, (0, 0, 0, 0))


def icon_restart(d):
    d.arc([24 * OVER, 24 * OVER, 104 * OVER, 104 * OVER], 40, 320, fill=WHITE, width=13 * OVER)
    poly(d, [(88, 20), (112, 46), (80, 52)], WHITE)


def icon_next(d):
    poly(d, [(22, 26), (22, 102), (72, 64)], WHITE)
    poly(d, [(62, 26), (62, 102), (112, 64)], WHITE)


def icon_close(d):
    line(d, [(32, 32), (96, 96)], 16)
    line(d, [(32, 96), (96, 32)], 16)


ICONS = {
    "play": icon_play,
    "pause": icon_pause,
    "characters": icon_characters,
    "settings": icon_settings,
    "shop": icon_shop,
    "sell": icon_sell,
    "coin": icon_coin,
    "lock": icon_lock,
    "sound_on": icon_sound_on,
    "sound_off": icon_sound_off,
    "home": icon_home,
    "restart": icon_restart,
    "next": icon_next,
    "close": icon_close,
}


def draw_icon(fn):
    img = canvas(128, 128)
    d = ImageDraw.Draw(img)
    fn(d)
    return finish(img, 128, 128)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content")
    skin = os.path.join(content, "ui", "skin")
    icons = os.path.join(content, "ui", "icons")
    os.makedirs(skin, exist_ok=True)
    os.makedirs(icons, exist_ok=True)
    panel().save(os.path.join(skin, "panel.png"), optimize=True)
    panel(alpha=255).save(os.path.join(skin, "panel_solid.png"), optimize=True)
    for look, colours in BUTTON.items():
        button(colours, look == "pressed").save(os.path.join(skin, "button_%s.png" % look), optimize=True)
    for look, colours in ACCENT.items():
        button(colours, look == "pressed").save(os.path.join(skin, "button_accent_%s.png" % look), optimize=True)
    for name, fn in ICONS.items():
        draw_icon(fn).save(os.path.join(icons, name + ".png"), optimize=True)
    print("wrote the skin to", skin, "and", len(ICONS), "icons to", icons)


if __name__ == "__main__":
    main()
