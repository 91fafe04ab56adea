"""The places the missions use, each a walkable shell with its doorways and interior, in its
own frame: origin at the middle of the ground floor, front facing -z (rotate the instance to
face its street). Anchors are empty objects named for what later work attaches there."""
from parts import anchor, box, group, instance, shell, span, wall
from props import GLASS, LIT, WALKABLE_NO

NOWALK = [WALKABLE_NO]


def sign_set(texture, awning):
    return {"Sign/MeshRenderer.texture": texture, "Awning/MeshRenderer.color": awning}


def heist_shop():
    kids = [
        box("Counter", (1.5, 0.5, 1.5), (5, 1.0, 0.9), "#5e4a36", extra=NOWALK),
        box("ShelfBack", (0, 1.2, 5.3), (9, 2.4, 0.6), "#3f3a36", extra=NOWALK),
        box("ShelfW", (-5.3, 1.0, -1), (0.6, 2.0, 6), "#3f3a36", extra=NOWALK),
        box("Tools", (0, 1.7, 5.0), (8, 0.3, 0.2), "#c9a13b", solid=False),
        box("Weapons", (-5.0, 1.4, -1), (0.2, 0.2, 5), "#6b6e73", solid=False),
        anchor("ShopZone", (1.5, 0, -1.5)),
    ]
    return ("heist_shop.yaml",
            "The heist shop on the central square: tools and weapons over the counter; open in\n"
            "every mission. Anchors: Counter (the counter itself), ShopZone (in front of it).",
            instance("town/shop_front", "HeistShop", (0, 0, 0),
                     set_=sign_set("textures/town/signs/heist.png", "#2d3d6b"), children=kids))


def electronics_shop():
    kids = wall("BackRoomWall", (-5.7, 2), (5.7, 2), 4.5, "#bfb19a",
                openings=[(2.7, 1.6, 2.4, 0)])
    kids += [
        box("Counter", (4.6, 0.5, -0.5), (1.2, 1.0, 4), "#4a4f57", extra=NOWALK),
        box("ShelfW", (-5.2, 1.1, -2), (0.7, 2.2, 6), "#3b3f45", extra=NOWALK),
        box("Screens", (-4.8, 1.6, -2), (0.1, 0.7, 5), [0.5, 1.1, 1.6], solid=False),
        box("Table", (-1, 0.45, -3), (1.6, 0.9, 1.0), "#4a4f57", extra=NOWALK),
        box("Safe", (3.8, 0.55, 4.9), (1.0, 1.1, 0.8), "#2b2d31", extra=NOWALK),
        anchor("BackRoom", (0, 0, 4)),
    ]
    return ("electronics_shop.yaml",
            "The electronics shop of the west market: front door on the street, back door on the\n"
            "back alley, a back room (doorway at BackRoomWall) with the safe. Anchors: FrontDoor,\n"
            "BackDoor (from the shop front), BackRoom, Safe (its body).",
            instance("town/shop_front", "ElectronicsShop", (0, 0, 0),
                     set_=sign_set("textures/town/signs/electronics.png", "#2f5f8c"),
                     children=kids))


def corner_store():
    kids = [
        box("ShelfA", (-3.4, 0.9, 0.5), (0.6, 1.8, 6), "#7b6a55", extra=NOWALK),
        box("ShelfB", (-0.4, 0.9, 0.5), (0.6, 1.8, 6), "#7b6a55", extra=NOWALK),
        box("Counter", (4.8, 0.5, -2.5), (1.2, 1.0, 3), "#6a4e34", extra=NOWALK),
        box("Fridge", (2, 1.0, 5.3), (5, 2.0, 0.7), [0.8, 1.2, 1.4], extra=NOWALK),
        anchor("Goods", (-1.9, 0, 0.5)),
    ]
    return ("corner_store.yaml",
            "The corner store of the west market. Anchors: Counter, Goods (between the shelves),\n"
            "FrontDoor, BackDoor.",
            instance("town/shop_front", "CornerStore", (0, 0, 0),
                     set_=sign_set("textures/town/signs/corner.png", "#3a7a3a"), children=kids))


def pawn_shop():
    kids = [
        box("Counter", (-1.4, 0.5, 1.0), (8.6, 1.0, 0.9), "#5a4632", extra=NOWALK),
        box("ShelfBack", (0, 1.2, 5.3), (6, 2.4, 0.6), "#40372e", extra=NOWALK),
        box("Junk", (-4.5, 0.4, -3.5), (1.8, 0.8, 1.2), "#7c6f5f", extra=NOWALK),
        anchor("SellZone", (-1.4, 0, -1)),
    ]
    return ("pawn_shop.yaml",
            "The pawn shop on Harbor Street, the black market from mission 1 on. Anchors:\n"
            "Counter, SellZone (in front of it), FrontDoor, BackDoor.",
            instance("town/shop_front", "PawnShop", (0, 0, 0),
                     set_=sign_set("textures/town/signs/pawn.png", "#7a5a1e"), children=kids))


def jewellery_store():
    cases = []
    for i, (x, z) in enumerate(((-3.5, -2), (-3.5, 1.5), (0.5, -2), (0.5, 1.5))):
        cases.append(group("Case%d" % (i + 1), [
            box("Base", (0, 0.45, 0), (1.6, 0.9, 0.8), "#e8e2d6"),
            box("Glass", (0, 1.1, 0), (1.5, 0.4, 0.7), [0.75, 0.9, 1.0, 0.35], solid=False),
            box("Jewels", (0, 0.95, 0), (1.1, 0.08, 0.4), [2.0, 1.7, 0.8], solid=False),
        ], pos=(x, 0, z), components=NOWALK))
    kids = [group("DisplayCases", cases),
            box("Counter", (4, 0.5, 3.5), (3, 1.0, 0.9), "#d8d0c0", extra=NOWALK),
            anchor("SightVolume", (-1.5, 0, 0))]
    return ("jewellery_store.yaml",
            "The jewellery store downtown: four display cases (DisplayCases/Case1..4) and a\n"
            "counter. Anchors: SightVolume (the middle of the cases), FrontDoor, BackDoor.",
            instance("town/shop_front", "JewelleryStore", (0, 0, 0),
                     set_=sign_set("textures/town/signs/jewellery.png", "#5a2a6a"),
                     children=kids))


def bank():
    w, d, h = 28, 18, 6
    ops = {"S": [(0, 3.0, 3.2, 0), (-9, 3.0, 2.0, 1.2), (9, 3.0, 2.0, 1.2)],
           "N": [(10, 1.6, 2.4, 0)]}
    kids = shell(w, d, h, "#d9d2c4", ops, "#8c8478", roof_color="#6d675f")
    kids[-1]["components"].append(WALKABLE_NO)
    # Panes in the two front windows.
    kids += [box("WindowW", (-9, 2.2, -8.85), (3.0, 2.0, 0.1), LIT, solid=True),
             box("WindowE", (9, 2.2, -8.85), (3.0, 2.0, 0.1), LIT, solid=True)]
    # The counter across the hall, with a staff gap at its east end.
    kids += [span("Counter", -11, 7, 0, 1.1, -1.4, -0.6, "#6b5a48", extra=NOWALK),
             span("CounterTop", -11.1, 7.1, 1.1, 1.16, -1.5, -0.5, "#c8bca8", solid=False)]
    # The vault: thick walls, one doorway (where the vault door goes) facing the hall.
    vault = wall("VaultWallS", (-4, 3.3), (4, 3.3), 5.7, "#7a7d82", thickness=0.6,
                 openings=[(4, 1.6, 2.4, 0)])
    vault += wall("VaultWallW", (-3.7, 3.6), (-3.7, 8.7), 5.7, "#7a7d82", thickness=0.6)
    vault += wall("VaultWallE", (3.7, 3.6), (3.7, 8.7), 5.7, "#7a7d82", thickness=0.6)
    vault += [span("VaultFloor", -3.4, 3.4, 0.02, 0.05, 3.6, 8.7, "#5c5f63", solid=False),
              box("GoldShelf", (0, 0.5, 8.2), (5, 1.0, 0.8), "#50545a", extra=NOWALK),
              box("Gold", (0, 1.1, 8.2), (3, 0.2, 0.5), [2.0, 1.6, 0.5], solid=False),
              anchor("Door", (0, 0, 3.3)), anchor("GoldSpot", (0, 0, 7.4))]
    kids.append(group("Vault", vault))
    for i, x in enumerate((-5, 5)):
        kids.append(box("Pillar%d" % (i + 1), (x, 3, -5), (0.7, 6, 0.7), "#e6e0d4"))
    kids += [
        box("Portico", (0, 3.6, -9.8), (8, 0.3, 1.8), "#e6e0d4", solid=False),
        box("ColumnW", (-3.6, 1.8, -10.4), (0.5, 3.6, 0.5), "#e6e0d4"),
        box("ColumnE", (3.6, 1.8, -10.4), (0.5, 3.6, 0.5), "#e6e0d4"),
        box("Sign", (0, 4.6, -9.08), (6, 1.0, 0.1), "#ffffff", solid=False,
            texture="textures/town/signs/bank.png"),
        anchor("FrontDoor", (0, 0, -9)), anchor("BackDoor", (10, 0, 9)),
        anchor("Lobby", (0, 0, -5)), anchor("TellerSide", (-2, 0, 1.5)),
    ]
    return ("bank.yaml",
            "The bank on the central square, 28 m x 18 m, 6 m high, front facing -z: a 3 m\n"
            "front door, a staff back door, the counter and the vault behind it. Anchors:\n"
            "FrontDoor, BackDoor, Lobby, TellerSide, Vault/Door (the vault's doorway, 1.6 m),\n"
            "Vault/GoldSpot.",
            group("Bank", kids))


def warehouse():
    w, d, h = 30, 20, 8
    ops = {"S": [(-8, 4.5, 4.2, 0), (6, 4.5, 4.2, 0)], "E": [(-4, 1.6, 2.4, 0)]}
    kids = shell(w, d, h, "#8a8f8c", ops, "#6e6e6a", roof_color="#5d625f")
    kids[-1]["components"].append(WALKABLE_NO)
    kids += [box("Shutter", (6, 2.1, -9.85), (4.5, 4.2, 0.1), "#ffffff",
                 texture="textures/town/shutter.png", tex_scale=(1, 1)),
             box("Sign", (-1, 6.2, -10.08), (9, 1.3, 0.1), "#ffffff", solid=False,
                 texture="textures/town/signs/warehouse.png")]
    # The shift office in the north-east corner, with the ledger on its desk.
    office = wall("OfficeWallW", (8, 3), (8, 9.7), 3, "#b8b2a4", thickness=0.2,
                  openings=[(3, 1.6, 2.4, 0)])
    office += wall("OfficeWallS", (8, 3), (14.7, 3), 3, "#b8b2a4", thickness=0.2,
                   openings=[(3.5, 2.4, 1.0, 1.1)])
    office += [box("OfficeWindow", (11.5, 1.6, 3), (2.4, 1.0, 0.04), [0.8, 1.0, 1.1, 0.4],
                   solid=False),
               box("OfficeRoof", (11.35, 3.05, 6.35), (6.7, 0.1, 6.7), "#8d8a84", solid=False),
               box("Desk", (12.5, 0.4, 7.5), (2, 0.8, 1), "#6b5234", extra=NOWALK),
               anchor("Ledger", (12.5, 0.8, 7.5))]
    kids.append(group("Office", office))
    racks = []
    for i, x in enumerate((-11, -5, 1)):
        racks.append(box("Rack%d" % (i + 1), (x, 2, 4), (1.2, 4, 9), "#5b4a3a", extra=NOWALK))
    for i, (x, z) in enumerate(((-12, -6), (-10.5, -6), (-12, -4.5), (11, -6), (12.4, -6))):
        racks.append(instance("town/crate", "Crate%d" % (i + 1), (x, 0, z)))
    kids.append(group("Storage", racks))
    kids += [anchor("DoorA", (-8, 0, -10)), anchor("DoorB", (6, 0, -10)),
             anchor("SideDoor", (15, 0, -4)),
             anchor("Camera1", (-14, 7, -9.5)), anchor("Camera2", (14, 7, -9.5)),
             anchor("Camera3", (0, 7, 9.5))]
    return ("warehouse.yaml",
            "The dock warehouse, 30 m x 20 m, 8 m high, front facing -z: an open roller door\n"
            "(DoorA), a shut one (DoorB, the Shutter), a side door (SideDoor), racks and crates,\n"
            "and the shift office (Office, doorway on its west wall) with Office/Ledger.\n"
            "Camera1..3 mark where security cameras hang.",
            group("Warehouse", kids))


def tower_floor_slab(label, y, opening):
    """A floor slab inside the tower's walls (x, z in -9.7..9.7) with a stair opening."""
    x0, x1, z0, z1 = opening
    e = 9.7
    parts = [span(label + "_W", -e, x0, y - 0.3, y, -e, e, "#8e8a84"),
             span(label + "_E", x1, e, y - 0.3, y, -e, e, "#8e8a84"),
             span(label + "_S", x0, x1, y - 0.3, y, -e, z0, "#8e8a84")]
    if z1 < e:
        parts.append(span(label + "_N", x0, x1, y - 0.3, y, z1, e, "#8e8a84"))
    return parts


def railing(label, a, b, y):
    (ax, az), (bx, bz) = a, b
    return span(label, min(ax, bx) - 0.05, max(ax, bx) + 0.05, y, y + 1.1, min(az, bz) - 0.05,
                max(az, bz) + 0.05, "#4a4d52")


def office_tower():
    fh = 4.0
    storeys = 4
    h = fh * storeys
    ops = {"S": [(0, 2.4, 3.0, 0)], "N": [(-7, 1.6, 2.4, 0)]}
    kids = shell(20, 20, h, "#7d8894", ops, "#77736c", roof_color="#4e5660")
    kids[-1]["components"].append(WALKABLE_NO)
    lane_a, lane_b = (5.6, 7.6), (7.6, 9.6)
    # Glass bands round every storey; a few of them lit.
    bands = []
    for f in range(storeys):
        y = f * fh + 2.1
        for face, (cx, cz, sx, sz) in {"S": (0, -10.05, 18, 0.1), "N": (0, 10.05, 18, 0.1),
                                       "W": (-10.05, 0, 0.1, 18),
                                       "E": (10.05, 0, 0.1, 18)}.items():
            if f == 0 and face == "S":
                for side, x in (("L", -6), ("R", 6)):
                    bands.append(box("Band%d%s%s" % (f, face, side), (x, y, cz), (5, 2.0, 0.1),
                                     LIT, solid=False))
                continue
            lit = (f + len(face)) % 3 == 0
            bands.append(box("Band%d%s" % (f, face), (cx, y, cz), (sx, 2.0, sz),
                             LIT if lit else [0.32, 0.42, 0.55], solid=False))
    kids.append(group("Glass", bands))
    # Floors 1..3 with their stair openings, alternating lanes.
    floors = []
    openings = {1: (-6, 2) + lane_a, 2: (-4, 4) + lane_b, 3: (-6, 2) + lane_a}
    for f in range(1, storeys):
        y = f * fh
        x0, x1, z0, z1 = openings[f]
        slab = tower_floor_slab("Slab", y, openings[f])
        slab.append(railing("RailS", (x0, z0), (x1, z0), y))
        if f == 2:
            slab.append(railing("RailEnd", (x1, z0), (x1, z1), y))
        else:
            slab.append(railing("RailEnd", (x0, z0), (x0, z1), y))
            slab.append(railing("RailN", (x0, z1), (x1, z1), y))
        floors.append(group("Floor%d" % f, slab))
    kids.append(group("Floors", floors))
    flights = [instance("town/stairs", "Flight1", (-6, 0, 6.6), rot=(0, 90, 0)),
               instance("town/stairs", "Flight2", (4, fh, 8.6), rot=(0, -90, 0)),
               instance("town/stairs", "Flight3", (-6, 2 * fh, 6.6), rot=(0, 90, 0))]
    kids.append(group("Stairs", flights))
    # Ground floor: lobby and reception.
    kids += [box("Reception", (4, 0.55, -4), (4, 1.1, 1), "#2e3842", extra=NOWALK),
             box("Sign", (0, 3.6, -10.12), (7, 0.8, 0.1), "#ffffff", solid=False,
                 texture="textures/town/signs/office.png"),
             anchor("Lobby", (0, 0, -5)), anchor("FrontDoor", (0, 0, -10)),
             anchor("BackDoor", (-7, 0, 10))]
    # Open-plan desks on floors 1 and 2.
    desks = []
    for f in (1, 2):
        for i, (x, z) in enumerate(((-6, -6), (-2, -6), (2, -6), (6, -6), (-6, -1), (6, -1))):
            desks.append(box("Desk%d_%d" % (f, i + 1), (x, f * fh + 0.4, z), (2.4, 0.8, 1.2),
                             "#5d6670", extra=NOWALK))
    kids.append(group("Desks", desks))
    # The executive floor (top storey): the suite behind a door, and a crawl vent into it.
    y = 3 * fh
    ex = wall("SuiteWallW", (0, -9.7), (0, 0), fh - 0.3, "#c2b9a8", thickness=0.3,
              openings=[(2.7, 1.0, 1.1, 0)], y0=y)
    ex += wall("SuiteWallN", (0.15, 0), (9.7, 0), fh - 0.3, "#c2b9a8", thickness=0.3,
               openings=[(4.85, 1.6, 2.4, 0)], y0=y)
    ex += [box("Desk", (6, y + 0.4, -6.5), (3, 0.8, 1.4), "#4a3524", extra=NOWALK),
           box("Cabinet", (9.2, y + 1, -3), (0.8, 2, 3), "#3a3a3e", extra=NOWALK),
           anchor("Door", (5, y, 0)), anchor("Files", (6, y + 0.8, -6.5))]
    vent = [span("Top", -3, 3, y + 1.1, y + 1.22, -7.55, -6.45, "#9aa0a6"),
            span("SideS", -3, -0.15, y, y + 1.1, -7.55, -7.45, "#9aa0a6"),
            span("SideN", -3, -0.15, y, y + 1.1, -6.55, -6.45, "#9aa0a6"),
            span("SideS2", 0.15, 3, y, y + 1.1, -7.55, -7.45, "#9aa0a6"),
            span("SideN2", 0.15, 3, y, y + 1.1, -6.55, -6.45, "#9aa0a6"),
            anchor("Entry", (-3, y, -7)), anchor("Exit", (3, y, -7))]
    kids.append(group("ExecutiveFloor", [group("Suite", ex), group("Vent", vent),
                                         anchor("Landing", (3, y, 6.6))],
                      comment="Top storey. The suite's door (Suite/Door) is the way in for\n"
                              "guards; the vent (1 m x 1.1 m) is the crouching way in."))
    return ("office_tower.yaml",
            "The office tower downtown: 20 m x 20 m, four storeys of 4 m joined by three flights\n"
            "of stairs in the north-east core (openings in the floors are railed), the front\n"
            "facing -z. The executive floor is the top storey: its suite (ExecutiveFloor/Suite,\n"
            "door anchor Suite/Door, the files at Suite/Files) and a crawl vent from the west\n"
            "rooms into it (ExecutiveFloor/Vent, anchors Entry and Exit).",
            group("OfficeTower", kids))


def gallery():
    w, d, h = 24, 16, 7
    ops = {"S": [(0, 2.4, 3.0, 0)], "N": [(-8, 1.6, 2.4, 0)]}
    kids = shell(w, d, h, "#e4ddd0", ops, "#b9a98f", roof_color="#7c7468")
    kids[-1]["components"].append(WALKABLE_NO)
    kids += [
        span("PartitionW", -8, -2.5, 0, 4, -0.9, -0.6, "#f1ece2"),
        span("PartitionE", 2.5, 8, 0, 4, -0.9, -0.6, "#f1ece2"),
        box("Skylight", (0, 7.2, 2), (8, 0.2, 5), [1.3, 1.35, 1.4], solid=False),
        box("Painting", (0, 2.2, 7.6), (2.4, 1.6, 0.1), "#7a3b2b", solid=False),
        box("PaintingFrame", (0, 2.2, 7.64), (2.7, 1.9, 0.06), [1.6, 1.25, 0.5], solid=False),
        box("Plinth", (0, 0.4, 6.6), (3, 0.8, 0.6), "#f1ece2", extra=NOWALK),
        box("Sign", (0, 4.8, -8.08), (7, 0.9, 0.1), "#ffffff", solid=False,
            texture="textures/town/signs/gallery.png"),
    ]
    for i, (x, z, rot) in enumerate(((-11.8, -3, 90), (-11.8, 3, 90), (11.8, -3, -90),
                                     (11.8, 3, -90), (-5, -0.55, 0), (5, -0.55, 0))):
        col = ["#3b5a7a", "#8a6b2a", "#5a7a3b", "#7a2a4a", "#2a6a6a", "#6a4a2a"][i]
        kids.append(box("Art%d" % (i + 1), (x, 2.2, z), (1.6, 1.2, 0.06), col, solid=False,
                        rot=(0, rot, 0)))
    kids += [anchor("FrontDoor", (0, 0, -8)), anchor("BackDoor", (-8, 0, 8)),
             anchor("PaintingSpot", (0, 0, 6)), anchor("HallWest", (-7, 0, 3)),
             anchor("HallEast", (7, 0, 3)), anchor("Entrance", (0, 0, -5))]
    return ("gallery.yaml",
            "The gallery downtown: a 24 m x 16 m hall, 7 m high, front facing -z, two free\n"
            "partitions and the painting on the back wall. Anchors: FrontDoor, BackDoor,\n"
            "PaintingSpot (in front of the painting), HallWest, HallEast, Entrance.",
            group("Gallery", kids))


def mansion():
    w, d, h = 24, 18, 4.5
    ops = {"S": [(0, 2.0, 2.8, 0), (-8, 2.5, 1.6, 1.0), (8, 2.5, 1.6, 1.0)],
           "N": [(0, 1.6, 2.4, 0)], "W": [(-4, 2.0, 1.6, 1.0)], "E": [(4, 2.0, 1.6, 1.0)]}
    kids = shell(w, d, h, "#e2d6c0", ops, "#7b5d44", roof_color="#5b3f33")
    kids[-1]["components"].append(WALKABLE_NO)
    for label, x, z, sx, sz in (("PaneSW", -8, -8.85, 2.5, 0.1), ("PaneSE", 8, -8.85, 2.5, 0.1),
                                ("PaneW", -11.85, -4, 0.1, 2.0), ("PaneE", 11.85, 4, 0.1, 2.0)):
        kids.append(box(label, (x, 1.8, z), (sx, 1.6, sz), LIT))
    inner = []
    inner += wall("HallWallW", (-4, -8.7), (-4, 8.7), h, "#d8ccb4", thickness=0.2,
                  openings=[(4.7, 1.6, 2.4, 0), (12.7, 1.6, 2.4, 0)])
    inner += wall("HallWallE", (4, -8.7), (4, 8.7), h, "#d8ccb4", thickness=0.2,
                  openings=[(4.7, 1.6, 2.4, 0), (12.7, 1.6, 2.4, 0)])
    inner += wall("WestRooms", (-11.7, 0), (-4.1, 0), h, "#d8ccb4", thickness=0.2,
                  openings=[(3.8, 1.6, 2.4, 0)])
    inner += wall("EastRooms", (4.1, 0), (11.7, 0), h, "#d8ccb4", thickness=0.2)
    kids.append(group("Walls", inner))
    study = [box("Desk", (8, 0.4, 6), (2.4, 0.8, 1.2), "#4a2f1f", extra=NOWALK),
             box("Bookcase", (11.3, 1.2, 4), (0.6, 2.4, 5), "#3d2a1c", extra=NOWALK),
             box("Safe", (6, 0.55, 8.2), (1.0, 1.1, 0.8), "#2b2d31", extra=NOWALK),
             anchor("Door", (4, 0, 4))]
    kids.append(group("Study", study, comment="The study (north-east room): locked door at\n"
                                              "Study/Door, the safe at Study/Safe."))
    kids += [
        group("Living", [box("Sofa", (-8, 0.4, -6), (3, 0.8, 1), "#6a3a3a", extra=NOWALK),
                         anchor("Door", (-4, 0, -4))], pos=(0, 0, 0)),
        group("Dining", [box("Table", (8, 0.4, -4.5), (3, 0.8, 1.4), "#5a3a22", extra=NOWALK),
                         anchor("Door", (4, 0, -4))]),
        group("Kitchen", [box("Worktop", (-11, 0.45, 5), (1, 0.9, 6), "#9a9a96", extra=NOWALK),
                          anchor("Door", (-4, 0, 4))]),
        box("Portico", (0, 3.4, -10), (6, 0.3, 2.2), "#f0e8da", solid=False),
        box("ColumnW", (-2.6, 1.7, -10.8), (0.4, 3.4, 0.4), "#f0e8da"),
        box("ColumnE", (2.6, 1.7, -10.8), (0.4, 3.4, 0.4), "#f0e8da"),
        box("Attic", (0, h + 1.2, 0), (14, 2.0, 10), "#6b4a3b", solid=False),
        anchor("FrontDoor", (0, 0, -9)), anchor("BackDoor", (0, 0, 9)),
        anchor("Hall", (0, 0, 0)),
    ]
    return ("mansion.yaml",
            "The mansion on the hill: one storey of 24 m x 18 m, front facing -z; a hall with\n"
            "four rooms off it (Living, Dining, Kitchen and the Study with its safe), every room\n"
            "door an anchor named Door in the room's group. Anchors: FrontDoor, BackDoor, Hall.",
            group("Mansion", kids))


def villa():
    ops = {"S": [(-3, 1.8, 2.6, 0), (3, 3.0, 1.6, 1.0)], "N": [(4, 1.6, 2.4, 0)]}
    kids = shell(16, 12, 4, "#f2efe8", ops, "#a08c74", roof_color="#3e3e42")
    kids[-1]["components"].append(WALKABLE_NO)
    kids.append(box("Pane", (3, 1.8, -5.85), (3.0, 1.6, 0.1), LIT))
    glass = [0.7, 0.85, 0.95, 0.3]
    garage = [span("Floor", 9, 17, -0.15, 0.02, -4, 4, "#6e6e6a"),
              span("GlassW", 9, 9.15, 0, 3, -4, 4, glass),
              span("GlassE", 16.85, 17, 0, 3, -4, 4, glass),
              span("GlassN", 9, 17, 0, 3, 3.85, 4, glass),
              span("GlassS_W", 9, 11.4, 0, 3, -4, -3.85, glass),
              span("GlassS_E", 14.6, 17, 0, 3, -4, -3.85, glass),
              span("Lintel", 11.4, 14.6, 2.7, 3, -4, -3.85, glass),
              span("Roof", 8.9, 17.1, 3, 3.15, -4.1, 4.1, "#3e3e42", extra=NOWALK),
              box("Plinth", (13, 0.05, 0.5), (3, 0.1, 5), [1.4, 1.4, 1.45], solid=False),
              anchor("CarSpot", (13, 0, 0.5), rot=(0, 180, 0)),
              anchor("Door", (13, 0, -4))]
    kids.append(group("GlassGarage", garage, comment="Glass walls; the car stands at CarSpot,\n"
                                                     "its front towards the 3.2 m doorway."))
    kids += [box("Sofa", (-4, 0.4, 3), (3, 0.8, 1), "#3a4a6a", extra=NOWALK),
             anchor("FrontDoor", (-3, 0, -6)), anchor("BackDoor", (4, 0, 6))]
    return ("villa.yaml",
            "The collector's villa on the hill (16 m x 12 m) and his glass garage beside it on\n"
            "+x (GlassGarage/CarSpot holds the car), the front facing -z. Anchors: FrontDoor,\n"
            "BackDoor, GlassGarage/Door.",
            group("Villa", kids))


def garage():
    ops = {"S": [(0, 4.2, 3.6, 0)], "E": [(2, 1.6, 2.4, 0)]}
    kids = shell(12, 10, 4.5, "#a7a9ab", ops, "#5c5c5a", roof_color="#45484b")
    kids[-1]["components"].append(WALKABLE_NO)
    kids += [box("Bench", (-5.2, 0.45, 2), (1, 0.9, 4), "#6a5a4a", extra=NOWALK),
             box("Lift", (0, 0.06, 0.5), (3, 0.12, 5.5), [1.2, 0.9, 0.3], solid=False),
             box("Sign", (0, 4.0, -5.08), (5, 0.8, 0.1), "#ffffff", solid=False,
                 texture="textures/town/signs/garage.png"),
             anchor("DeliveryPoint", (0, 0, 0.5)), anchor("Door", (0, 0, -5)),
             anchor("SideDoor", (6, 0, 2))]
    return ("garage.yaml",
            "The garage at the foot of the hill road, where the stolen car is delivered: a 4.2 m\n"
            "doorway facing -z and the DeliveryPoint inside. Anchors: Door, SideDoor.",
            group("Garage", kids))


ALL = [heist_shop, electronics_shop, corner_store, pawn_shop, jewellery_store, bank, warehouse,
       office_tower, gallery, mansion, villa, garage]
