#!/usr/bin/env python3
"""What the player holds in first person: the hand in its sleeve and every tool and weapon,
as glTF models: content/models/held/<item>.glb, and content/templates/player/fp_hand.yaml (the
hand, instanced under each held item in camera_rig.yaml).

Each item grips at its origin with the view's forward along +z and its up along +y, the sizes in
metres as seen at arm's length. Colours are as painted, light given off is linear. The parts
are written as one rigid mesh per material: held items do not bend.

    python3 tools/art/make_held_items.py [CONTENT_DIR]
"""
import os
import sys

from lowpoly import Mesh, place, write_glb

SKIN = [0.86, 0.64, 0.5, 1]
GUNMETAL = [0.11, 0.11, 0.12, 1]
BLACK = [0.07, 0.07, 0.075, 1]
WOOD = [0.35, 0.22, 0.12, 1]

# The hand: a fist round the grip, four fingers in two joints each, the thumb over them,
# the cuff of the jacket and its sleeve running back out of view.
HAND = [("Box", (0, -0.012, -0.012), (0.072, 0.082, 0.09), (0, 0, 0), SKIN, None)]
for i, x in enumerate((-0.027, -0.009, 0.009, 0.027)):
    drop = 0.004 * abs(i - 1.5)
    HAND += [
        ("Box", (x, 0.022 - drop, 0.035), (0.017, 0.02, 0.03), (0, 0, 0), SKIN, None),
        ("Box", (x, 0.002 - drop, 0.05), (0.016, 0.03, 0.018), (0, 0, 0), SKIN, None),
    ]
HAND += [
    ("Box", (0.038, 0.024, 0.012), (0.02, 0.019, 0.05), (0, -20, 0), SKIN, None),
    ("Cylinder", (0, -0.02, -0.075), (0.088, 0.02, 0.092), (90, 0, 0), [0.08, 0.08, 0.1, 1], None),
    ("Cylinder", (0.005, -0.045, -0.24), (0.1, 0.15, 0.1), (82, 0, 0), [0.14, 0.15, 0.19, 1], None),
]

# name in the rig, file, parts: (shape, position, scale, rotation, colour, emissive)
ITEMS = [
    ("Knife", "knife", [
        ("Box", (0, 0.005, 0.12), (0.008, 0.03, 0.16), (0, 0, 0), [0.75, 0.77, 0.8, 1], None),
        ("Box", (0, 0, 0.035), (0.012, 0.05, 0.012), (0, 0, 0), [0.2, 0.2, 0.22, 1], None),
        ("Cylinder", (0, -0.005, -0.01), (0.026, 0.04, 0.032), (90, 0, 0), [0.2, 0.13, 0.08, 1], None),
    ]),
    ("Universal Hacking Tool", "hacking_tool", [
        ("Box", (0, 0.01, 0.05), (0.085, 0.022, 0.13), (0, 0, 0), [0.17, 0.19, 0.22, 1], None),
        ("Box", (0, 0.0225, 0.065), (0.066, 0.004, 0.08), (0, 0, 0), [0.1, 0.5, 0.9, 1], (0.15, 0.7, 1.3)),
        ("Cylinder", (-0.03, 0.03, 0.115), (0.008, 0.025, 0.008), (0, 0, 0), [0.08, 0.08, 0.08, 1], None),
        ("Sphere", (-0.03, 0.057, 0.115), (0.012, 0.012, 0.012), (0, 0, 0), [0.9, 0.2, 0.15, 1], (1.2, 0.2, 0.1)),
    ]),
    ("Lock Picker", "lock_picker", [
        ("Box", (0, 0, 0.0), (0.03, 0.03, 0.09), (0, 0, 0), [0.25, 0.22, 0.2, 1], None),
        ("Box", (0, 0.005, 0.1), (0.004, 0.006, 0.12), (0, 0, 0), [0.85, 0.7, 0.3, 1], None),
        ("Box", (0, 0.011, 0.158), (0.004, 0.01, 0.004), (0, 0, 0), [0.85, 0.7, 0.3, 1], None),
        ("Box", (0.012, -0.008, 0.085), (0.004, 0.004, 0.09), (0, 0, 0), [0.8, 0.8, 0.82, 1], None),
    ]),
    ("ATM Hacking Device", "atm_device", [
        ("Box", (0, 0.015, 0.05), (0.11, 0.05, 0.12), (0, 0, 0), [0.22, 0.24, 0.2, 1], None),
        ("Box", (0, 0.041, 0.03), (0.08, 0.004, 0.05), (0, 0, 0), [0.08, 0.08, 0.08, 1], None),
        ("Box", (-0.035, 0.041, 0.085), (0.012, 0.006, 0.012), (0, 0, 0), [0.3, 0.9, 0.4, 1], (0.3, 1.4, 0.4)),
        ("Box", (0.0, 0.041, 0.085), (0.04, 0.004, 0.02), (0, 0, 0), [0.1, 0.3, 0.15, 1], (0.1, 0.5, 0.2)),
        ("Cylinder", (0.03, 0.01, 0.14), (0.006, 0.03, 0.006), (90, 0, 0), [0.05, 0.05, 0.05, 1], None),
    ]),
    ("Stethoscope", "stethoscope", [
        ("Cylinder", (0, 0.0, 0.06), (0.05, 0.0075, 0.05), (90, 0, 0), [0.75, 0.76, 0.78, 1], None),
        ("Cylinder", (0.0, -0.01, 0.0), (0.012, 0.06, 0.012), (90, 0, 0), [0.6, 0.12, 0.15, 1], None),
    ]),
    ("Flashlight", "flashlight", [
        ("Cylinder", (0, 0, 0.06), (0.035, 0.09, 0.035), (90, 0, 0), [0.2, 0.2, 0.22, 1], None),
        ("Cylinder", (0, 0, 0.142), (0.048, 0.012, 0.048), (90, 0, 0), [0.25, 0.25, 0.27, 1], None),
        ("Cylinder", (0, 0, 0.155), (0.042, 0.003, 0.042), (90, 0, 0), [1, 0.95, 0.8, 1], (1.2, 1.1, 0.9)),
    ]),
    ("Pistol", "pistol", [
        ("Box", (0, 0.045, 0.06), (0.032, 0.038, 0.19), (0, 0, 0), GUNMETAL, None),
        ("Box", (0, -0.005, -0.005), (0.03, 0.1, 0.045), (-15, 0, 0), BLACK, None),
        ("Box", (0, 0.012, 0.035), (0.008, 0.02, 0.04), (0, 0, 0), BLACK, None),
        ("Box", (0, 0.067, 0.145), (0.006, 0.008, 0.008), (0, 0, 0), BLACK, None),
        ("Cylinder", (0, 0.05, 0.156), (0.012, 0.002, 0.012), (90, 0, 0), [0.02, 0.02, 0.02, 1], None),
    ]),
    ("Compact SMG", "compact_smg", [
        ("Box", (0, 0.04, 0.07), (0.045, 0.06, 0.24), (0, 0, 0), [0.13, 0.13, 0.15, 1], None),
        ("Cylinder", (0, 0.05, 0.22), (0.016, 0.04, 0.016), (90, 0, 0), [0.08, 0.08, 0.08, 1], None),
        ("Box", (0, -0.03, 0.09), (0.025, 0.1, 0.035), (0, 0, 0), [0.08, 0.08, 0.09, 1], None),
        ("Box", (0, -0.005, -0.01), (0.03, 0.09, 0.04), (-15, 0, 0), BLACK, None),
        ("Box", (0, 0.078, 0.03), (0.01, 0.016, 0.03), (0, 0, 0), BLACK, None),
    ]),
    ("Shotgun", "shotgun", [
        ("Cylinder", (0, 0.05, 0.3), (0.028, 0.26, 0.028), (90, 0, 0), [0.1, 0.1, 0.11, 1], None),
        ("Cylinder", (0, 0.025, 0.28), (0.022, 0.2, 0.022), (90, 0, 0), [0.08, 0.08, 0.085, 1], None),
        ("Box", (0, 0.02, 0.28), (0.045, 0.04, 0.16), (0, 0, 0), WOOD, None),
        ("Box", (0, 0.04, 0.04), (0.045, 0.06, 0.14), (0, 0, 0), [0.12, 0.12, 0.13, 1], None),
        ("Box", (0, 0.0, -0.08), (0.04, 0.07, 0.16), (8, 0, 0), WOOD, None),
    ]),
    ("Rifle", "rifle", [
        ("Box", (0, 0.04, 0.08), (0.045, 0.07, 0.3), (0, 0, 0), [0.2, 0.22, 0.18, 1], None),
        ("Cylinder", (0, 0.05, 0.38), (0.016, 0.15, 0.016), (90, 0, 0), [0.08, 0.08, 0.08, 1], None),
        ("Box", (0, -0.04, 0.12), (0.03, 0.12, 0.05), (12, 0, 0), [0.1, 0.1, 0.1, 1], None),
        ("Box", (0, -0.005, -0.01), (0.03, 0.09, 0.04), (-15, 0, 0), [0.1, 0.1, 0.1, 1], None),
        ("Box", (0, 0.085, 0.06), (0.02, 0.02, 0.12), (0, 0, 0), [0.1, 0.1, 0.1, 1], None),
    ]),
    ("Scoped Rifle", "scoped_rifle", [
        ("Box", (0, 0.04, 0.1), (0.045, 0.07, 0.36), (0, 0, 0), [0.1, 0.12, 0.1, 1], None),
        ("Cylinder", (0, 0.05, 0.48), (0.016, 0.2, 0.016), (90, 0, 0), [0.07, 0.07, 0.07, 1], None),
        ("Cylinder", (0, 0.1, 0.1), (0.035, 0.09, 0.035), (90, 0, 0), [0.05, 0.05, 0.06, 1], None),
        ("Cylinder", (0, 0.1, 0.192), (0.045, 0.012, 0.045), (90, 0, 0), [0.05, 0.05, 0.06, 1], None),
        ("Cylinder", (0, 0.1, 0.199), (0.038, 0.002, 0.038), (90, 0, 0), [0.2, 0.35, 0.5, 1], (0.05, 0.1, 0.16)),
        ("Box", (0, -0.005, -0.01), (0.03, 0.09, 0.04), (-15, 0, 0), [0.1, 0.1, 0.1, 1], None),
    ]),
]


def meshes_of(parts):
    """One mesh per colour and light: the parts sharing a material are one primitive."""
    by = {}
    for shape, pos, scale, rot, colour, emissive in parts:
        key = (tuple(colour), emissive)
        if key not in by:
            by[key] = Mesh(colour, emissive)
        place(by[key], shape, pos, scale, rot)
    return list(by.values())


HAND_TEMPLATE = """# A first-person hand in its jacket sleeve, gripping at its origin (the view's forward is +z,
# its right -x). Written by tools/art/make_held_items.py (models/held/hand.glb): run it again
# rather than editing here. Instanced under each held item's model in camera_rig.yaml; it casts
# no shadow, so the hands never darken what the player looks at.
object:
  name: Hand
  components: [{type: MeshRenderer, model: models/held/hand.glb, castShadows: false}]
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content")
    out = os.path.join(content, "models", "held")
    os.makedirs(out, exist_ok=True)
    gen = "tools/art/make_held_items.py"
    write_glb(os.path.join(out, "hand.glb"), meshes_of(HAND), "Hand", generator=gen)
    print(os.path.join(out, "hand.glb"))
    for name, file, parts in ITEMS:
        path = os.path.join(out, file + ".glb")
        write_glb(path, meshes_of(parts), name, generator=gen)
        print(path)
    path = os.path.join(content, "templates", "player", "fp_hand.yaml")
    with open(path, "w") as f:
        f.write(HAND_TEMPLATE)
    print(path)


if __name__ == "__main__":
    main()
