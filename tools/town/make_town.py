#!/usr/bin/env python3
"""Writes the town of the gameplay scene as templates under content/templates/town/ and its
pictures under content/textures/town/.

The YAML it writes is the source a level designer edits afterwards; this script only saves
typing the repetitive parts (street pieces, filler buildings, lamps) the first time. Running it
again overwrites the files. Standard library only; the output is deterministic.

    python3 tools/town/make_town.py [CONTENT_DIR]

The town: about 310 m x 330 m, z north, y up, metres. The layout below is written with east at
+x and mirrored across x = 0 on output, because a viewer facing north (+z) in the engine has +x
on his left: in the written files east is -x. Streets run along x = -108, -36, 36, 108 and
z = -108, -36, 36, 108 (7 m roadway, 2.5 m pavements); blocks of 60 m between them. Areas: the
central square (block at the origin), the west market (x > 36 in the files), the harbour north
of Harbor Street (z = 108, docks to the quay wall at z = 150), downtown east (x < -36 in the
files) and the hill south (a slope from z = -114 up to a plateau 5 m high beyond z = -144)."""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import places  # noqa: E402
import props  # noqa: E402
import textures  # noqa: E402
from parts import anchor, box, group, instance, span, v3  # noqa: E402
from props import LIT, WALKABLE_NO  # noqa: E402
from yamlout import template_text  # noqa: E402

XS = [-108, -36, 36, 108]
ZS = [-108, -36, 36, 108]
XB = [(-154, -114), (-102, -42), (-30, 30), (42, 102), (114, 154)]
ZB = [(-102, -42), (-30, 30), (42, 102)]
EAST_EDGE, WEST_EDGE = 154, -154
QUAY_Z = 150
HILL_Z0, HILL_Z1, HILL_Y = -114, -144, 5.0
SOUTH_EDGE = -178
PAVE_Y = 0.15

AREA_OF_BLOCK = {}
for i in range(5):
    for j in range(3):
        if i <= 1:
            a = "WestMarket"
        elif i == 2:
            a = {0: "Hill", 1: "Central", 2: "Harbour"}[j]
        elif i == 3:
            a = {0: "Hill", 1: "Downtown", 2: "Harbour"}[j]
        else:
            a = "Downtown"
        AREA_OF_BLOCK[(i, j)] = a

STYLE = {  # height range, palette
    "WestMarket": ((6, 11), ["#d9b48f", "#c98f6b", "#e0c9a0", "#b8836a", "#d4a373", "#cdb891"]),
    "Central": ((9, 16), ["#d8cbb8", "#c9c1b0", "#bfae9a", "#d6c3a5", "#b9b2a6"]),
    "Harbour": ((8, 14), ["#9fb0b8", "#b7a99a", "#8fa3a6", "#c2b8a8", "#a39585"]),
    "Downtown": ((16, 42), ["#9aa5b1", "#b3b9c0", "#8793a0", "#c5c8cc", "#a1aab5", "#7f8a96"]),
    "Hill": ((6, 10), ["#e8dcc4", "#dfcfb2", "#d4c4a8", "#eadfcb"]),
}


def hill_y(z):
    """Ground height of the hill at z (the slope is a plane rising to the south)."""
    if z >= HILL_Z0:
        return 0.0
    if z <= HILL_Z1:
        return HILL_Y
    return HILL_Y * (HILL_Z0 - z) / (HILL_Z0 - HILL_Z1)


def overlaps(a, b):
    return a[0] < b[1] and b[0] < a[1] and a[2] < b[3] and b[2] < a[3]


# ---- Streets ----

def streets():
    pieces = []
    n = 0
    for x in XS:
        for z0, z1 in ZB:
            n += 1
            pieces.append(instance("town/street", "NS%d" % n, (x, 0, (z0 + z1) / 2)))
    bounds = [(WEST_EDGE, XS[0] - 6)] + [(XS[k] + 6, XS[k + 1] - 6) for k in range(3)] + \
        [(XS[-1] + 6, EAST_EDGE)]
    for z in ZS:
        for x0, x1 in bounds:
            n += 1
            length = x1 - x0
            scale = None if abs(length - 60) < 1e-6 else (1, 1, length / 60)
            pieces.append(instance("town/street", "EW%d" % n, ((x0 + x1) / 2, 0, z), rot=(0, 90, 0),
                                   scale=scale))
    crossings = []
    for x in XS:
        for z in ZS:
            crossings.append(instance("town/crossing", "X%d_%d" % (x, z), (x, 0, z)))
    return group("Streets", pieces + [group("Junctions", crossings)],
                 comment="Street pieces between the junctions; Harbor Street is the one at z = 108.")


def lamps_and_cars(rnd, skip):
    """Lamps every 20 m on alternate sides of every street piece; parked cars on some."""
    lamps, cars = [], []
    car_colours = ["#8a2d2d", "#2d4a8a", "#d0d0cc", "#2b2b2e", "#3f6e46", "#b58a2a", "#6b6f74"]
    n = 0

    def add_lamp(x, z, yaw):
        nonlocal n
        if any(overlaps((x - 1, x + 1, z - 1, z + 1), r) for r in skip):
            return
        n += 1
        lamps.append(instance("town/lamp", "Lamp%d" % n, (x, PAVE_Y, z), rot=(0, yaw, 0)))

    c = 0

    def add_car(x, z, yaw):
        nonlocal c
        c += 1
        col = car_colours[rnd.randrange(len(car_colours))]
        cars.append(instance("town/car", "Car%d" % c, (x, 0, z), rot=(0, yaw, 0),
                             set_={"Body/MeshRenderer.color": col,
                                   "Roof/MeshRenderer.color": col}))

    for x in XS:
        for z0, z1 in ZB:
            for k, dz in enumerate((6, 26, 46)):
                side = 1 if k % 2 == 0 else -1
                add_lamp(x + side * 4.1, z0 + dz, -90 if side > 0 else 90)
            if rnd.random() < 0.6:
                for dz in (14, 34):
                    if rnd.random() < 0.7:
                        add_car(x + 2.3, z0 + dz + rnd.uniform(-2, 2), 0)
    bounds = [(WEST_EDGE, XS[0] - 6)] + [(XS[k] + 6, XS[k + 1] - 6) for k in range(3)] + \
        [(XS[-1] + 6, EAST_EDGE)]
    for z in ZS:
        for x0, x1 in bounds:
            k = 0
            x = x0 + 6
            while x < x1 - 2:
                side = 1 if k % 2 == 0 else -1
                add_lamp(x, z + side * 4.1, 180 if side > 0 else 0)
                x += 20
                k += 1
            if z != 108 and rnd.random() < 0.5:
                for dx in (16, 38):
                    if x0 + dx < x1 - 4 and rnd.random() < 0.7:
                        add_car(x0 + dx + rnd.uniform(-2, 2), z - 2.3, 90)
    return group("Lamps", lamps), group("ParkedCars", cars)


# ---- Filler buildings ----

def filler(area, rnd, x0, x1, z0, z1, reserved, edges="SNWE", depth=12, label="B"):
    (hmin, hmax), palette = STYLE[area]
    out = []
    count = [0]

    def place(fx0, fx1, fz0, fz1, facing):
        rect = (fx0, fx1, fz0, fz1)
        if any(overlaps(rect, r) for r in reserved):
            return
        count[0] += 1
        w, d = fx1 - fx0, fz1 - fz0
        h = round(rnd.uniform(hmin, hmax) * 2) / 2
        col = palette[rnd.randrange(len(palette))]
        cx, cz = (fx0 + fx1) / 2, (fz0 + fz1) / 2
        name = "%s%d" % (label, count[0])
        along = w if facing in "SN" else d
        out.append(instance("town/building", name, (cx, PAVE_Y + h / 2, cz), scale=(w, h, d),
                            components=[{"type": "MeshRenderer", "color": col,
                                         "textureScale": [round(along / 12, 2),
                                                          round(h / 12.8, 2)]}]))
        # Some ground floors are lit shop windows on the street side.
        if rnd.random() < 0.45 and along > 8:
            ww = along * 0.6
            if facing == "S":
                c, s = (cx, PAVE_Y + 1.7, fz0 - 0.05), (ww, 1.8, 0.1)
            elif facing == "N":
                c, s = (cx, PAVE_Y + 1.7, fz1 + 0.05), (ww, 1.8, 0.1)
            elif facing == "W":
                c, s = (fx0 - 0.05, PAVE_Y + 1.7, cz), (0.1, 1.8, ww)
            else:
                c, s = (fx1 + 0.05, PAVE_Y + 1.7, cz), (0.1, 1.8, ww)
            out.append(box(name + "Window", c, s, LIT, solid=False))

    def run(a, b, make):
        pos = a
        while pos < b - 6:
            w = rnd.uniform(10, 18)
            if b - (pos + w) < 8:
                w = b - pos
            make(pos, min(b, pos + w))
            pos += w
            if rnd.random() < 0.3:
                pos += 2.5

    if "S" in edges:
        run(x0, x1, lambda a, b: place(a, b, z0, z0 + depth, "S"))
    if "N" in edges:
        run(x0, x1, lambda a, b: place(a, b, z1 - depth, z1, "N"))
    if "W" in edges:
        run(z0 + depth, z1 - depth, lambda a, b: place(x0, x0 + depth, a, b, "W"))
    if "E" in edges:
        run(z0 + depth, z1 - depth, lambda a, b: place(x1 - depth, x1, a, b, "E"))
    return out


BLOCK_GROUND = {"WestMarket": "#9b948a", "Central": "#b9b1a3", "Harbour": "#8f9394",
                "Downtown": "#9a9ca0", "Hill": "#8d9a78"}


def block_ground(area, x0, x1, z0, z1, label):
    return span(label, x0, x1, 0, PAVE_Y, z0, z1, BLOCK_GROUND[area])


# ---- Areas ----

def central(rnd):
    kids = [span("Plaza", -30, 30, 0, PAVE_Y, -30, 30, "#c4b9a6"),
            span("PlazaInlay", -18, 18, PAVE_Y, PAVE_Y + 0.01, -20, 4, "#a99c86", solid=False),
            instance("town/places/heist_shop", "HeistShop", (-24, PAVE_Y, -4), rot=(0, -90, 0)),
            instance("town/places/bank", "Bank", (0, PAVE_Y, 21))]
    fountain = [box("Basin", (0, PAVE_Y + 0.35, 0), (7, 0.35, 7), "#9d9a93", solid=False,
                    shape="Cylinder", extra=[{"type": "BoxCollider", "size": [0.8, 2, 0.8]},
                                             WALKABLE_NO]),
                box("Water", (0, PAVE_Y + 0.62, 0), (6.4, 0.02, 6.4), [0.35, 0.55, 0.75],
                    solid=False, shape="Cylinder"),
                box("Column", (0, PAVE_Y + 1.6, 0), (0.8, 1.6, 0.8), "#b8b4aa", solid=False,
                    shape="Cylinder", extra=[{"type": "BoxCollider", "size": [1, 2, 1]}]),
                box("Top", (0, PAVE_Y + 3.3, 0), (1.6, 0.3, 1.6), "#b8b4aa", solid=False,
                    shape="Sphere")]
    kids.append(group("Fountain", fountain, pos=(0, 0, -8)))
    trees, seats = [], []
    for i, (x, z) in enumerate(((-15, -22), (15, -22), (-15, 6), (15, 6), (-26, -26), (26, -26),
                                (26, 8), (-8, -26), (8, -26))):
        trees.append(instance("town/tree", "Tree%d" % (i + 1), (x, PAVE_Y, z)))
    for i, (x, z, yaw) in enumerate(((-6, -14, 180), (6, -14, 180), (-6, -2, 0), (6, -2, 0),
                                     (-12, -8, 90), (12, -8, -90))):
        seats.append(instance("town/bench", "Bench%d" % (i + 1), (x, PAVE_Y, z), rot=(0, yaw, 0)))
    seats += [instance("town/bin", "Bin1", (-8.5, PAVE_Y, -14)),
              instance("town/bin", "Bin2", (8.5, PAVE_Y, -2))]
    for i, (x, z) in enumerate(((-20, -28), (20, -28), (-28, 10), (28, -10))):
        seats.append(instance("town/planter", "Planter%d" % (i + 1), (x, PAVE_Y, z)))
    kids += [group("Trees", trees), group("Seats", seats),
             anchor("Start", (-10, PAVE_Y, -12),
                    comment="Where the player usually starts: on the square, the heist shop\n"
                            "to the west, the bank to the north.")]
    return group("Central", kids,
                 comment="The central square: the heist shop (west side) and the bank (north).")


def west_market(rnd):
    kids = [block_ground("WestMarket", -102, -42, -30, 30, "Ground"),
            instance("town/places/corner_store", "CornerStore", (-48, PAVE_Y, 24),
                     rot=(0, -90, 0)),
            instance("town/places/electronics_shop", "ElectronicsShop", (-48, PAVE_Y, -6),
                     rot=(0, -90, 0))]
    row = []
    (hmin, hmax), pal = STYLE["WestMarket"]
    for i, (z0, z1, h) in enumerate(((3, 16, 9), (-30, -14, 10.5))):
        row.append(instance("town/building", "EastRow%d" % (i + 1),
                            (-48, PAVE_Y + h / 2, (z0 + z1) / 2), scale=(12, h, z1 - z0),
                            components=[{"type": "MeshRenderer", "color": pal[i + 1],
                                         "textureScale": [round((z1 - z0) / 12, 2),
                                                          round(h / 12.8, 2)]}]))
    for i, (z0, z1, h) in enumerate(((-30, -18, 7), (-15, -3, 8), (0, 12, 6.5), (15, 30, 7.5))):
        row.append(instance("town/building", "MiddleRow%d" % (i + 1),
                            (-64, PAVE_Y + h / 2, (z0 + z1) / 2), scale=(12, h, z1 - z0),
                            components=[{"type": "MeshRenderer", "color": pal[(i + 3) % len(pal)],
                                         "textureScale": [round((z1 - z0) / 12, 2),
                                                          round(h / 12.8, 2)]}]))
        row.append(box("MiddleRow%dWindow" % (i + 1), (-70.05, PAVE_Y + 1.7, (z0 + z1) / 2),
                       (0.1, 1.8, (z1 - z0) * 0.6), LIT, solid=False))
    kids.append(group("Buildings", row))
    alley = [span("Cobbles", -58, -54, PAVE_Y, PAVE_Y + 0.01, -30, 30, "#6f6a63", solid=False),
             instance("town/bin", "Bin1", (-57.3, PAVE_Y, -11)),
             instance("town/bin", "Bin2", (-57.3, PAVE_Y, -1.5)),
             instance("town/crate", "Crate1", (-57.2, PAVE_Y, 8)),
             instance("town/crate", "Crate2", (-57.2, PAVE_Y, 12)),
             instance("town/lamp", "Lamp1", (-57.6, PAVE_Y, -6), rot=(0, 90, 0)),
             instance("town/fence", "Fence1", (-56, PAVE_Y, 30.5)),
             anchor("Mouth", (-56, PAVE_Y, -29), comment="The alley's south end, off z = -36.")]
    kids.append(group("BackAlley", alley,
                      comment="The back alley behind the east row (x 54..58), reached by the\n"
                              "narrow passages between the buildings and from either end."))
    stalls = []
    n = 0
    for x in (-92, -80):
        for z in range(-22, 26, 8):
            n += 1
            stalls.append(instance("town/stall", "Stall%d" % n, (x, PAVE_Y, z),
                                   rot=(0, 90 if x < -85 else -90, 0),
                                   set_={"Canopy/MeshRenderer.color":
                                         ["#c0392b", "#2e86c1", "#d4ac0d", "#239b56"][n % 4]}))
    for i, z in enumerate((-26, 0, 26)):
        stalls.append(instance("town/tree", "Tree%d" % (i + 1), (-86, PAVE_Y, z)))
        stalls.append(instance("town/bench", "Bench%d" % (i + 1), (-74, PAVE_Y, z + 3),
                               rot=(0, 90, 0)))
    kids.append(group("Market", stalls, comment="The market square, open to the street x = 108."))
    return group("WestMarket", kids,
                 comment="West market: the electronics shop and the corner store face the street\n"
                         "x = 36; their back doors open on the back alley.")


def harbour(rnd):
    kids = [block_ground("Harbour", -30, 30, 42, 102, "Ground"),
            instance("town/places/pawn_shop", "PawnShop", (56, PAVE_Y, 96), rot=(0, 180, 0))]
    hs = [instance("town/building", "Arcade", (0, PAVE_Y + 6, 95), scale=(48, 12, 14),
                   components=[{"type": "MeshRenderer", "color": "#b7a99a",
                                "textureScale": [4, 0.94]}]),
          box("ArcadeWindow", (-16, PAVE_Y + 1.7, 102.05), (12, 1.8, 0.1), LIT, solid=False),
          box("ArcadeWindow2", (16, PAVE_Y + 1.7, 102.05), (12, 1.8, 0.1), LIT, solid=False),
          box("HarborSign", (0, PAVE_Y + 4.2, 102.1), (7, 0.9, 0.1), "#ffffff", solid=False,
              texture="textures/town/signs/harbor.png")]
    for i, x in enumerate((-6, 0, 6)):
        hs.append(instance("town/atm", "ATM%d" % (i + 1), (x, PAVE_Y, 102.3), rot=(0, 180, 0)))
    kids.append(group("HarborStreet", hs,
                      comment="Harbor Street (z = 108): the arcade on its south side holds the\n"
                              "three cash machines ATM1..3, facing the street."))
    docks = [span("Quay", -154, 154, 0, PAVE_Y, 114, QUAY_Z, "#8a8c88"),
             span("QuayWall", -154, 154, 0, 1.3, QUAY_Z, QUAY_Z + 1.2, "#6d6a64"),
             box("QuayWallHigh", (0, 2.5, QUAY_Z + 0.6), (308, 5, 1.2), None, solid=True),
             box("Water", (0, -1.2, QUAY_Z + 60), (320, 0.2, 118), [0.16, 0.27, 0.36],
                 solid=False),
             instance("town/places/warehouse", "Warehouse", (-55, PAVE_Y, 132))]
    cont = []
    cols = ["#2f6e8e", "#8e3b2f", "#3b7a4a", "#a07a2a", "#5a4a7a"]
    n = 0
    for i, x in enumerate((0, 3, 12, 15, 24)):
        for j, z in enumerate((126, 134)):
            n += 1
            cont.append(instance("town/container", "Container%d" % n, (x, PAVE_Y, z),
                                 set_={"Box/MeshRenderer.color": cols[(i + j) % 5]}))
            if (i + j) % 2 == 0:
                n += 1
                cont.append(instance("town/container", "Container%d" % n, (x, PAVE_Y + 2.6, z),
                                     set_={"Box/MeshRenderer.color": cols[(i + j + 2) % 5]}))
    for i, x in enumerate(range(-140, 150, 14)):
        cont.append(instance("town/bollard", "Bollard%d" % (i + 1), (x, PAVE_Y, QUAY_Z - 1)))
    for i, (x, z) in enumerate(((40, 120), (41.4, 120), (40.7, 121.3), (-20, 140), (70, 132))):
        cont.append(instance("town/crate", "Crate%d" % (i + 1), (x, PAVE_Y, z)))
    crane = [box("LegW", (-4, 9, 0), (0.8, 18, 0.8), "#c7922e"),
             box("LegE", (4, 9, 0), (0.8, 18, 0.8), "#c7922e"),
             box("Beam", (0, 18, 6), (9.5, 1.2, 22), "#c7922e", solid=False),
             box("Cab", (0, 16.6, 2), (3, 1.8, 3), "#8a6a2a", solid=False)]
    cont.append(group("Crane", crane, pos=(60, PAVE_Y, 140)))
    for i, x in enumerate((-100, 90, 120)):
        cont.append(instance("town/bench", "Bench%d" % (i + 1), (x, PAVE_Y, QUAY_Z - 3),
                             rot=(0, 180, 0)))
    cont.append(instance("town/building", "FishShed", (110, PAVE_Y + 3, 126), scale=(20, 6, 14),
                         components=[{"type": "MeshRenderer", "color": "#9fb0b8",
                                      "textureScale": [1.6, 0.47]}]))
    docks.append(group("Yard", cont))
    docks.append(anchor("Gate", (-55, PAVE_Y, 116),
                        comment="Where the docks meet Harbor Street, in front of the warehouse."))
    kids.append(group("Docks", docks, comment="The docks north of Harbor Street; the quay edge\n"
                                              "is a wall, with the water beyond it."))
    return group("Harbour", kids,
                 comment="The harbour: Harbor Street with its cash machines, the pawn shop (the\n"
                         "black market) and the docks with the warehouse.")


def downtown(rnd):
    kids = [block_ground("Downtown", 42, 102, -30, 30, "Ground"),
            block_ground("Downtown", 114, 154, -30, 30, "GroundEast"),
            instance("town/places/jewellery_store", "JewelleryStore", (48, PAVE_Y, 12),
                     rot=(0, 90, 0)),
            instance("town/places/office_tower", "OfficeTower", (52, PAVE_Y, -20),
                     rot=(0, 90, 0)),
            instance("town/places/gallery", "Gallery", (128, PAVE_Y, 0), rot=(0, 90, 0)),
            span("GalleryForecourt", 114, 120, PAVE_Y, PAVE_Y + 0.01, -12, 12, "#c9c3b8",
                 solid=False)]
    for i, z in enumerate((-10, 10)):
        kids.append(instance("town/planter", "Planter%d" % (i + 1), (117, PAVE_Y, z),
                             rot=(0, 90, 0)))
    return group("Downtown", kids,
                 comment="Downtown: the jewellery store and the office tower face the street\n"
                         "x = -36, the gallery the street x = -108.")


def hill_road_points():
    pts = [(36, -113), (36, -117), (44, -120.5), (70, -122), (96, -124), (103, -127.5),
           (100, -131.5), (80, -133), (30, -133.5), (0, -134), (-9, -137.5), (-6, -141.5),
           (10, -145.5), (30, -149), (40, -150)]
    # Catmull-Rom through the points, about 3 m a piece.
    out = []
    for k in range(len(pts) - 1):
        p0 = pts[max(k - 1, 0)]
        p1, p2 = pts[k], pts[k + 1]
        p3 = pts[min(k + 2, len(pts) - 1)]
        seg = math.dist(p1, p2)
        n = max(1, int(seg / 3))
        for s in range(n):
            t = s / n
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[i]) + (-p0[i] + p2[i]) * t +
                                    (2 * p0[i] - 5 * p1[i] + 4 * p2[i] - p3[i]) * t2 +
                                    (-p0[i] + 3 * p1[i] - 3 * p2[i] + p3[i]) * t3)
                             for i in range(2)))
    out.append(pts[-1])
    return out


def hill(rnd):
    ang = math.degrees(math.atan2(HILL_Y, HILL_Z0 - HILL_Z1))
    length = math.hypot(HILL_Y, HILL_Z0 - HILL_Z1)
    zc = (HILL_Z0 + HILL_Z1) / 2
    n = (0, math.cos(math.radians(ang)), math.sin(math.radians(ang)))
    kids = [box("Slope", (0, HILL_Y / 2 - n[1] * 0.5, zc - n[2] * 0.5), (310, 1, length),
                "#7d8c64", rot=(ang, 0, 0)),
            span("Plateau", -155, 155, 0, HILL_Y, SOUTH_EDGE, HILL_Z1, "#7f8e66"),
            block_ground("Hill", -30, 30, -102, -42, "GroundFoot"),
            block_ground("Hill", 42, 102, -102, -42, "GroundGarage")]
    pts = hill_road_points()
    road = []
    for k in range(len(pts) - 1):
        (x0, z0), (x1, z1) = pts[k], pts[k + 1]
        y0, y1 = hill_y(z0) + 0.03, hill_y(z1) + 0.03
        dx, dz, dy = x1 - x0, z1 - z0, y1 - y0
        horiz = math.hypot(dx, dz)
        yaw = math.degrees(math.atan2(dx, dz))
        pitch = -math.degrees(math.atan2(dy, horiz))
        road.append(box("Piece%d" % (k + 1), ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2),
                        (7, 0.06, math.hypot(horiz, dy) + 0.6), "#3c3e42", solid=False,
                        rot=(pitch, yaw, 0)))
    road.append(span("PlateauLane", -90, 90, HILL_Y, HILL_Y + 0.03, -153, -147, "#3c3e42",
                     solid=False))
    # Guard rails round the hairpins, lamps on the bends.
    for i, (x, z, yaw) in enumerate(((107, -127.5, 90), (106.5, -121.5, 60), (106, -133.5, 120),
                                     (-13, -137.5, 90), (-12.5, -131.5, 60),
                                     (-12, -143.5, 120))):
        road.append(instance("town/fence", "Rail%d" % (i + 1), (x, hill_y(z), z),
                             rot=(0, yaw, 0)))
    for i, (x, z, yaw) in enumerate(((40, -124.5, 0), (92, -127, -90), (50, -129.5, 180),
                                     (-2, -130, 90), (18, -142, 0), (60, -146, 180))):
        road.append(instance("town/lamp", "Lamp%d" % (i + 1), (x, hill_y(z), z),
                             rot=(0, yaw, 0)))
    trees = []
    for i, (x, z) in enumerate(((-40, -124), (-70, -128), (-100, -120), (-130, -132), (120, -120),
                                (130, -136), (75, -139), (-30, -146), (-110, -160), (110, -165),
                                (-40, -165), (20, -170))):
        trees.append(instance("town/tree", "Tree%d" % (i + 1), (x, hill_y(z), z)))
    garden = [instance("town/planter", "Hedge%d" % (i + 1), (x, HILL_Y, -147.5))
              for i, x in enumerate((-84, -80, -64, -60))]
    garden.append(anchor("Gate", (-72, HILL_Y, -147.5),
                         comment="The mansion's garden gate, off the plateau lane."))
    kids += [group("Road", road, comment="The winding road from the street x = -36 up the slope\n"
                                         "to the plateau lane (z = -150)."),
             group("Trees", trees),
             instance("town/places/mansion", "Mansion", (-72, HILL_Y, -161), rot=(0, 180, 0)),
             group("MansionGarden", garden),
             instance("town/places/villa", "Villa", (64, HILL_Y, -162), rot=(0, 180, 0)),
             instance("town/places/garage", "Garage", (72, PAVE_Y, -97)),
             anchor("RoadFoot", (36, 0, -114)), anchor("RoadTop", (40, HILL_Y, -150))]
    return group("Hill", kids,
                 comment="The hill: the slope and its winding road, the mansion and the\n"
                         "collector's villa on the plateau, the garage at the foot (z = -97).")


def boundary():
    return group("Boundary", [
        span("WallW", -156, -154.5, 0, 4, -30, QUAY_Z + 1.2, "#7a746b"),
        span("WallE", 154.5, 156, 0, 4, -30, QUAY_Z + 1.2, "#7a746b"),
        span("WallWSouth", -156, -154.5, 0, 9, SOUTH_EDGE - 1.5, -30, "#7a746b"),
        span("WallESouth", 154.5, 156, 0, 9, SOUTH_EDGE - 1.5, -30, "#7a746b"),
        span("WallS", -156, 156, 0, 8, SOUTH_EDGE - 1.5, SOUTH_EDGE, "#7a746b")],
        comment="The town's edge: walls round three sides, the quay wall on the fourth.")


def blocks(rnd):
    """Filler buildings round every block that is not laid out by hand."""
    reserved = [(-26, 26, 86, 102.5), (48, 64, 88, 102.5), (40, 56, 4, 20), (40, 64, -32, -8),
                (114, 140, -14, 14), (64, 80, -102.5, -90)]
    areas = {}
    for (i, j), area in AREA_OF_BLOCK.items():
        x0, x1 = XB[i]
        z0, z1 = ZB[j]
        if (i, j) in ((1, 1), (2, 1)):
            continue
        edges = "SNWE"
        if i == 0:
            edges = "SNE"
        if i == 4:
            edges = "SNW"
        b = filler(area, rnd, x0, x1, z0, z1, reserved, edges, label="B%d%d_" % (i, j))
        if not (i == 2 and j == 2) and not (i == 3 and j == 1) and not (i == 4 and j == 1) \
                and not (i == 2 and j == 0) and not (i == 3 and j == 0):
            b.insert(0, block_ground(area, x0, x1, z0, z1, "Ground%d%d" % (i, j)))
        areas.setdefault(area, []).append(group("Block%d%d" % (i, j), b))
    return areas


def town():
    rnd = random.Random(11)
    lamps, cars = lamps_and_cars(rnd, [(-31, -29, -31, 31), (29, 31, -31, 31)])
    areas = blocks(rnd)
    sections = {"Central": central(rnd), "WestMarket": west_market(rnd),
                "Harbour": harbour(rnd), "Downtown": downtown(rnd), "Hill": hill(rnd)}
    for name, grp in sections.items():
        extra = areas.get(name, [])
        if extra:
            grp["children"].append(group("Blocks", extra))
    light = group("Lighting", [
        {"name": "Sun", "rotation": [32, 70, 0],
         "components": [{"type": "DirectionalLight", "color": [1.0, 0.8, 0.6], "intensity": 0.95,
                         "ambient": [0.34, 0.38, 0.5]}]},
        {"name": "Fog", "components": [{"type": "FogSettings", "color": [0.44, 0.48, 0.6],
                                        "mode": "Linear", "start": 30, "end": 150}]}],
        comment="Early evening: a low sun from the west-south-west and blue haze.")
    ground = box("Ground", (0, -0.5, -12), (320, 1, 350), "#3a3c40")
    kids = [light, ground, boundary(), streets(),
            group("Furniture", [lamps, cars]),
            sections["Central"], sections["WestMarket"], sections["Harbour"],
            sections["Downtown"], sections["Hill"]]
    for k in kids:
        mirror_x(k)
    return group("Town", kids)


def mirror_x(obj):
    """Mirrors a laid-out tree across x = 0. The layout above is drawn with east at +x; in the
    engine a viewer facing north (+z) has +x on his left, so east is -x. Mirroring the
    transforms (not the templates) keeps every place the right way round."""
    if "position" in obj:
        obj["position"][0] = round(-obj["position"][0], 3)
    if "rotation" in obj:
        p, y, r = obj["rotation"]
        obj["rotation"] = [p, round(-y, 3) + 0.0, round(-r, 3) + 0.0]
    for c in obj.get("children", []):
        mirror_x(c)


HEADER_TOWN = """The town of the gameplay scene, shared by every mission; instanced once under
Environment. Written first by tools/town/make_town.py; edit it here.

z north, y up, metres; east is -x (facing north, +x is on your left). Streets at
x = -108, -36, 36, 108 and z = -108, -36, 36, 108 (Harbor Street is z = 108). Areas: Central (the square at the origin), WestMarket, Harbour,
Downtown, Hill. Places the missions use: Central/HeistShop, Central/Bank (Vault),
WestMarket/ElectronicsShop (BackDoor, Safe), WestMarket/CornerStore, Harbour/HarborStreet
(ATM1..3), Harbour/PawnShop, Harbour/Docks/Warehouse, Downtown/JewelleryStore,
Downtown/OfficeTower (ExecutiveFloor), Downtown/Gallery, Hill/Mansion (Study),
Hill/Villa (GlassGarage/CarSpot), Hill/Garage (DeliveryPoint).

Colliders are static and on layer 0; furniture, roofs and closed buildings carry a
NavMeshModifier so guards never path over them."""


def write(content, rel, text):
    path = os.path.join(content, "templates", "town", rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "content")
    for make in props.ALL:
        name, header, obj = make()
        write(content, name, template_text(header, obj))
    for make in places.ALL:
        name, header, obj = make()
        write(content, os.path.join("places", name), template_text(header, obj))
    write(content, "town.yaml", template_text(HEADER_TOWN, town()))

    tex = os.path.join(content, "textures", "town")
    os.makedirs(os.path.join(tex, "signs"), exist_ok=True)
    textures.write_png(os.path.join(tex, "facade.png"), 256, 256, textures.facade(3))
    textures.write_png(os.path.join(tex, "dashes.png"), 8, 64, textures.dashes())
    z = textures.zebra()
    textures.write_png(os.path.join(tex, "zebra.png"), 64, 8, z)
    textures.write_png(os.path.join(tex, "zebra_ns.png"), 8, 64,
                       [[z[x][y] for x in range(8)] for y in range(64)])
    textures.write_png(os.path.join(tex, "shutter.png"), 64, 64, textures.shutters())
    for name, text, back, ink in (("heist", "HEIST SUPPLY", "#1d2a4a", "#f2c94c"),
                                  ("bank", "BANK", "#2a2f36", "#e8d9a8"),
                                  ("electronics", "ELECTRONICS", "#12324f", "#7fd3ff"),
                                  ("corner", "CORNER STORE", "#1f4d1f", "#ffffff"),
                                  ("pawn", "PAWN SHOP", "#4a3210", "#ffd27a"),
                                  ("jewellery", "JEWELLERY", "#3a1a48", "#f5e0ff"),
                                  ("gallery", "GALLERY", "#f2efe8", "#222222"),
                                  ("office", "OFFICE TOWER", "#1e2830", "#d8e4ee"),
                                  ("warehouse", "DOCK WAREHOUSE", "#2d3a2d", "#f0f0e0"),
                                  ("garage", "GARAGE", "#3a1e1e", "#ffcf5a"),
                                  ("harbor", "HARBOR STREET", "#1b3346", "#ffffff"),
                                  ("shop", "SHOP", "#333333", "#ffffff")):
        textures.write_png(os.path.join(tex, "signs", name + ".png"), 256, 64,
                           textures.sign(text, back, ink))


if __name__ == "__main__":
    main()
