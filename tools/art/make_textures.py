#!/usr/bin/env python3
"""The town's surface textures, drawn procedurally: a tiling colour map and a matching normal
map for every material.

    python3 tools/art/make_textures.py [CONTENT_DIR]

Writes content/textures/<name>.png (sRGB colour; RGBA where the material is see-through) and
content/textures/<name>_normal.png (tangent space, +x right, +y up the picture as in OpenGL,
RGB = normal * 0.5 + 0.5). Every picture tiles: noise lattices wrap and every pattern's period
divides the picture's size. The shop-sign board is the exception: one board, not a tile.

Needs numpy and Pillow (scripts/install-art-tools.sh). The output is deterministic: every
random number comes from numpy's legacy generator with a fixed seed per texture.
"""
import os
import sys

import numpy as np
from PIL import Image

SIZE = 256


# ---- Tiling building blocks --------------------------------------------------------------


def value_noise(rng, size, cells):
    """Smooth noise in [0, 1] on a `cells` x `cells` lattice that wraps (tiles at `size`)."""
    lattice = rng.rand(cells, cells)
    coords = np.arange(size) * cells / size
    i0 = np.floor(coords).astype(int)
    f = coords - i0
    f = f * f * (3 - 2 * f)  # smoothstep between lattice points
    i1 = (i0 + 1) % cells
    i0 %= cells
    top = lattice[i0][:, i0] * (1 - f)[None, :] + lattice[i0][:, i1] * f[None, :]
    bottom = lattice[i1][:, i0] * (1 - f)[None, :] + lattice[i1][:, i1] * f[None, :]
    return top * (1 - f)[:, None] + bottom * f[:, None]


def fbm(rng, size, base_cells=4, octaves=5, gain=0.5):
    """Fractal noise in about [0, 1]: octaves of value noise, each twice as fine."""
    total = np.zeros((size, size))
    amp, norm, cells = 1.0, 0.0, base_cells
    for _ in range(octaves):
        if cells > size:
            break
        total += amp * value_noise(rng, size, cells)
        norm += amp
        amp *= gain
        cells *= 2
    return total / norm


def grain(rng, size, amount):
    """Per-pixel speckle, centred on 0."""
    return (rng.rand(size, size) - 0.5) * amount


def blur_wrap(a, radius):
    """Box blur that wraps at the edges (keeps the tile seamless)."""
    out = a.copy()
    for axis in (0, 1):
        acc = np.zeros_like(out)
        for d in range(-radius, radius + 1):
            acc += np.roll(out, d, axis=axis)
        out = acc / (2 * radius + 1)
    return out


def normal_map(height, strength):
    """Tangent-space normals from a height field (0..1) that wraps; `strength` scales slopes.
    Rows run down the picture, so the picture's +y is minus the row direction."""
    dx = (np.roll(height, -1, axis=1) - np.roll(height, 1, axis=1)) * 0.5 * strength
    dy = (np.roll(height, 1, axis=0) - np.roll(height, -1, axis=0)) * 0.5 * strength
    n = np.stack([-dx, -dy, np.ones_like(height)], axis=-1)
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    return np.clip(np.round((n * 0.5 + 0.5) * 255), 0, 255).astype(np.uint8)


def colourise(base, shade, tint=None):
    """base: (r, g, b) 0..1; shade: 2-D multiplier; tint: optional (h, w, 3) added colour."""
    rgb = np.asarray(base, dtype=float)[None, None, :] * shade[:, :, None]
    if tint is not None:
        rgb = rgb + tint
    return np.clip(rgb, 0, 1)


def lerp_colour(a, b, t):
    a = np.asarray(a, dtype=float)[None, None, :]
    b = np.asarray(b, dtype=float)[None, None, :]
    return a + (b - a) * t[:, :, None]


def to_image(rgb, alpha=None):
    data = np.clip(np.round(rgb * 255), 0, 255).astype(np.uint8)
    if alpha is not None:
        a = np.clip(np.round(alpha * 255), 0, 255).astype(np.uint8)
        return Image.fromarray(np.dstack([data, a]), "RGBA")
    return Image.fromarray(data, "RGB")


def grid(size):
    """Pixel coordinates (x across, y down)."""
    y, x = np.mgrid[0:size, 0:size]
    return x.astype(float), y.astype(float)


def bevel(dist, width):
    """0 at an edge rising to 1 `width` pixels inside (rounded edges of bricks, slabs)."""
    t = np.clip(dist / width, 0, 1)
    return np.sin(t * np.pi / 2)


# ---- Materials ---------------------------------------------------------------------------
# Each returns (colour image, height field 0..1, normal strength).


def brick(rng):
    s = SIZE
    x, y = grid(s)
    rows, cols = 8, 4  # bricks of 64 x 32 px: a 2:1 face with a mortar joint of 4 px
    bh, bw, mortar = s / rows, s / cols, 4.0
    row = (y // bh).astype(int)
    shifted = x + (row % 2) * bw / 2  # running bond: every other row half a brick along
    col = (shifted // bw).astype(int) % cols
    fx = shifted % bw
    fy = y % bh
    edge = np.minimum.reduce([fx, bw - fx, fy, bh - fy]) - mortar / 2
    in_brick = edge > 0
    # Per-brick colour: a fixed random tone per (row, col), clay red to dark brown.
    tones = rng.rand(rows, cols)
    tone = tones[row % rows, col]
    clay = lerp_colour((0.56, 0.24, 0.16), (0.40, 0.17, 0.12), tone)
    burnt = rng.rand(rows, cols) < 0.15
    clay = np.where(burnt[row % rows, col][:, :, None], clay * 0.7, clay)
    noise = fbm(rng, s, 8, 5)
    speck = grain(rng, s, 0.12)
    brick_rgb = clay * (0.85 + 0.3 * noise + speck)[:, :, None]
    mortar_rgb = colourise((0.62, 0.60, 0.56), 0.9 + 0.2 * fbm(rng, s, 16, 3) + grain(rng, s, 0.08))
    rgb = np.where(in_brick[:, :, None], brick_rgb, mortar_rgb)
    height = np.where(in_brick, 0.55 + 0.45 * bevel(edge, 3.0), 0.2) + 0.06 * noise + speck * 0.2
    return to_image(rgb), height, 6.0


def plaster(rng):
    s = SIZE
    n = fbm(rng, s, 4, 6)
    fine = fbm(rng, s, 32, 3)
    stain = np.clip((fbm(rng, s, 2, 3) - 0.55) * 3, 0, 1)  # a few weathered patches
    shade = 0.86 + 0.12 * n + 0.06 * fine + grain(rng, s, 0.05) - 0.12 * stain
    rgb = colourise((0.86, 0.82, 0.74), shade)
    height = 0.5 * n + 0.5 * fine
    return to_image(rgb), height, 2.5


def concrete(rng):
    s = SIZE
    n = fbm(rng, s, 4, 6)
    aggregate = grain(rng, s, 0.18)
    # Pores: small dark pits where a fine noise dips low.
    pores = blur_wrap((rng.rand(s, s) < 0.004).astype(float), 1) * 4
    # Formwork seam along the middle of the tile (and so once per tile repeat).
    _, y = grid(s)
    seam = np.exp(-((y - s / 2) ** 2) / 2.0) * 0.5
    shade = 0.78 + 0.2 * n + aggregate * 0.5 - 0.25 * pores - 0.2 * seam
    rgb = colourise((0.66, 0.66, 0.64), shade)
    height = 0.6 * n + 0.2 * aggregate - 0.4 * pores - 0.5 * seam
    return to_image(rgb), height, 3.0


def _asphalt_base(rng):
    s = SIZE
    n = fbm(rng, s, 4, 5)
    stones = rng.rand(s, s)
    bright = (stones > 0.93).astype(float) * 0.35  # light chips of aggregate
    dark = (stones < 0.05).astype(float) * -0.25
    shade = 0.75 + 0.3 * n + bright + dark + grain(rng, s, 0.15)
    rgb = colourise((0.23, 0.23, 0.24), shade)
    height = 0.4 * n + 0.5 * blur_wrap(bright - dark * 0.5, 1) + 0.1 * stones
    return rgb, height, n


def asphalt(rng):
    rgb, height, _ = _asphalt_base(rng)
    return to_image(rgb), height, 3.0


def asphalt_lane(rng):
    """One lane's width across: a solid edge line at both sides, a dashed centre line. The
    dashes repeat once per tile along the road (v)."""
    rgb, height, n = _asphalt_base(rng)
    s = SIZE
    x, y = grid(s)
    paint_rgb = colourise((0.92, 0.90, 0.82), 0.9 + 0.1 * n)
    wear = fbm(rng, s, 32, 3) + grain(rng, s, 0.3) > 0.3  # worn paint: the asphalt shows
    edge_line = (x < 10) | (x >= s - 10)
    dash = (np.abs(x - s / 2 + 0.5) < 5) & (y % s < s * 0.6)
    paint = (edge_line | dash) & wear
    rgb = np.where(paint[:, :, None], paint_rgb, rgb)
    height = np.where(paint, height * 0.3 + 0.55, height)
    return to_image(rgb), height, 3.0


def pavement(rng):
    s = SIZE
    x, y = grid(s)
    slabs, joint = 4, 3.0  # 4 x 4 slabs of 64 px, laid square
    size = s / slabs
    fx, fy = x % size, y % size
    edge = np.minimum.reduce([fx, size - fx, fy, size - fy]) - joint / 2
    on_slab = edge > 0
    ix, iy = (x // size).astype(int), (y // size).astype(int)
    tone = rng.rand(slabs, slabs)[iy, ix]
    n = fbm(rng, s, 8, 5)
    speck = grain(rng, s, 0.12)
    slab_rgb = lerp_colour((0.62, 0.61, 0.58), (0.52, 0.51, 0.49), tone) * (0.88 + 0.2 * n + speck)[:, :, None]
    joint_rgb = colourise((0.30, 0.29, 0.27), 0.9 + 0.2 * n)
    rgb = np.where(on_slab[:, :, None], slab_rgb, joint_rgb)
    height = np.where(on_slab, 0.6 + 0.4 * bevel(edge, 2.0), 0.1) + 0.08 * n + speck * 0.2
    return to_image(rgb), height, 5.0


def wood(rng):
    """Floor boards along y: four boards across, each with its own grain and tone."""
    s = SIZE
    x, y = grid(s)
    boards = 4
    bw = s / boards
    ib = (x // bw).astype(int)
    fx = x % bw
    # Board ends: each board is cut once per tile at its own place.
    cuts = (rng.rand(boards) * s).astype(int)
    fy = (y - cuts[ib]) % s
    seam = np.minimum.reduce([fx, bw - fx, fy, s - fy])
    warp = fbm(rng, s, 4, 4)
    # Grain: rings of a log seen from the side, gently distorted; periodic along y.
    offset = rng.rand(boards)[ib] * 10
    rings = np.sin(fx * 0.45 + warp * 4 + offset + 0.8 * np.sin(2 * np.pi * y / s + offset))
    rings = 0.5 + 0.5 * rings
    # Fibres: thin streaks along the board (noise fine across, smeared along y).
    fibres = blur_wrap(np.tile(rng.rand(s)[None, :], (s, 1)), 0) * 0.6 + 0.4 * fbm(rng, s, 32, 2)
    tone = rng.rand(boards)[ib]
    base = lerp_colour((0.56, 0.38, 0.22), (0.45, 0.29, 0.16), tone)
    shade = 0.82 + 0.18 * rings + 0.1 * fibres + grain(rng, s, 0.04)
    rgb = base * shade[:, :, None]
    gap = seam < 1.2
    rgb = np.where(gap[:, :, None], rgb * 0.35, rgb)
    height = 0.7 + 0.15 * rings + 0.1 * fibres
    height = np.where(gap, 0.1, height * bevel(seam, 2.0) + 0.1 * (1 - bevel(seam, 2.0)))
    return to_image(rgb), height, 4.0


def metal(rng):
    """Brushed steel panels of 128 px with a seam and rivets at the corners."""
    s = SIZE
    x, y = grid(s)
    # Brushing: noise stretched along x (a lattice fine across, coarse along).
    streaks = rng.rand(s)
    streaks = blur_wrap(np.tile(streaks[:, None], (1, s)), 1)
    brushed = 0.7 * streaks + 0.3 * fbm(rng, s, 8, 3)
    panel = s / 2
    fx, fy = x % panel, y % panel
    seam = np.minimum.reduce([fx, panel - fx, fy, panel - fy])
    rivet_d = np.hypot(np.minimum(fx, panel - fx) - 8, np.minimum(fy, panel - fy) - 8)
    rivet = np.clip(1 - rivet_d / 4.0, 0, 1)
    shade = 0.78 + 0.2 * brushed + 0.15 * rivet - 0.35 * (seam < 1.5)
    rgb = colourise((0.70, 0.72, 0.75), shade)
    height = 0.5 + 0.05 * brushed + 0.45 * np.sqrt(rivet) - 0.4 * (1 - bevel(seam, 2.5))
    return to_image(rgb), height, 4.0


def glass(rng):
    """A see-through pane (alpha about 0.35) with faint streaks; a slightly wavy surface."""
    s = SIZE
    x, y = grid(s)
    streak = 0.5 + 0.5 * np.sin(2 * np.pi * (x + y) / s * 3 + 2 * fbm(rng, s, 2, 2))
    dirt = fbm(rng, s, 8, 4)
    rgb = colourise((0.62, 0.76, 0.82), 0.85 + 0.15 * streak + 0.05 * dirt)
    alpha = 0.30 + 0.08 * streak + 0.1 * np.clip(dirt - 0.6, 0, 1)
    height = fbm(rng, s, 2, 3)
    return to_image(rgb, alpha), height, 1.0


def foliage(rng):
    """A hedge's face: overlapping leaves of two greens on a dark ground."""
    s = SIZE
    x, y = grid(s)
    height = np.zeros((s, s))
    colour_t = np.zeros((s, s))
    count = 420
    cx, cy = rng.rand(count) * s, rng.rand(count) * s
    angle = rng.rand(count) * np.pi
    length = 9 + rng.rand(count) * 7
    hue = rng.rand(count)
    # Each leaf: an ellipse, higher at its midrib; wrapped copies keep the tile seamless.
    for k in range(count):
        dx = (x - cx[k] + s / 2) % s - s / 2
        dy = (y - cy[k] + s / 2) % s - s / 2
        u = dx * np.cos(angle[k]) + dy * np.sin(angle[k])
        v = -dx * np.sin(angle[k]) + dy * np.cos(angle[k])
        r = (u / length[k]) ** 2 + (v / (length[k] * 0.45)) ** 2
        leaf_h = np.where(r < 1, 0.35 + 0.65 * (1 - r) * (0.6 + 0.4 * k / count), 0)
        higher = leaf_h > height
        height = np.where(higher, leaf_h, height)
        colour_t = np.where(higher, hue[k], colour_t)
    dark = (0.08, 0.16, 0.06)
    leaves = lerp_colour((0.20, 0.42, 0.14), (0.34, 0.52, 0.18), colour_t)
    lit = np.clip(height, 0, 1)
    rgb = lerp_colour(dark, (0, 0, 0), np.zeros((s, s))) * (1 - (height > 0))[:, :, None]
    rgb = rgb + leaves * (0.55 + 0.45 * lit)[:, :, None] * (height > 0)[:, :, None]
    rgb = rgb * (0.92 + grain(rng, s, 0.1))[:, :, None]
    return to_image(rgb), height, 2.5


def roof_tiles(rng):
    """Clay tiles in overlapping rows, each tile rounded across and thicker at its lower lip."""
    s = SIZE
    x, y = grid(s)
    rows, cols = 8, 8
    th, tw = s / rows, s / cols
    row = (y // th).astype(int)
    shifted = x + (row % 2) * tw / 2
    col = (shifted // tw).astype(int) % cols
    fx = (shifted % tw) / tw
    fy = (y % th) / th  # 0 at the row's top (under the row above), 1 at its lip
    across = np.sin(fx * np.pi)
    height = 0.25 + 0.45 * fy + 0.3 * across
    shadow = np.clip((fy - 0.0) * 6, 0, 1)  # the row above throws a line of shadow
    tone = rng.rand(rows, cols)[row % rows, col]
    base = lerp_colour((0.62, 0.27, 0.16), (0.48, 0.20, 0.13), tone)
    n = fbm(rng, s, 8, 4)
    shade = (0.55 + 0.45 * across) * (0.5 + 0.5 * shadow) * (0.9 + 0.2 * n) + grain(rng, s, 0.05)
    rgb = base * shade[:, :, None]
    return to_image(rgb), height + 0.05 * n, 5.0


def sign_board(rng):
    """A blank shop-sign board of 512 x 128 px: a painted face in a bevelled frame, for the
    sign's lettering to go over. Not a tile."""
    w, h = 512, 128
    y, x = np.mgrid[0:h, 0:w].astype(float)
    frame = 10.0
    edge = np.minimum.reduce([x, w - 1 - x, y, h - 1 - y])
    face = edge > frame
    n = value_noise(rng, w, 32)[:h]
    face_rgb = lerp_colour((0.13, 0.20, 0.30), (0.10, 0.16, 0.25), y / h) * (0.95 + 0.08 * n)[:, :, None]
    frame_t = bevel(edge, frame) * (edge <= frame)
    frame_rgb = colourise((0.78, 0.66, 0.36), 0.6 + 0.4 * frame_t + 0.05 * n)
    rgb = np.where(face[:, :, None], face_rgb, frame_rgb)
    height = np.where(face, 0.55 + 0.03 * n, 0.4 + 0.6 * np.sin(np.clip(edge / frame, 0, 1) * np.pi))
    return to_image(rgb), height, 4.0


MATERIALS = [
    ("brick", brick),
    ("plaster", plaster),
    ("concrete", concrete),
    ("asphalt", asphalt),
    ("asphalt_lane", asphalt_lane),
    ("pavement", pavement),
    ("wood", wood),
    ("metal", metal),
    ("glass", glass),
    ("foliage", foliage),
    ("roof_tiles", roof_tiles),
    ("sign_board", sign_board),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content")
    out = os.path.join(content, "textures")
    os.makedirs(out, exist_ok=True)
    for seed, (name, draw) in enumerate(MATERIALS, start=1):
        rng = np.random.RandomState(1000 + seed)
        image, height, strength = draw(rng)
        image.save(os.path.join(out, name + ".png"), optimize=True)
        # A pixel's worth of blur: the normals keep the shapes, not the per-pixel speckle.
        smooth = blur_wrap(np.asarray(height, dtype=float), 1)
        normals = normal_map(smooth, strength * 2)
        Image.fromarray(normals, "RGB").save(os.path.join(out, name + "_normal.png"), optimize=True)
    print("wrote", len(MATERIALS), "textures with normal maps to", out)


if __name__ == "__main__":
    main()
