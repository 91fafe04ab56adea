"""Skinned low-poly figures written as binary glTF (.glb): one continuous body whose vertices
follow the animators' rig (Hips > LegL, LegR, Torso > Head, ArmL, ArmR > Weapon), so a figure
bends at the hips, shoulders and neck instead of coming apart there.

The joints stand where the articulated figures have them (the origin between the feet, facing
+z; Torso 0.92 m up, Head 0.66 m above it, the shoulders 0.56 m above the torso's joint), so the
same clips (content/anim/guard.yaml) pose both. Near a joint the skin is shared half and half
between the two bones it joins. Colours are written as painted (the game's materials read them
as sRGB, like every other colour in its scene files).

Used by make_characters.py; shapes and the file writer are in lowpoly.py.
"""
from lowpoly import Mesh, box, ellipsoid, tube, write_glb as _write

# name, parent, rest translation relative to the parent
JOINTS = [
    ("Hips", None, (0, 0, 0)),
    ("LegL", "Hips", (-0.12, 0.92, 0)),
    ("LegR", "Hips", (0.12, 0.92, 0)),
    ("Torso", "Hips", (0, 0.92, 0)),
    ("Head", "Torso", (0, 0.66, 0)),
    ("ArmL", "Torso", (-0.325, 0.56, 0)),
    ("ArmR", "Torso", (0.325, 0.56, 0)),
    ("Weapon", "ArmR", (0, -0.6, 0.04)),
]
JOINT_INDEX = {j[0]: i for i, j in enumerate(JOINTS)}


def joint_world(name):
    x, y, z = 0.0, 0.0, 0.0
    while name:
        _, parent, t = JOINTS[JOINT_INDEX[name]]
        x, y, z = x + t[0], y + t[1], z + t[2]
        name = parent
    return (x, y, z)


def one(joint):
    return [(joint, 1.0)]


def half(a, b):
    return [(a, 0.5), (b, 0.5)]


def figure_meshes(skin, jacket, trousers, shoes, head, extra):
    """The meshes of one figure, by material. head and extra are (kind, colour) as in
    make_characters.CHARACTERS."""
    m = {k: Mesh(c) for k, c in (("skin", skin), ("jacket", jacket), ("trousers", trousers),
                                  ("shoes", shoes), ("dark", "#1a1a1a"))}
    glove = extra[1] if extra[0] == "gloves" else None
    hands = Mesh(glove) if glove else m["skin"]
    if glove:
        m["gloves"] = hands
    for side, x in (("L", -0.12), ("R", 0.12)):
        leg = "Leg" + side
        tube(m["trousers"], (x, 0), [
            (0.10, 0.068, 0.075, one(leg)),
            (0.50, 0.078, 0.085, one(leg)),
            (0.82, 0.092, 0.1, one(leg)),
            (0.95, 0.098, 0.105, half("Hips", leg)),
        ], cap_top=False)
        box(m["shoes"], (x, 0.05, 0.045), (0.15, 0.1, 0.29), one(leg))
    # Seat of the trousers, then the jacket from the waist to the shoulders.
    tube(m["trousers"], (0, 0), [
        (0.84, 0.2, 0.12, one("Hips")),
        (1.0, 0.205, 0.125, one("Hips")),
    ], sides=10)
    tube(m["jacket"], (0, 0), [
        (0.96, 0.215, 0.13, one("Hips")),
        (1.06, 0.215, 0.13, half("Hips", "Torso")),
        (1.22, 0.225, 0.135, one("Torso")),
        (1.38, 0.245, 0.145, one("Torso")),
        (1.5, 0.225, 0.13, one("Torso")),
        (1.55, 0.12, 0.09, one("Torso")),
    ], sides=10)
    tube(m["skin"], (0, 0), [
        (1.52, 0.055, 0.055, one("Torso")),
        (1.6, 0.052, 0.052, half("Torso", "Head")),
        (1.66, 0.05, 0.05, one("Head")),
    ], sides=8, cap_bottom=False, cap_top=False)
    for side, x in (("L", -0.325), ("R", 0.325)):
        arm = "Arm" + side
        inward = 0.035 if x < 0 else -0.035
        tube(m["jacket"], (x, 0), [
            (0.92, 0.052, 0.058, one(arm)),
            (1.16, 0.06, 0.066, one(arm)),
            (1.38, 0.07, 0.075, one(arm)),
            (1.5, 0.075, 0.08, half("Torso", arm)),
        ])
        # The shoulder: a round cap over where the sleeve meets the chest.
        ellipsoid(m["jacket"], (x + inward, 1.47, 0), (0.09, 0.07, 0.09), half("Torso", arm),
                  rows=4, sides=8, top_only=True)
        box(hands, (x, 0.86, 0.01), (0.085, 0.11, 0.1), one(arm))
    hx, hy, hz = joint_world("Head")
    ellipsoid(m["skin"], (0, hy + 0.14, 0), (0.12, 0.135, 0.12), one("Head"))
    box(m["skin"], (0, hy + 0.12, 0.12), (0.04, 0.06, 0.04), one("Head"))
    for ex in (-0.05, 0.05):
        box(m["dark"], (ex, hy + 0.17, 0.118), (0.035, 0.025, 0.012), one("Head"))
    kind, colour = head
    hw = Mesh(colour)
    if kind == "hood":
        # Round the back and over the top of the head, open at the face.
        ellipsoid(hw, (0, hy + 0.15, -0.05), (0.145, 0.158, 0.13), one("Head"))
    elif kind == "beanie":
        tube(hw, (0, 0), [(hy + 0.2, 0.13, 0.13, one("Head")), (hy + 0.28, 0.12, 0.12, one("Head"))],
             sides=10)
        ellipsoid(hw, (0, hy + 0.28, 0), (0.12, 0.05, 0.12), one("Head"), top_only=True)
    elif kind == "hair":
        ellipsoid(hw, (0, hy + 0.19, -0.02), (0.128, 0.12, 0.128), one("Head"), top_only=True)
    elif kind == "cap":
        ellipsoid(hw, (0, hy + 0.2, 0), (0.128, 0.09, 0.128), one("Head"), top_only=True)
        box(hw, (0, hy + 0.205, 0.16), (0.2, 0.02, 0.12), one("Head"))
    elif kind == "mask":
        ellipsoid(hw, (0, hy + 0.14, 0.002), (0.125, 0.14, 0.124), one("Head"))
        box(m["skin"], (0, hy + 0.17, 0.118), (0.16, 0.05, 0.02), one("Head"))
    m["head"] = hw
    kind, colour = extra
    ex = Mesh(colour)
    if kind == "bag":
        box(ex, (0, 1.3, -0.2), (0.34, 0.4, 0.15), one("Torso"))
    elif kind == "scarf":
        tube(ex, (0, 0.01), [(1.5, 0.13, 0.11, one("Torso")), (1.6, 0.1, 0.09, half("Torso", "Head"))],
             sides=10, cap_bottom=False)
    elif kind == "stripes":
        for sx in (-0.325, 0.325):
            box(ex, (sx, 1.2, 0.075), (0.03, 0.5, 0.012), one("ArmL" if sx < 0 else "ArmR"))
        box(ex, (0, 1.25, 0.142), (0.04, 0.5, 0.012), one("Torso"))
    if ex.tris:
        m["extra"] = ex
    return [mesh for mesh in m.values() if mesh.tris]


def write_glb(path, meshes, name):
    """The figure's meshes over the rig's skin."""
    _write(path, meshes, name, joints=JOINTS, generator="tools/art/make_characters.py")
