"""Skinned low-poly figures written as binary glTF (.glb): one continuous body whose vertices
follow the animators' rig (Hips > LegL, LegR, Torso > Head, ArmL, ArmR > Weapon), so a figure
bends at the hips, shoulders and neck instead of coming apart there.

The joints stand where the articulated figures have them (the origin between the feet, facing
+z; Torso 0.92 m up, Head 0.66 m above it, the shoulders 0.56 m above the torso's joint), so the
same clips (content/anim/guard.yaml) pose both. Near a joint the skin is shared half and half
between the two bones it joins. Colours are written as painted (the game's materials read them
as sRGB, like every other colour in its scene files).

Used by make_characters.py; nothing here depends on anything but the standard library.
"""
import json
import math
import struct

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


class Mesh:
    """Triangles of one material: positions, normals, and up to four (joint, weight) pairs."""

    def __init__(self, colour):
        self.colour = colour
        self.pos, self.nrm, self.wts, self.tris = [], [], [], []

    def vertex(self, p, n, weights):
        self.pos.append(p)
        self.nrm.append(n)
        self.wts.append(weights)
        return len(self.pos) - 1


def _norm(v):
    d = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / d for c in v)


def tube(mesh, centre_xz, rings, sides=8, cap_top=True, cap_bottom=True, forward=0.0):
    """A closed tube along y: rings is a list of (y, radius_x, radius_z, weights), bottom up.
    Smooth normals round the sides, flat caps."""
    cx, cz = centre_xz
    cz += forward
    ids = []
    for y, rx, rz, w in rings:
        row = []
        for s in range(sides):
            a = 2 * math.pi * s / sides
            c, si = math.cos(a), math.sin(a)
            row.append(mesh.vertex((cx + rx * c, y, cz + rz * si), _norm((c / rx, 0, si / rz)), w))
        ids.append(row)
    for r in range(len(rings) - 1):
        lo, hi = ids[r], ids[r + 1]
        for s in range(sides):
            t = (s + 1) % sides
            mesh.tris += [(lo[s], hi[t], lo[t]), (lo[s], hi[s], hi[t])]
    for end, up in ((0, -1), (len(rings) - 1, 1)):
        if (up < 0 and not cap_bottom) or (up > 0 and not cap_top):
            continue
        y, rx, rz, w = rings[end]
        centre = mesh.vertex((cx, y, cz), (0, up, 0), w)
        rim = [mesh.vertex((cx + rx * math.cos(2 * math.pi * s / sides), y,
                            cz + rz * math.sin(2 * math.pi * s / sides)), (0, up, 0), w)
               for s in range(sides)]
        for s in range(sides):
            t = (s + 1) % sides
            mesh.tris.append((centre, rim[t], rim[s]) if up > 0 else (centre, rim[s], rim[t]))


def box(mesh, centre, size, weights):
    """An axis-aligned box with flat faces."""
    cx, cy, cz = centre
    hx, hy, hz = (s / 2 for s in size)
    faces = [
        ((1, 0, 0), [(1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)]),
        ((-1, 0, 0), [(-1, -1, 1), (-1, 1, 1), (-1, 1, -1), (-1, -1, -1)]),
        ((0, 1, 0), [(-1, 1, -1), (-1, 1, 1), (1, 1, 1), (1, 1, -1)]),
        ((0, -1, 0), [(-1, -1, 1), (-1, -1, -1), (1, -1, -1), (1, -1, 1)]),
        ((0, 0, 1), [(-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)]),
        ((0, 0, -1), [(1, -1, -1), (-1, -1, -1), (-1, 1, -1), (1, 1, -1)]),
    ]
    for n, corners in faces:
        ids = [mesh.vertex((cx + a * hx, cy + b * hy, cz + c * hz), n, weights)
               for a, b, c in corners]
        mesh.tris += [(ids[0], ids[1], ids[2]), (ids[0], ids[2], ids[3])]


def ellipsoid(mesh, centre, radii, weights, rows=6, sides=10, top_only=False):
    """A low-poly ellipsoid (or its upper half) with smooth normals."""
    cx, cy, cz = centre
    rx, ry, rz = radii
    first = rows // 2 if top_only else 0
    grid = []
    for r in range(first, rows + 1):
        phi = math.pi * r / rows - math.pi / 2  # -90 (bottom) .. 90 (top)
        row = []
        for s in range(sides):
            a = 2 * math.pi * s / sides
            n = (math.cos(phi) * math.cos(a), math.sin(phi), math.cos(phi) * math.sin(a))
            p = (cx + rx * n[0], cy + ry * n[1], cz + rz * n[2])
            row.append(mesh.vertex(p, _norm((n[0] / rx, n[1] / ry, n[2] / rz)), weights))
        grid.append(row)
    for r in range(len(grid) - 1):
        lo, hi = grid[r], grid[r + 1]
        for s in range(sides):
            t = (s + 1) % sides
            mesh.tris += [(lo[s], hi[t], lo[t]), (lo[s], hi[s], hi[t])]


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


def _colour(hexcode):
    h = hexcode.lstrip("#")
    return [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)] + [1.0]


def write_glb(path, meshes, name):
    """One node per joint, one mesh node with every material as a primitive, one skin."""
    blob = bytearray()
    views, accessors = [], []

    def add(data, target=None):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data)})
        if target:
            views[-1]["target"] = target
        blob.extend(data)
        return len(views) - 1

    def accessor(view, ctype, count, kind, **extra):
        accessors.append(dict(bufferView=view, componentType=ctype, count=count, type=kind, **extra))
        return len(accessors) - 1

    primitives, materials = [], []
    for mesh in meshes:
        n = len(mesh.pos)
        pos = b"".join(struct.pack("<3f", *p) for p in mesh.pos)
        lo = [min(p[i] for p in mesh.pos) for i in range(3)]
        hi = [max(p[i] for p in mesh.pos) for i in range(3)]
        joints, weights = bytearray(), bytearray()
        for w in mesh.wts:
            pairs = (list(w) + [(w[0][0], 0.0)] * 4)[:4]
            joints += struct.pack("<4H", *(JOINT_INDEX[j] for j, _ in pairs))
            weights += struct.pack("<4f", *(k for _, k in pairs))
        idx = b"".join(struct.pack("<3H", *t) for t in mesh.tris)
        attrs = {
            "POSITION": accessor(add(pos, 34962), 5126, n, "VEC3", min=lo, max=hi),
            "NORMAL": accessor(add(b"".join(struct.pack("<3f", *v) for v in mesh.nrm), 34962),
                               5126, n, "VEC3"),
            "JOINTS_0": accessor(add(bytes(joints), 34962), 5123, n, "VEC4"),
            "WEIGHTS_0": accessor(add(bytes(weights), 34962), 5126, n, "VEC4"),
        }
        primitives.append({"attributes": attrs,
                           "indices": accessor(add(idx, 34963), 5123, 3 * len(mesh.tris), "SCALAR"),
                           "material": len(materials)})
        materials.append({"pbrMetallicRoughness": {"baseColorFactor": _colour(mesh.colour),
                                                   "metallicFactor": 0, "roughnessFactor": 0.9}})
    ibm = bytearray()
    for j, _, _ in JOINTS:
        x, y, z = joint_world(j)
        ibm += struct.pack("<16f", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1)
    ibm_acc = accessor(add(bytes(ibm)), 5126, len(JOINTS), "MAT4")
    nodes = []
    for j, parent, t in JOINTS:
        node = {"name": j}
        if any(t):
            node["translation"] = list(t)
        kids = [i for i, k in enumerate(JOINTS) if k[1] == j]
        if kids:
            node["children"] = kids
        nodes.append(node)
    nodes.append({"name": name, "mesh": 0, "skin": 0})
    doc = {
        "asset": {"version": "2.0", "generator": "tools/art/make_characters.py"},
        "scene": 0,
        "scenes": [{"nodes": [0, len(nodes) - 1]}],
        "nodes": nodes,
        "skins": [{"joints": list(range(len(JOINTS))), "inverseBindMatrices": ibm_acc,
                   "skeleton": 0}],
        "meshes": [{"name": name, "primitives": primitives}],
        "materials": materials,
        "buffers": [{"byteLength": len(blob)}],
        "bufferViews": views,
        "accessors": accessors,
    }
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    while len(blob) % 4:
        blob.append(0)
    total = 12 + 8 + len(text) + 8 + len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, total))
        f.write(struct.pack("<I4s", len(text), b"JSON") + text)
        f.write(struct.pack("<I4s", len(blob), b"BIN\0") + bytes(blob))
