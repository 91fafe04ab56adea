"""Building blocks of the town generator: boxes, anchors and walls with openings.

Coordinates are metres, x east, y up, z north. A box is centred on its position; its scale is
its size (the renderer's and the collider's unit box)."""
import math


def v3(x, y, z):
    return [round(x, 3), round(y, 3), round(z, 3)]


def renderer(color, texture=None, tex_scale=None, shape=None):
    r = {"type": "MeshRenderer"}
    if shape:
        r["shape"] = shape
    r["color"] = color
    if texture:
        r["texture"] = texture
    if tex_scale:
        r["textureScale"] = [round(tex_scale[0], 3), round(tex_scale[1], 3)]
    return r


def box(name, center, size, color, solid=True, texture=None, tex_scale=None, rot=None,
        shape=None, extra=None):
    """A drawn box; `solid` adds a static collider of the same size."""
    o = {"name": name, "position": v3(*center)}
    if rot:
        o["rotation"] = [round(a, 3) for a in rot]
    o["scale"] = v3(*size)
    comps = [renderer(color, texture, tex_scale, shape)] if color else []
    if solid:
        comps.append({"type": "BoxCollider"})
    if extra:
        comps += extra
    o["components"] = comps
    return o


def span(name, x0, x1, y0, y1, z0, z1, color, solid=True, **kw):
    """A box given by its extents."""
    return box(name, ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2),
               (abs(x1 - x0), abs(y1 - y0), abs(z1 - z0)), color, solid, **kw)


def anchor(name, pos, rot=None, children=None, comment=None):
    """An empty object that marks a place for later work (gates, loot, guards, cameras)."""
    o = {"name": name, "position": v3(*pos)}
    if rot:
        o["rotation"] = [round(a, 3) for a in rot]
    if children:
        o["children"] = children
    if comment:
        o["comment"] = comment
    return o


def group(name, children, pos=(0, 0, 0), rot=None, comment=None, components=None):
    o = {"name": name}
    if comment:
        o["comment"] = comment
    if any(pos):
        o["position"] = v3(*pos)
    if rot:
        o["rotation"] = [round(a, 3) for a in rot]
    if components:
        o["components"] = components
    o["children"] = children
    return o


def instance(template, name, pos, rot=None, scale=None, components=None, set_=None,
             children=None):
    o = {"template": template, "name": name, "position": v3(*pos)}
    if rot:
        o["rotation"] = [round(a, 3) for a in rot]
    if scale:
        o["scale"] = v3(*scale)
    if components:
        o["components"] = components
    if set_:
        o["set"] = set_
    if children:
        o["children"] = children
    return o


def wall(name, a, b, height, color, thickness=0.3, openings=(), y0=0.0, texture=None,
         tex_per_m=None):
    """An axis-aligned wall from point a to point b (x, z) of `height` above `y0`, with
    openings given as (offset from a along the wall, width, height, sill) - doors have sill 0.
    Returns the wall's boxes: full-height pieces between openings, lintels above them and
    sill pieces below windows."""
    (ax, az), (bx, bz) = a, b
    along_x = abs(bx - ax) >= abs(bz - az)
    length = abs(bx - ax) if along_x else abs(bz - az)
    sign = 1 if (bx - ax if along_x else bz - az) >= 0 else -1

    def piece(label, s0, s1, y_lo, y_hi):
        if s1 - s0 < 1e-3 or y_hi - y_lo < 1e-3:
            return None
        mid = (s0 + s1) / 2
        if along_x:
            cx, cz, sx, sz = ax + sign * mid, az, s1 - s0, thickness
        else:
            cx, cz, sx, sz = ax, az + sign * mid, thickness, s1 - s0
        ts = None
        if texture and tex_per_m:
            ts = ((s1 - s0) * tex_per_m[0], (y_hi - y_lo) * tex_per_m[1])
        return box(label, (cx, y0 + (y_lo + y_hi) / 2, cz), (sx, y_hi - y_lo, sz), color,
                   texture=texture, tex_scale=ts)

    parts = []
    cursor = 0.0
    n = 0
    for off, w, h, sill in sorted(openings):
        s0, s1 = off - w / 2, off + w / 2
        n += 1
        p = piece(name + "_%d" % n, cursor, s0, 0, height)
        if p:
            parts.append(p)
        p = piece(name + "_Over%d" % n, s0, s1, sill + h, height)
        if p:
            parts.append(p)
        if sill > 0:
            p = piece(name + "_Under%d" % n, s0, s1, 0, sill)
            if p:
                parts.append(p)
        cursor = s1
    p = piece(name + ("_%d" % (n + 1) if openings else ""), cursor, length, 0, height)
    if p:
        parts.append(p)
    return parts


def shell(w, d, h, color, openings, floor_color, thickness=0.3, roof_color="#5a5550", y0=0.0,
          roof=True, floor=True):
    """Four outer walls of a w x d footprint centred on the origin, floor slab and roof.
    `openings` maps a face ('S' = -z, 'N' = +z, 'W' = -x, 'E' = +x) to openings as for
    wall(), offsets measured from the face's middle along +x (S, N) or +z (W, E)."""
    t = thickness
    hw, hd = w / 2, d / 2
    parts = []
    if floor:
        parts.append(span("Floor", -hw, hw, y0 - 0.15, y0 + 0.02, -hd, hd, floor_color))

    def shifted(face, length):
        return [(o + length / 2, ow, oh, s) for o, ow, oh, s in openings.get(face, [])]

    parts += wall("WallS", (-hw, -hd + t / 2), (hw, -hd + t / 2), h, color, t,
                  shifted("S", w), y0)
    parts += wall("WallN", (-hw, hd - t / 2), (hw, hd - t / 2), h, color, t, shifted("N", w), y0)
    # The side walls run between the front and back walls; offsets still count from the middle.
    inner = d - 2 * t
    parts += wall("WallW", (-hw + t / 2, -hd + t), (-hw + t / 2, hd - t), h, color, t,
                  [(o + inner / 2, ow, oh, s) for o, ow, oh, s in openings.get("W", [])], y0)
    parts += wall("WallE", (hw - t / 2, -hd + t), (hw - t / 2, hd - t), h, color, t,
                  [(o + inner / 2, ow, oh, s) for o, ow, oh, s in openings.get("E", [])], y0)
    if roof:
        parts.append(span("Roof", -hw - 0.15, hw + 0.15, y0 + h, y0 + h + 0.3, -hd - 0.15,
                          hd + 0.15, roof_color))
    return parts


def yaw_of(dx, dz):
    return math.degrees(math.atan2(dx, dz))
