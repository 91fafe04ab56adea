#!/usr/bin/env python3
"""The player's characters and the guards' bodies: content/templates/characters/<name>.yaml with
content/models/characters/<name>.glb, and content/templates/guards/guard_body.yaml.

Both follow the rig the animators know (see content/anim/guard.yaml): Body (its Animator) > Hips >
LegL, LegR, Torso > Head, ArmL, ArmR, joints at the same places, the origin between the feet on
the ground, facing +z. The store's characters are skinned models (skinned_figure.py): one body
that bends at its joints. The guards' body is an articulated figure of boxes, spheres and
cylinders, every limb's origin at its joint and the limb hanging along -y, whose torch, weapon
and muzzle the guards' own code finds by name. What differs between characters is the outfit:
skin, jacket, trousers, shoes, what is on the head, and an extra (a bag, a scarf, gloves).

    python3 tools/art/make_characters.py [CONTENT_DIR]
"""
import os
import sys

import skinned_figure

# name, what it is, skin, jacket, trousers, shoes, head (kind, colour), extra (kind, colour)
CHARACTERS = [
    ("robber_grey", "the starting robber: a grey hoodie and jeans",
     "#c89f7c", "#6c7078", "#2c3f5c", "#202022", ("hood", "#5c6068"), ("gloves", "#18181a")),
    ("robber_orange", "an orange work jacket and a knitted cap",
     "#b7855f", "#c8661e", "#3a3a3e", "#3a2a1c", ("beanie", "#2a2a2e"), ("bag", "#3c4a2c")),
    ("robber_green", "a green bomber jacket, short hair",
     "#e0b896", "#2f6b3f", "#1e2226", "#101012", ("hair", "#3a2616"), ("scarf", "#b0a070")),
    ("robber_blue", "a blue tracksuit and a cap",
     "#8a5e40", "#2f4fa8", "#2f4fa8", "#e8e8ea", ("cap", "#f0f0f0"), ("stripes", "#f0f0f0")),
    ("robber_red", "a red leather jacket, black mask",
     "#d8ae8e", "#8e1e26", "#141416", "#5a2e18", ("mask", "#101012"), ("gloves", "#101012")),
]


def mesh(name, pos, scale, color, shape="Box", rot=None, extra=""):
    r = f", rotation: [{rot[0]}, {rot[1]}, {rot[2]}]" if rot else ""
    s = "" if shape == "Box" else f"shape: {shape}, "
    return (f"{{name: {name}, position: [{pos[0]}, {pos[1]}, {pos[2]}]{r}, "
            f"scale: [{scale[0]}, {scale[1]}, {scale[2]}], "
            f"components: [{{type: MeshRenderer, {s}color: \"{color}\"{extra}}}]}}")


def figure(name, about, skin, jacket, trousers, shoes, head, extra):
    """The template of a store character: its skinned model, the skeleton the model follows and
    the animators' state machine on it."""
    model = f"models/characters/{name}.glb"
    return "\n".join([
        f"# {about[0].upper() + about[1:]}.",
        "# Written by tools/art/make_characters.py: run it again rather than editing here.",
        f"# One skinned body ({model}) on the animators' rig: ModelSkeleton makes the joints",
        "# (Hips > LegL, LegR, Torso > Head, ArmL, ArmR > Weapon) below Body, the Animator poses",
        "# them and the body follows. Faces +z, its origin between the feet.",
        "object:",
        f"  name: {name}",
        "  children:",
        "    - name: Body",
        "      components:",
        f"        - {{type: ModelSkeleton, model: {model}}}",
        f"        - {{type: MeshRenderer, model: {model}}}",
        "        - {type: Animator, controller: anim/guard.yaml}",
    ]) + "\n"


# The guards' and companions' bodies: content/templates/guards/<name>.yaml, instanced as the Body
# of guard.yaml (companion.yaml recolours it). The joints stand where the guards' animation clips
# and the attack unit expect them; the uniform's large pieces keep the names the templates set.
BODIES = [
    ("guard_body", "a guard in uniform: cap, badge and radio, a torch in the left hand and a pistol "
     "in the right", "#c89f7c", "#1f2f52", "#23262c", "#101012", "#15203a"),
]


def body(name, about, skin, uniform, trousers, shoes, cap):
    ind = " " * 2
    lines = [
        f"# {about[0].upper() + about[1:]}.",
        "# Written by tools/art/make_characters.py: run it again rather than editing here.",
        "# Body (its Animator plays anim/guard.yaml) > Hips > LegL, LegR, Torso > Head, ArmL, ArmR;",
        "# joints at the origins, limbs along -y, facing +z. The right arm's Weapon/Muzzle is where",
        "# shots leave; the torch's lens and beam light only at night.",
        "object:",
        f"{ind}name: Body",
        f"{ind}components: [{{type: Animator, controller: anim/guard.yaml}}]",
        f"{ind}children:",
        f"{ind}  - name: Hips",
        f"{ind}    children:",
    ]
    o = ind + " " * 6
    for side, x in (("L", -0.13), ("R", 0.13)):
        lines += [
            f"{o}- name: Leg{side}",
            f"{o}  position: [{x}, 0.92, 0]",
            f"{o}  children:",
            f"{o}    - " + mesh("Mesh", (0, -0.24, 0), (0.17, 0.48, 0.2), trousers),
            f"{o}    - " + mesh("Shin", (0, -0.66, 0), (0.15, 0.44, 0.17), trousers),
            f"{o}    - " + mesh("Shoe", (0, -0.87, 0.05), (0.15, 0.1, 0.3), shoes, extra=", specular: 0.4"),
        ]
    h = o + "    "
    lines += [
        f"{o}- name: Torso",
        f"{o}  position: [0, 0.92, 0]",
        f"{o}  children:",
        f"{o}    - " + mesh("Mesh", (0, 0.43, 0), (0.48, 0.32, 0.27), uniform),
        f"{o}    - " + mesh("Belly", (0, 0.15, 0), (0.43, 0.3, 0.245), uniform),
        f"{o}    - " + mesh("Belt", (0, 0.02, 0), (0.45, 0.06, 0.26), "#141414", extra=", specular: 0.3"),
        f"{o}    - " + mesh("Buckle", (0, 0.02, 0.132), (0.06, 0.04, 0.01), "#b8a050", extra=", specular: 1"),
        f"{o}    - " + mesh("Neck", (0, 0.62, 0), (0.11, 0.08, 0.11), skin, shape="Cylinder"),
        f"{o}    - " + mesh("Badge", (0.13, 0.48, 0.137), (0.07, 0.07, 0.01), "#d0b040",
                         extra=", emissive: [0.4, 0.3, 0.05], specular: 1"),
        f"{o}    - " + mesh("Radio", (-0.15, 0.52, 0.14), (0.06, 0.1, 0.03), "#0e0e0e"),
        f"{o}    - " + mesh("Epaulette", (-0.2, 0.6, 0), (0.12, 0.02, 0.2), cap),
        f"{o}    - " + mesh("Epaulette2", (0.2, 0.6, 0), (0.12, 0.02, 0.2), cap),
        f"{o}    - name: Head",
        f"{o}      position: [0, 0.66, 0]",
        f"{o}      children:",
        f"{h}  - " + mesh("Mesh", (0, 0.14, 0), (0.24, 0.27, 0.24), skin, shape="Sphere"),
        f"{h}  - " + mesh("Nose", (0, 0.12, 0.12), (0.04, 0.06, 0.04), skin),
        f"{h}  - " + mesh("EyeL", (-0.05, 0.17, 0.105), (0.035, 0.025, 0.01), "#1a1a1a"),
        f"{h}  - " + mesh("EyeR", (0.05, 0.17, 0.105), (0.035, 0.025, 0.01), "#1a1a1a"),
        f"{h}  - " + mesh("Cap", (0, 0.26, 0.0), (0.26, 0.08, 0.27), cap),
        f"{h}  - " + mesh("Peak", (0, 0.23, 0.16), (0.23, 0.02, 0.12), "#0b0f1c"),
    ]
    for side, x in (("L", -0.31), ("R", 0.31)):
        lines += [
            f"{o}    - name: Arm{side}",
            f"{o}      position: [{x}, 0.58, 0]",
            f"{o}      children:",
            f"{h}  - " + mesh("Mesh", (0, -0.15, 0), (0.13, 0.32, 0.14), uniform),
            f"{h}  - " + mesh("Lower", (0, -0.43, 0), (0.12, 0.28, 0.13), uniform),
            f"{h}  - " + mesh("Hand", (0, -0.62, 0.01), (0.09, 0.11, 0.1), skin),
        ]
        t = h + "    "
        if side == "L":
            lines += [
                f"{h}  # A torch in the left hand, lit as the sky darkens: its beam goes where he looks.",
                f"{h}  - name: Torch",
                f"{h}    position: [0, -0.6, 0.08]",
                f"{h}    children:",
                f"{t}  - " + mesh("Case", (0, 0, 0.06), (0.05, 0.08, 0.05), "#202020",
                                 shape="Cylinder", rot=(90, 0, 0), extra=", specular: 0.5"),
                f"{t}  - " + mesh("Lens", (0, 0, 0.14), (0.06, 0.06, 0.01), "#fffbe8",
                                 extra=", emissive: [4, 3.8, 3.2], emissiveNightOnly: true"),
                f"{t}  - {{name: Beam, position: [0, 0, 0.16], rotation: [12, 0, 0], components: "
                "[{type: SpotLight, color: \"#e8f0ff\", intensity: 14, range: 14, spotAngle: 40, "
                "innerSpotAngle: 22, nightOnly: true}]}",
            ]
        else:
            lines += [
                f"{h}  # Hangs along the arm: lowered at the side, ahead when the arm aims.",
                f"{h}  - name: Weapon",
                f"{h}    position: [0, -0.6, 0.04]",
                f"{h}    children:",
                f"{t}  - " + mesh("Mesh", (0, -0.14, 0), (0.05, 0.3, 0.08), "#111111", extra=", specular: 0.5"),
                f"{t}  - " + mesh("Grip", (0, 0.0, -0.05), (0.04, 0.1, 0.05), "#1c1c1c"),
                f"{t}  - name: Muzzle",
                f"{t}    position: [0, -0.33, 0]",
                f"{t}    children:",
                f"{t}      - {{name: Flash, active: false, scale: [0.16, 0.16, 0.16], components: "
                "[{type: MeshRenderer, shape: Sphere, color: [4, 3, 1]}]}",
            ]
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content")
    out = os.path.join(content, "templates", "characters")
    models = os.path.join(content, "models", "characters")
    os.makedirs(out, exist_ok=True)
    os.makedirs(models, exist_ok=True)
    for c in CHARACTERS:
        path = os.path.join(out, c[0] + ".yaml")
        with open(path, "w") as f:
            f.write(figure(*c))
        print(path)
        glb = os.path.join(models, c[0] + ".glb")
        skinned_figure.write_glb(glb, skinned_figure.figure_meshes(*c[2:]), c[0])
        print(glb)
    guards = os.path.join(content, "templates", "guards")
    for b in BODIES:
        path = os.path.join(guards, b[0] + ".yaml")
        with open(path, "w") as f:
            f.write(body(*b))
        print(path)


if __name__ == "__main__":
    main()
