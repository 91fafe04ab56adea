"""The reusable templates of the town: street pieces, street furniture and building shells.
Each function returns (file name under templates/town/, header comment, root object)."""
from parts import anchor, box, group, shell, span, wall

LIT = [1.8, 1.5, 0.95]          # a lit window: brighter than white so it reads lit in shade
LAMP_LIGHT = [2.6, 2.3, 1.6]
GLASS = "#26323e"
WALKABLE_NO = {"type": "NavMeshModifier", "walkable": False}


def street():
    kids = [
        span("PavementW", -6, -3.5, 0, 0.15, -30, 30, "#8d8a84"),
        span("PavementE", 3.5, 6, 0, 0.15, -30, 30, "#8d8a84"),
        span("KerbW", -3.62, -3.5, 0, 0.16, -30, 30, "#b4b0a8", solid=False),
        span("KerbE", 3.5, 3.62, 0, 0.16, -30, 30, "#b4b0a8", solid=False),
        box("CentreLine", (0, 0.01, 0), (0.16, 0.02, 60), "#ffffff", solid=False,
            texture="textures/town/dashes.png", tex_scale=(1, 10)),
    ]
    return ("street.yaml",
            "A street piece 60 m long along z: a 7 m roadway (the town's ground) between two\n"
            "2.5 m pavements raised 0.15 m, and a dashed centre line. Scale z for other lengths;\n"
            "rotate 90 degrees for east-west streets.",
            group("Street", kids))


def crossing():
    kids = []
    for sx in (-1, 1):
        for sz in (-1, 1):
            kids.append(span("Corner%s%s" % ("W" if sx < 0 else "E", "S" if sz < 0 else "N"),
                             sx * 3.5, sx * 6, 0, 0.15, sz * 3.5, sz * 6, "#8d8a84"))
    # Zebra crossings on the four approaches, just outside the junction.
    for label, cx, cz, sx, sz, ts in (("ZebraN", 0, 8, 7, 2.6, (4, 1)),
                                      ("ZebraS", 0, -8, 7, 2.6, (4, 1)),
                                      ("ZebraE", 8, 0, 2.6, 7, (1, 4)),
                                      ("ZebraW", -8, 0, 2.6, 7, (1, 4))):
        tex = "textures/town/zebra.png" if sx > sz else "textures/town/zebra_ns.png"
        kids.append(box(label, (cx, 0.02, cz), (sx, 0.02, sz), "#ffffff", solid=False,
                        texture=tex, tex_scale=(1, 1)))
    return ("crossing.yaml",
            "A street junction 12 m x 12 m: the four pavement corners and zebra crossings on\n"
            "the approaches.",
            group("Crossing", kids))


def lamp():
    kids = [
        box("Post", (0, 2.5, 0), (0.14, 5, 0.14), "#30343a"),
        box("Arm", (0, 4.95, 0.6), (0.08, 0.08, 1.3), "#30343a", solid=False),
        box("Light", (0, 4.8, 1.15), (0.3, 0.16, 0.5), LAMP_LIGHT, solid=False),
    ]
    return ("lamp.yaml",
            "A street lamp, 5 m; its arm and light reach along +z (point it at the road).",
            group("Lamp", kids, components=[WALKABLE_NO]))


def bench():
    kids = [
        box("Seat", (0, 0.45, 0), (1.8, 0.08, 0.5), "#7a5433"),
        box("Back", (0, 0.8, 0.22), (1.8, 0.45, 0.06), "#7a5433", solid=False),
        box("LegL", (-0.75, 0.22, 0), (0.08, 0.44, 0.45), "#2e2e30", solid=False),
        box("LegR", (0.75, 0.22, 0), (0.08, 0.44, 0.45), "#2e2e30", solid=False),
    ]
    return ("bench.yaml", "A park bench, 1.8 m; its back on the +z side.",
            group("Bench", kids, components=[WALKABLE_NO]))


def bin_():
    kids = [box("Body", (0, 0.5, 0), (0.5, 1.0, 0.5), "#3d5a40"),
            box("Lid", (0, 1.02, 0), (0.6, 0.05, 0.6), "#2c2c2c", solid=False)]
    return ("bin.yaml", "A litter bin, 1 m.", group("Bin", kids, components=[WALKABLE_NO]))


def tree():
    # A low-poly crown: two boxes turned against each other read as a rounded canopy at a
    # fraction of a sphere's vertices.
    kids = [box("Trunk", (0, 1.5, 0), (0.3, 3, 0.3), "#5b4330"),
            box("Crown", (0, 4.3, 0), (2.6, 2.4, 2.6), "#3f6b38", solid=False, rot=(0, 45, 0)),
            box("Crown2", (0, 4.4, 0), (2.9, 1.8, 2.9), "#4a7a40", solid=False),
            box("Top", (0, 5.6, 0), (1.6, 0.9, 1.6), "#467540", solid=False, rot=(0, 20, 0))]
    return ("tree.yaml", "A street tree, about 6 m; only the trunk blocks.",
            group("Tree", kids, components=[WALKABLE_NO]))


def car():
    kids = [
        box("Body", (0, 0.62, 0), (1.8, 0.62, 4.3), "#8a2d2d", solid=False),
        box("Cabin", (0, 1.2, -0.2), (1.6, 0.56, 2.3), GLASS, solid=False),
        box("Roof", (0, 1.5, -0.2), (1.5, 0.06, 2.0), "#8a2d2d", solid=False),
        box("LightL", (-0.6, 0.7, 2.16), (0.35, 0.14, 0.02), LIT, solid=False),
        box("LightR", (0.6, 0.7, 2.16), (0.35, 0.14, 0.02), LIT, solid=False),
        box("TailL", (-0.6, 0.72, -2.16), (0.35, 0.12, 0.02), "#b01818", solid=False),
        box("TailR", (0.6, 0.72, -2.16), (0.35, 0.12, 0.02), "#b01818", solid=False),
        box("Hull", (0, 0.8, 0), (1.85, 1.5, 4.35), None, solid=True),
    ]
    for label, x, z in (("WheelFL", -0.85, 1.35), ("WheelFR", 0.85, 1.35),
                        ("WheelRL", -0.85, -1.35), ("WheelRR", 0.85, -1.35)):
        kids.append(box(label, (x, 0.34, z), (0.24, 0.68, 0.68), "#1b1b1d", solid=False))
    return ("car.yaml",
            "A parked car body, 4.3 m long, its front along +z; one box collider for the hull.\n"
            "Colour it with set: {Body/MeshRenderer.color: ..., Roof/MeshRenderer.color: ...}.",
            group("Car", kids, components=[WALKABLE_NO]))


def fence():
    kids = [box("Rail", (0, 0.95, 0), (6, 0.08, 0.06), "#4a4d52", solid=False),
            box("RailLow", (0, 0.35, 0), (6, 0.08, 0.06), "#4a4d52", solid=False),
            box("Posts", (0, 0.6, 0), (6, 1.2, 0.08), None, solid=True)]
    for i in range(5):
        kids.append(box("Post%d" % (i + 1), (-3 + i * 1.5, 0.6, 0), (0.08, 1.2, 0.08),
                        "#4a4d52", solid=False))
    return ("fence.yaml", "A fence panel 6 m long along x, 1.2 m high; it blocks as one box.",
            group("Fence", kids, components=[WALKABLE_NO]))


def stairs():
    """A flight rising 4 m over 8 m along +z, 2 m wide: drawn steps on a walkable ramp."""
    import math
    kids = []
    steps = 16
    for i in range(steps):
        kids.append(box("Step%d" % (i + 1), (0, (i + 1) * 0.125, (i + 0.5) * 0.5),
                        (2, (i + 1) * 0.25, 0.5), "#9a958c", solid=False))
    # One sloped box carries the walker and the navigation mesh: its top face runs from the
    # foot of the first step to the top of the last.
    ang = math.degrees(math.atan2(4, 8))
    length = math.hypot(8, 4)
    cy = 2 - math.cos(math.radians(ang)) * 0.15
    cz = 4 + math.sin(math.radians(ang)) * 0.15
    kids.append(box("Ramp", (0, cy, cz), (2, 0.3, length), None, solid=True, rot=(-ang, 0, 0)))
    return ("stairs.yaml",
            "A flight of 16 steps rising 4 m over 8 m along +z, 2 m wide, from its origin at the\n"
            "foot. One sloped box collider under the steps is what walkers and the navigation\n"
            "mesh stand on (27 degrees).",
            group("Stairs", kids))


def building():
    kids = [span("Parapet", -0.51, 0.51, 0.5, 0.53, -0.51, 0.51, "#4f4b47", solid=False)]
    root = {"name": "Building", "position": [0, 0, 0],
            "components": [{"type": "MeshRenderer", "color": "#d8cbb8",
                            "texture": "textures/town/facade.png", "textureScale": [1, 1]},
                           {"type": "BoxCollider"}, WALKABLE_NO],
            "children": kids}
    return ("building.yaml",
            "A closed building: a box of windows under a parapet. Set its size with scale (the\n"
            "root is centred, so y = height / 2), its tint with the MeshRenderer colour and the\n"
            "window grid with textureScale (about width / 12, height / 12.8). Not walkable on top.",
            root)


def shop_front():
    """A 12 m x 12 m shop on one floor facing -z: front door, back door, lit window, awning
    and a name board."""
    w, d, h = 12, 12, 4.5
    ops = {"S": [(3, 1.8, 2.6, 0)], "N": [(-3, 1.6, 2.4, 0)]}
    kids = shell(w, d, h, "#c9b79c", ops, "#6f675e", roof_color="#55504b")
    kids[-1]["components"].append(WALKABLE_NO)
    kids += [
        box("Window", (-2.2, 1.9, -6.04), (5.2, 2.2, 0.08), LIT, solid=False),
        box("WindowFrame", (-2.2, 1.9, -6.02), (5.5, 2.5, 0.04), "#3a3632", solid=False),
        box("Awning", (0, 3.25, -6.7), (11, 0.12, 1.4), "#8c2f2f", solid=False, rot=(-12, 0, 0)),
        box("Sign", (0, 3.95, -6.08), (7, 0.85, 0.1), "#ffffff", solid=False,
            texture="textures/town/signs/shop.png"),
        box("Step", (3, 0.07, -6.35), (2.2, 0.14, 0.7), "#8d8a84"),
        anchor("FrontDoor", (3, 0, -6)),
        anchor("BackDoor", (-3, 0, 6)),
        anchor("Interior", (0, 0, 0)),
    ]
    return ("shop_front.yaml",
            "A shop of 12 m x 12 m on one floor, 4.5 m high, its front facing -z: a 1.8 m front\n"
            "door (anchor FrontDoor), a 1.6 m back door (BackDoor), a lit window, an awning and a\n"
            "name board (Sign: set its texture). The instance adds the interior as children.\n"
            "Origin: the middle of the floor at ground level.",
            group("Shop", kids))


def atm():
    kids = [box("Body", (0, 0.9, 0), (0.9, 1.8, 0.5), "#5a6370"),
            box("Screen", (0, 1.25, -0.26), (0.5, 0.32, 0.02), [0.6, 1.4, 1.9], solid=False),
            box("Keypad", (0, 0.95, -0.3), (0.4, 0.05, 0.18), "#2b2f35", solid=False),
            box("Header", (0, 1.72, -0.27), (0.9, 0.16, 0.04), [1.8, 1.2, 0.4], solid=False)]
    return ("atm.yaml", "A cash machine, its screen facing -z.",
            group("ATM", kids, components=[WALKABLE_NO]))


def stall():
    kids = [box("Table", (0, 0.45, 0), (3, 0.9, 1.4), "#8a6a46"),
            box("Canopy", (0, 2.45, 0), (3.4, 0.1, 2.0), "#c0392b", solid=False, rot=(8, 0, 0)),
            box("Goods", (0, 1.0, 0), (2.6, 0.2, 1.0), "#d9a23a", solid=False)]
    for label, x, z in (("PoleFL", -1.55, -0.8), ("PoleFR", 1.55, -0.8),
                        ("PoleBL", -1.55, 0.8), ("PoleBR", 1.55, 0.8)):
        kids.append(box(label, (x, 1.2, z), (0.06, 2.4, 0.06), "#3b3b3b", solid=False))
    return ("stall.yaml", "A market stall, 3 m: a table under a canopy; the table blocks.",
            group("Stall", kids, components=[WALKABLE_NO]))


def crate():
    return ("crate.yaml", "A wooden crate, 1.2 m.",
            box("Crate", (0, 0.6, 0), (1.2, 1.2, 1.2), "#9c7a4c", extra=[WALKABLE_NO]))


def container():
    kids = [box("Box", (0, 1.3, 0), (2.44, 2.6, 6.1), "#2f6e8e"),
            box("Doors", (0, 1.3, 3.06), (2.3, 2.4, 0.04), "#26566f", solid=False)]
    return ("container.yaml",
            "A shipping container, 6.1 m along z; tint Box/MeshRenderer.color.",
            group("Container", kids, components=[WALKABLE_NO]))


def bollard():
    return ("bollard.yaml", "A mooring bollard on the quay.",
            box("Bollard", (0, 0.35, 0), (0.4, 0.7, 0.4), "#2a2a2c", extra=[WALKABLE_NO]))


def planter():
    kids = [box("Box", (0, 0.3, 0), (2, 0.6, 1), "#77736c"),
            box("Hedge", (0, 0.85, 0), (1.8, 0.5, 0.8), "#3d6a35", solid=False)]
    return ("planter.yaml", "A planter with a low hedge, 2 m.",
            group("Planter", kids, components=[WALKABLE_NO]))


ALL = [street, crossing, lamp, bench, bin_, tree, car, fence, stairs, building, shop_front, atm,
       stall, crate, container, bollard, planter]
