"""Low-poly meshes for the game's models and a binary glTF (.glb) writer for them.

A Mesh is the triangles of one material: a colour as painted (the game's materials read model
colours as sRGB, like every colour in its scene files), light it gives off (linear, may exceed 1:
written as the emissive colour with KHR_materials_emissive_strength), and per vertex up to four
(joint, weight) pairs when the model has a skin. Shapes are added to a mesh in place; place()
adds a unit shape moved, turned and sized like a scene object (MeshRenderer's sizes: box 1 x 1 x 1,
cylinder 2 tall and 1 across along y, sphere 1 across).

Standard library only.
"""
import json
import math
import struct


class Mesh:
    """Triangles of one material: positions, normals, and up to four (joint, weight) pairs."""

    def __init__(self, colour, emissive=None):
        self.colour = colour
        self.emissive = emissive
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


def cylinder(mesh, weights, sides=12):
    """The unit cylinder: 2 tall along y, 1 across."""
    tube(mesh, (0, 0), [(-1, 0.5, 0.5, weights), (1, 0.5, 0.5, weights)], sides=sides)


def _rotate(v, rot):
    """Turns v by Euler degrees as the game does (R = Rz Ry Rx)."""
    x, y, z = v
    rx, ry, rz = (math.radians(a) for a in rot)
    y, z = y * math.cos(rx) - z * math.sin(rx), y * math.sin(rx) + z * math.cos(rx)
    x, z = x * math.cos(ry) + z * math.sin(ry), -x * math.sin(ry) + z * math.cos(ry)
    x, y = x * math.cos(rz) - y * math.sin(rz), x * math.sin(rz) + y * math.cos(rz)
    return (x, y, z)


def place(mesh, shape, pos, scale, rot=(0, 0, 0), weights=None, sides=12):
    """Adds a unit box, cylinder or sphere scaled, turned and moved like a scene object."""
    weights = weights or [(None, 1.0)]
    part = Mesh(mesh.colour)
    if shape == "Box":
        box(part, (0, 0, 0), (1, 1, 1), weights)
    elif shape == "Cylinder":
        cylinder(part, weights, sides)
    elif shape == "Sphere":
        ellipsoid(part, (0, 0, 0), (0.5, 0.5, 0.5), weights, rows=6, sides=sides)
    else:
        raise ValueError(shape)
    base = len(mesh.pos)
    for p, n, w in zip(part.pos, part.nrm, part.wts):
        q = _rotate(tuple(c * s for c, s in zip(p, scale)), rot)
        mesh.vertex(tuple(a + b for a, b in zip(q, pos)),
                    _norm(_rotate(tuple(c / s for c, s in zip(n, scale)), rot)), w)
    mesh.tris += [(a + base, b + base, c + base) for a, b, c in part.tris]


def _colour(c):
    if isinstance(c, str):
        h = c.lstrip("#")
        return [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)] + [1.0]
    return list(c[:3]) + [c[3] if len(c) > 3 else 1.0]


def _material(mesh):
    m = {"pbrMetallicRoughness": {"baseColorFactor": _colour(mesh.colour), "metallicFactor": 0,
                                  "roughnessFactor": 0.9}}
    if mesh.emissive:
        strength = max(1.0, *mesh.emissive)
        m["emissiveFactor"] = [c / strength for c in mesh.emissive]
        if strength > 1:
            m["extensions"] = {"KHR_materials_emissive_strength": {"emissiveStrength": strength}}
    return m


def write_glb(path, meshes, name, joints=None, generator="tools/art"):
    """Writes the meshes as one mesh node, each a primitive with its material. With joints (a
    list of (name, parent name or None, rest translation from the parent), parents first) the
    file has a skin over one node per joint, and each vertex's weights name those joints."""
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

    index = {j[0]: i for i, j in enumerate(joints or [])}
    primitives, materials = [], []
    for mesh in meshes:
        n = len(mesh.pos)
        pos = b"".join(struct.pack("<3f", *p) for p in mesh.pos)
        lo = [min(p[i] for p in mesh.pos) for i in range(3)]
        hi = [max(p[i] for p in mesh.pos) for i in range(3)]
        attrs = {
            "POSITION": accessor(add(pos, 34962), 5126, n, "VEC3", min=lo, max=hi),
            "NORMAL": accessor(add(b"".join(struct.pack("<3f", *v) for v in mesh.nrm), 34962),
                               5126, n, "VEC3"),
        }
        if joints:
            jbytes, wbytes = bytearray(), bytearray()
            for w in mesh.wts:
                pairs = (list(w) + [(w[0][0], 0.0)] * 4)[:4]
                jbytes += struct.pack("<4H", *(index[j] for j, _ in pairs))
                wbytes += struct.pack("<4f", *(k for _, k in pairs))
            attrs["JOINTS_0"] = accessor(add(bytes(jbytes), 34962), 5123, n, "VEC4")
            attrs["WEIGHTS_0"] = accessor(add(bytes(wbytes), 34962), 5126, n, "VEC4")
        big = n > 65535
        idx = b"".join(struct.pack("<3I" if big else "<3H", *t) for t in mesh.tris)
        primitives.append({"attributes": attrs,
                           "indices": accessor(add(idx, 34963), 5125 if big else 5123,
                                               3 * len(mesh.tris), "SCALAR"),
                           "material": len(materials)})
        materials.append(_material(mesh))
    nodes, roots, doc = [], [], {}
    if joints:
        world = {}
        for j, parent, t in joints:
            p = world.get(parent, (0, 0, 0))
            world[j] = tuple(a + b for a, b in zip(p, t))
        ibm = bytearray()
        for j, _, _ in joints:
            x, y, z = world[j]
            ibm += struct.pack("<16f", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1)
        ibm_acc = accessor(add(bytes(ibm)), 5126, len(joints), "MAT4")
        for j, parent, t in joints:
            node = {"name": j}
            if any(t):
                node["translation"] = list(t)
            kids = [i for i, k in enumerate(joints) if k[1] == j]
            if kids:
                node["children"] = kids
            nodes.append(node)
            if parent is None:
                roots.append(len(nodes) - 1)
        doc["skins"] = [{"joints": list(range(len(joints))), "inverseBindMatrices": ibm_acc,
                         "skeleton": roots[0]}]
    nodes.append({"name": name, "mesh": 0})
    if joints:
        nodes[-1]["skin"] = 0
    roots.append(len(nodes) - 1)
    doc = {
        "asset": {"version": "2.0", "generator": generator},
        "scene": 0,
        "scenes": [{"nodes": roots}],
        "nodes": nodes,
        **doc,
        "meshes": [{"name": name, "primitives": primitives}],
        "materials": materials,
        "buffers": [{"byteLength": len(blob)}],
        "bufferViews": views,
        "accessors": accessors,
    }
    if any(m.get("extensions") for m in materials):
        doc["extensionsUsed"] = ["KHR_materials_emissive_strength"]
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    while len(blob) % 4:
        blob.append(0)
    total = 12 + 8 + len(text) + 8 + len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, total))
        f.write(struct.pack("<I4s", len(text), b"JSON") + text)
        f.write(struct.pack("<I4s", len(blob), b"BIN\0") + bytes(blob))
