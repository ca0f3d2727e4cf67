#!/usr/bin/env python3
"""Writes content/scenes/House.json, the match scene of the map "House".

The house has two storeys joined by a straight staircase and an elevator, and a
garage on its east side:

  ground floor (floor top y = 0)               upper floor (floor top y = 3.2)
  z  8 +------+----+-------+----+-----+        +--------+-------+----+-----+
       | Bath |Util| Stair |Dine|Elev.|        | Master | Stair |Stdy|Elev.|
       |      |pit | well  |    |lobby|        |        |landing|    |lobby|
  z  1 +------+----+-------+----+-----+-----+  +--------+-------+----+-----+
       |            corridor          |     |  |          corridor         |
  z -1 +--------+------+--------------+ Ga- |  +--------+--------+---------+
       | Living | Hall | Kitchen      | rage|  | Guest  | Child  | Puzzle  |
  z -8 +--------+-main-+--------------+-----+  +--------+--------+---------+
      x -12    -4      2             12    20 x -12    -4        3        12

The JSON is the content the game loads; this script is its readable source, so run
it again after changing it:

    python3 scripts/make_house.py          (--check: only compare, exit 1 if they differ)

Lengths are metres, angles degrees; x runs east, y up, z north (the main door faces
south). Rotating an object by +90 degrees about y turns its forward axis (+z) to +x.
Floors, walls, ceilings and stairs are static boxes; the collision of each storey is
a slab of its own (collider only) under the visible floors of the rooms. Objects that
later parts of the game move or recolour (door leaves, the puzzle's cubes, chains and
planks, the bike, the elevator cabin) are not static.
"""

import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "content", "scenes", "House.json")

# ---- dimensions

WALL = 0.2  # thickness of every wall
GROUND = 0.0  # floor top of the ground floor
UPPER = 3.2  # floor top of the upper floor
CEILING = 3.0  # underside of the slab between the storeys
ROOF = 6.2  # underside of the roof
DOOR_WIDTH = 1.0  # opening of an ordinary door
DOOR_HEIGHT = 2.2

# The staircase: 16 steps of 0.2 m rise and 0.3 m tread, from the corridor up to the
# landing of the upper floor.
STEP_COUNT = 16
STEP_RISE = (UPPER - GROUND) / STEP_COUNT
STEP_TREAD = 0.3
STAIR_X = (-1.0, 1.0)
STAIR_START_Z = 1.3
STAIR_END_Z = STAIR_START_Z + STEP_COUNT * STEP_TREAD  # 6.1

# Holes in the slabs.
PIT = (-6.4, -4.6, 5.0, 6.8)  # x0, x1, z0, z1: the collapsed floor of the utility room
PIT_DEPTH = 4.0
SHAFT = (9.0, 11.9, 5.4, 7.9)  # inside of the elevator shaft
STAIR_HOLE = (STAIR_X[0], STAIR_X[1], STAIR_START_Z, STAIR_END_Z)

# ---- colours (linear RGB, 0..1)

EXTERIOR_WALL = [0.30, 0.28, 0.26]
GROUND_WALL = [0.44, 0.40, 0.32]  # nicotine beige
UPPER_WALL = [0.33, 0.37, 0.30]  # faded green wallpaper
CEILING_PAINT = [0.46, 0.44, 0.40]
ROOF_TAR = [0.12, 0.11, 0.11]
FLOOR_OAK = [0.30, 0.19, 0.11]
FLOOR_DARK = [0.19, 0.12, 0.08]
FLOOR_TILE = [0.40, 0.41, 0.39]
FLOOR_CONCRETE = [0.30, 0.30, 0.29]
FLOOR_CARPET = [0.28, 0.10, 0.09]
TILE_WALL = [0.52, 0.56, 0.54]
WOOD = [0.34, 0.21, 0.12]
DARK_WOOD = [0.17, 0.10, 0.06]
PAINTED_WOOD = [0.50, 0.47, 0.42]
LINEN = [0.60, 0.58, 0.52]
STAINED_LINEN = [0.50, 0.45, 0.36]
FABRIC_RED = [0.33, 0.07, 0.06]
FABRIC_GREEN = [0.14, 0.20, 0.13]
FABRIC_BLUE = [0.12, 0.15, 0.24]
PORCELAIN = [0.72, 0.72, 0.68]
METAL = [0.36, 0.37, 0.39]
DARK_METAL = [0.10, 0.10, 0.11]
RUST = [0.35, 0.18, 0.10]
YELLOW_PAINT = [0.55, 0.42, 0.08]
RED_PAINT = [0.45, 0.06, 0.05]
SOOT = [0.04, 0.04, 0.04]
EARTH = [0.09, 0.08, 0.06]
BARK = [0.1, 0.08, 0.06]
GLASS = [0.10, 0.13, 0.16, 0.45]
MIRROR_GLASS = [0.55, 0.60, 0.62]
CUBE_STANDARD = [0.62, 0.62, 0.60]
BULB = [1.0, 0.82, 0.55]

# ---- numbers and JSON


def num(v):
    """A length or angle as the file writes it: three decimals, whole numbers bare."""
    v = round(float(v), 3)
    if v == 0:
        return 0
    return int(v) if v == int(v) else v


def vec(values):
    return [num(v) for v in values]


def dump(value, indent=0):
    """JSON in the style of the other scene files: short things on one line."""
    flat = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if not isinstance(value, (dict, list)) or indent + len(flat) <= 96:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dump(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for key, v in value.items():
        head = json.dumps(key, ensure_ascii=False) + ": "
        items.append(pad + head + dump(v, indent + 2))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def ref(object_id, component=None):
    r = {"ref": object_id}
    if component:
        r["component"] = component
    return r


# ---- objects


def obj(name, position=None, rotation=None, scale=None, components=None, children=None,
        id=None, tag=None, layer=None, active=None):
    """One scene object; position and rotation are relative to its parent."""
    o = {"name": name}
    if id:
        o["id"] = id
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None and any(abs(v) > 1e-6 for v in position):
        o["position"] = vec(position)
    if rotation is not None:
        if isinstance(rotation, (int, float)):
            rotation = [0, rotation, 0]
        if any(abs(v) > 1e-6 for v in rotation):
            o["rotation"] = vec(rotation)
    if scale is not None:
        o["scale"] = vec(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def renderer(color, mesh="box", static=True, emission=None, shadows=True):
    fields = {}
    if mesh != "box":
        fields["mesh"] = mesh
    fields["color"] = vec(color)
    if emission:
        fields["emission"] = vec(emission)
    if static:
        fields["isStatic"] = True
    if not shadows:
        fields["castShadows"] = False
    return {"type": "MeshRenderer", "fields": fields}


def box_collider(size=None, center=None, trigger=False):
    fields = {}
    if center is not None:
        fields["center"] = vec(center)
    if size is not None:
        fields["size"] = vec(size)
    if trigger:
        fields["isTrigger"] = True
    c = {"type": "BoxCollider"}
    if fields:
        c["fields"] = fields
    return c


# Unit shapes: a box is 1 m on each side, a cylinder and a capsule 1 m across and 2 m
# tall, a sphere and a cone 1 m across.
SHAPE_COLLIDER = {"box": None, "cylinder": [1, 2, 1], "capsule": [1, 2, 1], "sphere": None,
                  "cone": None}
SHAPE_HEIGHT = {"box": 1, "cylinder": 2, "capsule": 2, "sphere": 1, "cone": 1}


def part(name, position, size, color, mesh="box", collider=False, static=True, rotation=None,
         emission=None, shadows=True, tag=None, layer=None, extra=None):
    """A visible piece: the unit shape stretched to `size` (metres, full height).

    With `collider` it blocks players and rays as well."""
    scale = [size[0], size[1] / SHAPE_HEIGHT[mesh], size[2]]
    components = [renderer(color, mesh, static, emission, shadows)]
    if collider:
        components.append(box_collider(SHAPE_COLLIDER[mesh]))
    if extra:
        components.extend(extra)
    return obj(name, position, rotation, scale, components, tag=tag, layer=layer)


def solid(name, position, size, color, **kw):
    """A static piece that blocks: floors, walls, stairs, fixed furniture."""
    return part(name, position, size, color, collider=True, **kw)


def collider_only(name, center, size):
    return obj(name, center, components=[box_collider(size)])


def furniture(name, position, rotation, bounds, parts, tag=None, layer=None, components=None,
              children=None, id=None, collide=True):
    """A piece of furniture: visible parts in its own axes (front toward +z) and one box
    collider around them, from the floor up to `bounds[1]`."""
    comps = list(components or [])
    if collide:
        comps.append(box_collider(bounds, [0, bounds[1] / 2, 0]))
    return obj(name, position, rotation, components=comps, children=parts + list(children or []),
               tag=tag, layer=layer, id=id)


class Ids:
    """Hands out scene NetView ids (1..499) and object ids, each once."""

    def __init__(self):
        self.next_view = 4  # 1, 2 and 3: the director, the judge and the enemy manager
        self.used = set()

    def view(self):
        v = self.next_view
        self.next_view += 1
        assert v < 500, "scene view ids end at 499"
        return v

    def name(self, wanted):
        assert wanted not in self.used, "duplicate object id " + wanted
        self.used.add(wanted)
        return wanted


IDS = Ids()


def net_view(view_id=None):
    return {"type": "NetView", "fields": {"viewId": view_id if view_id else IDS.view()}}


def audio(clip, volume=1.0):
    return {"type": "AudioSource", "fields": {"clip": clip, "volume": volume, "playOnAwake": False,
                                               "spatialBlend": 1, "maxDistance": 20}}


def marker(name, position, rotation=None, id=None):
    """A scene point: an empty object used for its position and rotation."""
    return obj(name, position, rotation, id=IDS.name(id) if id else None)


# ---- rectangles and walls


def subtract(rects, hole):
    """Rectangles (x0, x1, z0, z1) with `hole` cut out of them."""
    hx0, hx1, hz0, hz1 = hole
    out = []
    for x0, x1, z0, z1 in rects:
        if hx1 <= x0 or hx0 >= x1 or hz1 <= z0 or hz0 >= z1:
            out.append((x0, x1, z0, z1))
            continue
        if z0 < hz0:
            out.append((x0, x1, z0, hz0))
        if hz1 < z1:
            out.append((x0, x1, hz1, z1))
        mz0, mz1 = max(z0, hz0), min(z1, hz1)
        if x0 < hx0:
            out.append((x0, hx0, mz0, mz1))
        if hx1 < x1:
            out.append((hx1, x1, mz0, mz1))
    return out


def slab(name, rect, y0, y1, color=None, holes=(), collide=True, static=True):
    """Horizontal boxes covering `rect` from y0 to y1, minus the holes."""
    rects = [rect]
    for h in holes:
        rects = subtract(rects, h)
    out = []
    for i, (x0, x1, z0, z1) in enumerate(rects):
        center = [(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2]
        size = [x1 - x0, y1 - y0, z1 - z0]
        piece = name if len(rects) == 1 else "%s_%d" % (name, i)
        if color is None:
            out.append(collider_only(piece, center, size))
        else:
            out.append(part(piece, center, size, color, collider=collide, static=static))
    return out


def solid_intervals(bottom, top, cuts):
    """[bottom, top] minus the (low, high) cuts, as a list of intervals."""
    spans = [(bottom, top)]
    for lo, hi in cuts:
        nxt = []
        for a, b in spans:
            if hi <= a or lo >= b:
                nxt.append((a, b))
                continue
            if a < lo:
                nxt.append((a, lo))
            if hi < b:
                nxt.append((hi, b))
        spans = nxt
    return [(a, b) for a, b in spans if b - a > 0.005]


def wall(name, along, line, start, end, bottom, top, color, openings=(), thickness=WALL):
    """A straight wall from `start` to `end` along x (`along` "x", at z = line) or along z
    (at x = line), from `bottom` to `top`, with openings (centre, width, low, high)."""
    cuts = {start, end}
    for c, w, lo, hi in openings:
        cuts.add(max(start, min(end, c - w / 2)))
        cuts.add(max(start, min(end, c + w / 2)))
    cuts = sorted(cuts)
    columns = []  # (a, b, solid intervals), neighbours with the same intervals merged
    for a, b in zip(cuts, cuts[1:]):
        mid = (a + b) / 2
        holes = [(lo, hi) for c, w, lo, hi in openings if c - w / 2 < mid < c + w / 2]
        spans = solid_intervals(bottom, top, holes)
        if columns and columns[-1][2] == spans:
            columns[-1] = (columns[-1][0], b, spans)
        else:
            columns.append((a, b, spans))
    out = []
    for a, b, spans in columns:
        for lo, hi in spans:
            mid = (a + b) / 2
            if along == "x":
                center, size = [mid, (lo + hi) / 2, line], [b - a, hi - lo, thickness]
            else:
                center, size = [line, (lo + hi) / 2, mid], [thickness, hi - lo, b - a]
            out.append(solid("%s_%d" % (name, len(out)), center, size, color))
    return out


def door_opening(center, low=GROUND, width=DOOR_WIDTH, height=DOOR_HEIGHT):
    return (center, width, low, low + height)


def window_opening(center, floor, width=1.4, sill=0.9, height=1.2):
    return (center, width, floor + sill, floor + sill + height)


# ---- fixtures shared by several rooms


def frame(width, height, depth=0.26, color=DARK_WOOD):
    """Jambs and head of an opening centred at x = 0 in its own axes."""
    half = width / 2 + 0.04
    return [
        part("JambLeft", [-half, height / 2, 0], [0.08, height, depth], color),
        part("JambRight", [half, height / 2, 0], [0.08, height, depth], color),
        part("Head", [0, height + 0.04, 0], [width + 0.16, 0.08, depth], color),
    ]


def door(name, along, line, center, floor, color=PAINTED_WOOD, hinge_left=True):
    """A usable door in an opening of DOOR_WIDTH: the leaf (tagged "Interact", with its own
    collider and NetView) turns about the Hinge at one jamb."""
    if along == "x":
        position, rotation = [center, floor, line], 0
    else:
        position, rotation = [line, floor, center], 90
    leaf_width, leaf_height = DOOR_WIDTH - 0.04, DOOR_HEIGHT - 0.04
    side = -1 if hinge_left else 1
    leaf = obj("Leaf", [-side * leaf_width / 2, leaf_height / 2 + 0.02, 0], tag="Interact", layer=0,
               components=[net_view(), box_collider([leaf_width, leaf_height, 0.05]),
                           audio("door_creak", 0.8)],
               children=[
                   part("Panel", [0, 0, 0], [leaf_width, leaf_height, 0.05], color, static=False),
                   part("InsetTop", [0, 0.45, 0], [leaf_width - 0.24, 0.7, 0.07],
                        [c * 0.85 for c in color], static=False),
                   part("InsetBottom", [0, -0.5, 0], [leaf_width - 0.24, 0.8, 0.07],
                        [c * 0.85 for c in color], static=False),
                   part("Knob", [-side * (leaf_width / 2 - 0.08), -0.1, 0], [0.07, 0.07, 0.14],
                        METAL, mesh="sphere", static=False),
               ])
    hinge = obj("Hinge", [side * DOOR_WIDTH / 2, 0, 0], children=[leaf])
    return obj("Door_" + name, position, rotation, children=frame(DOOR_WIDTH, DOOR_HEIGHT) + [hinge])


def window(name, along, line, center, floor, inward, width=1.4, sill=0.9, height=1.2,
           boards=0):
    """Glass, frame and sill in a window opening of an outer wall; `inward` (+1 or -1) is the
    side of the room along the wall's normal. `boards` planks are nailed across inside."""
    if along == "x":
        position, rotation = [center, floor, line], 0 if inward > 0 else 180
    else:
        position, rotation = [line, floor, center], 90 if inward > 0 else -90
    # In the window's own axes the room lies toward +z.
    children = [
        part("Glass", [0, sill + height / 2, -0.02], [width, height, 0.02], GLASS, collider=True,
             static=False, shadows=False),
        part("Sill", [0, sill - 0.03, 0.1], [width + 0.2, 0.06, 0.22], PAINTED_WOOD),
        part("FrameTop", [0, sill + height + 0.03, 0.06], [width + 0.1, 0.06, 0.1], PAINTED_WOOD),
        part("FrameLeft", [-width / 2 - 0.02, sill + height / 2, 0.06], [0.06, height, 0.1],
             PAINTED_WOOD),
        part("FrameRight", [width / 2 + 0.02, sill + height / 2, 0.06], [0.06, height, 0.1],
             PAINTED_WOOD),
        part("Mullion", [0, sill + height / 2, 0], [0.05, height, 0.05], PAINTED_WOOD),
    ]
    tilts = [12, -9, 4]
    for i in range(boards):
        y = sill + height * (0.25 + 0.5 * i / max(1, boards - 1)) if boards > 1 else sill + height / 2
        children.append(part("Board%d" % (i + 1), [0, y, 0.16], [width + 0.35, 0.16, 0.04], WOOD,
                             rotation=[0, 0, tilts[i % 3]]))
    return obj("Window_" + name, position, rotation, children=children)


def lamp(name, position, color=BULB, intensity=1.4, light_range=7, flicker=0.3, speed=6,
         cord=0.35, static=True):
    """A hanging bulb: the light, its glowing bulb and the cord up to the ceiling."""
    children = [part("Bulb", [0, 0, 0], [0.13, 0.17, 0.13], [0.9, 0.85, 0.7], mesh="sphere",
                     static=static, emission=vec([c * 0.9 for c in color[:3]]), shadows=False)]
    if cord > 0:
        children.append(part("Cord", [0, cord / 2 + 0.08, 0], [0.015, cord, 0.015], SOOT,
                             static=static, shadows=False))
        children.append(part("Shade", [0, 0.12, 0], [0.34, 0.12, 0.34], DARK_METAL, mesh="cone",
                             static=static, shadows=False))
    light = {"type": "Light", "fields": {"type": 2, "color": vec(color[:3]), "intensity": intensity,
                                          "range": light_range, "flicker": flicker,
                                          "flickerSpeed": speed}}
    return obj(name, position, components=[light], children=children)


def rug(name, position, size, color, rotation=0):
    return part(name, [position[0], position[1] + 0.01, position[2]], [size[0], 0.02, size[1]], color,
                rotation=rotation, shadows=False)


def painting(name, position, rotation, size, color):
    """A picture on a wall: the frame faces +z in its own axes."""
    w, h = size
    return obj(name, position, rotation, children=[
        part("Frame", [0, 0, 0.02], [w + 0.1, h + 0.1, 0.04], DARK_WOOD),
        part("Canvas", [0, 0, 0.045], [w, h, 0.01], color),
    ])


def table(name, position, rotation, width, depth, height=0.76, color=WOOD):
    legs = []
    for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (1, 1), (-1, 1)]):
        legs.append(part("Leg%d" % i, [sx * (width / 2 - 0.07), (height - 0.05) / 2,
                                       sz * (depth / 2 - 0.07)], [0.06, height - 0.05, 0.06], color))
    top = part("Top", [0, height - 0.025, 0], [width, 0.05, depth], color)
    return furniture(name, position, rotation, [width, height, depth], [top] + legs)


def chair(name, position, rotation, color=WOOD):
    legs = [part("Leg%d" % i, [sx * 0.19, 0.22, sz * 0.19], [0.04, 0.44, 0.04], color)
            for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (1, 1), (-1, 1)])]
    parts = [part("Seat", [0, 0.46, 0], [0.46, 0.05, 0.46], color),
             part("Back", [0, 0.74, -0.21], [0.46, 0.5, 0.04], color)] + legs
    return furniture(name, position, rotation, [0.46, 0.99, 0.46], parts)


def shelf(name, position, rotation, width, height, depth, color=DARK_WOOD, rows=4, items=None):
    """An open shelf unit with `rows` boards; `items` lists (row, x, size, colour) boxes."""
    parts = [part("Back", [0, height / 2, -depth / 2 + 0.01], [width, height, 0.02], color),
             part("SideLeft", [-width / 2 + 0.015, height / 2, 0], [0.03, height, depth], color),
             part("SideRight", [width / 2 - 0.015, height / 2, 0], [0.03, height, depth], color)]
    step = height / rows
    for r in range(rows + 1):
        y = min(r * step + 0.015, height - 0.015)
        parts.append(part("Board%d" % r, [0, y, 0], [width, 0.03, depth], color))
    for i, (row, x, size, colour) in enumerate(items or []):
        parts.append(part("Item%d" % i, [x, row * step + 0.03 + size[1] / 2, 0.02], size, colour))
    return furniture(name, position, rotation, [width, height, depth], parts)


def books(count, width, seed):
    """(x, size, colour) of the runs of books on one board `width` metres wide."""
    palette = [FABRIC_RED, FABRIC_GREEN, FABRIC_BLUE, [0.4, 0.33, 0.2], [0.25, 0.2, 0.17]]
    out, x = [], -width / 2 + 0.04
    for i in range(count):
        w = 0.12 + ((seed * 7 + i * 13) % 5) * 0.04  # a run of spines of one colour
        h = 0.2 + ((seed * 3 + i * 11) % 4) * 0.03
        if x + w > width / 2 - 0.04:
            break
        out.append((x + w / 2, [w, h, 0.2], palette[(seed + i) % len(palette)]))
        x += w + 0.02 + ((seed + i) % 3) * 0.06
    return out


def bed(name, position, rotation, double=False):
    """A bed to hide in (State 2: the body lies in the "Sleep" pose). Head toward +z."""
    w = 1.5 if double else 0.95
    blanket = FABRIC_RED if double else FABRIC_BLUE
    parts = [
        part("Frame", [0, 0.18, 0], [w, 0.3, 2.1], DARK_WOOD),
        part("Mattress", [0, 0.42, 0.02], [w - 0.08, 0.18, 2.0], STAINED_LINEN),
        part("Blanket", [0, 0.53, -0.3], [w - 0.04, 0.06, 1.35], blanket),
        part("Pillow", [0, 0.56, 0.72], [w * 0.6 if not double else 1.2, 0.12, 0.36], LINEN),
        part("Headboard", [0, 0.55, 1.03], [w + 0.06, 1.1, 0.08], DARK_WOOD),
        part("Footboard", [0, 0.32, -1.03], [w + 0.06, 0.64, 0.06], DARK_WOOD),
    ]
    spots = [marker("HidePosition", [0, 0.55, 0.2], 180),
             marker("OutPosition", [w / 2 + 0.6, 0, 0], 90)]
    return hiding_place("Bed_" + name, position, rotation, [w + 0.06, 1.1, 2.14], parts, spots, 2)


def wardrobe(name, position, rotation):
    """A wardrobe to hide in (State 1). Front toward +z."""
    parts = [
        part("Body", [0, 1.0, 0], [1.2, 2.0, 0.6], DARK_WOOD),
        part("DoorLeft", [-0.3, 1.02, 0.31], [0.58, 1.88, 0.03], WOOD),
        part("DoorRight", [0.3, 1.02, 0.31], [0.58, 1.88, 0.03], WOOD),
        part("HandleLeft", [-0.05, 1.05, 0.34], [0.03, 0.16, 0.03], METAL),
        part("HandleRight", [0.05, 1.05, 0.34], [0.03, 0.16, 0.03], METAL),
        part("Crown", [0, 2.03, 0], [1.28, 0.06, 0.66], DARK_WOOD),
    ]
    spots = [marker("HidePosition", [0, 0.02, 0], 180), marker("OutPosition", [0, 0, 0.95], 0)]
    return hiding_place("Wardrobe_" + name, position, rotation, [1.28, 2.06, 0.66], parts, spots, 1)


HIDING_PLACES = []  # ids, for the director's list


def hiding_place(name, position, rotation, bounds, parts, spots, state):
    oid = IDS.name(name[0].lower() + name[1:].replace("_", ""))
    HIDING_PLACES.append(oid)
    spots[0]["id"] = IDS.name(oid + "In")
    spots[1]["id"] = IDS.name(oid + "Out")
    hideable = {"type": "Hideable", "fields": {"hidePosition": ref(spots[0]["id"]),
                                                "outPosition": ref(spots[1]["id"]),
                                                "State": state, "PV": ref(oid)}}
    return furniture(name, position, rotation, bounds, parts, tag="Interact", layer=0,
                     components=[net_view(), hideable], children=spots, id=oid)


class Room:
    """A room: an object at the middle of its floor holding its floor, ceiling, lamps and
    furniture. Things are given in world coordinates and stored relative to the room."""

    def __init__(self, name, x0, x1, z0, z1, floor, floor_color, ceiling=True, holes=(),
                 ceiling_holes=()):
        self.name = name
        self.rect = (x0, x1, z0, z1)
        self.floor = floor
        self.origin = [(x0 + x1) / 2, floor, (z0 + z1) / 2]
        self.children = []
        top = CEILING if floor < UPPER else ROOF
        for piece in slab("Floor", self.rect, floor - 0.2, floor, floor_color, holes, collide=False):
            self.add(piece)
        if ceiling:
            for piece in slab("Ceiling", self.rect, top - 0.03, top, CEILING_PAINT, ceiling_holes,
                              collide=False):
                self.add(piece)

    def add(self, thing):
        """Adds an object whose position is a world position."""
        p = thing.get("position", [0, 0, 0])
        thing["position"] = vec([p[0] - self.origin[0], p[1] - self.origin[1], p[2] - self.origin[2]])
        if not any(thing["position"]):
            del thing["position"]
        self.children.append(thing)
        return thing

    def build(self):
        return obj("Room_" + self.name, self.origin, children=self.children)


# ---- the shell: slabs, walls, stairs, shaft, pit, garage


def structure():
    house = (-12.1, 12.1, -8.1, 8.1)
    garage = (12.1, 20.1, -8.1, 2.1)
    slabs = (slab("GroundSlab", house, GROUND - 0.2, GROUND, holes=[PIT, SHAFT])
             + slab("GarageSlab", garage, GROUND - 0.2, GROUND)
             + slab("UpperSlab", house, CEILING, UPPER, holes=[STAIR_HOLE, SHAFT])
             + slab("Roof", (-12.2, 12.2, -8.2, 8.2), ROOF, ROOF + 0.2, ROOF_TAR)
             + slab("GarageRoof", (12.1, 20.3, -8.3, 2.3), CEILING, UPPER, ROOF_TAR))

    g, u = GROUND, UPPER
    outer = []
    outer += wall("SouthWall", "x", -8, -12.1, 12.1, g, ROOF, EXTERIOR_WALL, [
        (-1, 1.6, g, g + 2.4),  # main door
        window_opening(-8, g), window_opening(8.5, g),
        window_opening(-8, u), window_opening(-0.5, u, 1.2), window_opening(7.5, u)])
    outer += wall("NorthWall", "x", 8, -12.1, 12.1, g, ROOF, EXTERIOR_WALL, [
        window_opening(-9.5, g, 0.8, 1.7, 0.7), window_opening(-5, g, 0.8, 1.7, 0.7),
        window_opening(5, g),
        window_opening(-7.5, u), window_opening(0, u, 1.2), window_opening(5, u, 1.2)])
    outer += wall("WestWall", "z", -12, -7.9, 7.9, g, ROOF, EXTERIOR_WALL, [
        window_opening(-3.0, u, 1.2), window_opening(2.6, u, 1.2)])
    outer += wall("EastWall", "z", 12, -7.9, 7.9, g, ROOF, EXTERIOR_WALL, [
        door_opening(-4), (0, 1.4, g, g + 2.3),  # garage side door, automatic door
        window_opening(0, u, 1.0), window_opening(3.0, u, 1.2)])

    inner = []
    inner += wall("GroundCorridorSouth", "x", -1, -11.9, 11.9, g, CEILING, GROUND_WALL, [
        door_opening(-6), (-1, 2.4, g, g + 2.5), door_opening(5)])
    inner += wall("GroundCorridorNorth", "x", 1, -11.9, 11.9, g, CEILING, GROUND_WALL, [
        door_opening(-9.5), door_opening(-5), (0, 4.0, g, g + 2.6), (5, 1.6, g, g + 2.4),
        (9.5, 1.6, g, g + 2.4)])
    inner += wall("LivingHallWall", "z", -4, -7.9, -1.1, g, CEILING, GROUND_WALL,
                  [(-4.5, 1.6, g, g + 2.4)])
    inner += wall("HallKitchenWall", "z", 2, -7.9, -1.1, g, CEILING, GROUND_WALL,
                  [(-4.5, 1.4, g, g + 2.3)])
    for x, label in [(-7, "BathUtilityWall"), (-3, "UtilityStairWall"), (3, "StairDiningWall"),
                     (7, "DiningLobbyWall")]:
        inner += wall(label, "z", x, 1.1, 7.9, g, CEILING, GROUND_WALL)

    inner += wall("UpperCorridorSouth", "x", -1, -11.9, 11.9, u, ROOF, UPPER_WALL, [
        door_opening(-8, u), door_opening(-0.5, u), door_opening(7.5, u)])
    inner += wall("UpperCorridorNorth", "x", 1, -11.9, 11.9, u, ROOF, UPPER_WALL, [
        door_opening(-7.5, u), (0, 5.8, u, u + 2.7), door_opening(5, u), (9.5, 1.6, u, u + 2.4)])
    for x, label in [(-4, "GuestChildWall"), (3, "ChildPuzzleWall")]:
        inner += wall(label, "z", x, -7.9, -1.1, u, ROOF, UPPER_WALL)
    for x, label in [(-3, "MasterLandingWall"), (3, "LandingStudyWall"), (7, "StudyLobbyWall")]:
        inner += wall(label, "z", x, 1.1, 7.9, u, ROOF, UPPER_WALL)

    # The elevator shaft, both storeys, with a door opening on each.
    shaft = wall("ShaftWest", "z", SHAFT[0] - 0.1, SHAFT[2] - 0.2, SHAFT[3], -0.5, ROOF, GROUND_WALL)
    shaft += wall("ShaftSouth", "x", SHAFT[2] - 0.1, SHAFT[0] - 0.2, SHAFT[1], -0.5, ROOF,
                  GROUND_WALL, [(10.45, 1.4, g, g + 2.3), (10.45, 1.4, u, u + 2.3)])
    shaft += [solid("ShaftPitNorth", [10.45, -0.25, 8.0], [2.9, 0.5, 0.2], GROUND_WALL),
              solid("ShaftPitEast", [12.0, -0.25, 6.65], [0.2, 0.5, 2.5], GROUND_WALL),
              solid("ShaftPitFloor", [10.45, -0.6, 6.65], [2.9, 0.2, 2.5], FLOOR_CONCRETE)]

    # A straight flight: each step is a solid block from the floor up to its tread.
    steps = []
    for i in range(STEP_COUNT):
        top = GROUND + STEP_RISE * (i + 1)
        z = STAIR_START_Z + STEP_TREAD * (i + 0.5)
        steps.append(solid("Step_%02d" % i, [0, top / 2, z], [STAIR_X[1] - STAIR_X[0], top, STEP_TREAD],
                           WOOD if i % 2 == 0 else [c * 0.9 for c in WOOD]))
    rise = UPPER - GROUND
    run = STAIR_END_Z - STAIR_START_Z
    slope = math.degrees(math.atan2(rise, run))
    length = (rise ** 2 + run ** 2) ** 0.5
    for side, x in [("West", STAIR_X[0] + 0.05), ("East", STAIR_X[1] - 0.05)]:
        middle = [x, (GROUND + UPPER) / 2 + 0.95, (STAIR_START_Z + STAIR_END_Z) / 2]
        steps.append(part("Handrail" + side, middle,
                          [0.05, 0.06, length], DARK_WOOD, rotation=[-slope, 0, 0]))

    # Railings round the stair hole on the upper floor.
    rails = []
    hole_x0, hole_x1, hole_z0, hole_z1 = STAIR_HOLE
    runs = [("West", [hole_x0 - 0.05, hole_z0 - 0.05], [hole_x0 - 0.05, hole_z1]),
            ("East", [hole_x1 + 0.05, hole_z0 - 0.05], [hole_x1 + 0.05, hole_z1]),
            ("South", [hole_x0 - 0.05, hole_z0 - 0.05], [hole_x1 + 0.05, hole_z0 - 0.05])]
    for label, a, b in runs:
        cx, cz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
        lx, lz = abs(b[0] - a[0]), abs(b[1] - a[1])
        size = [max(lx, 0.08), 1.0, max(lz, 0.08)]
        pieces = [part("Top", [0, 0.47, 0], [max(lx, 0.07), 0.06, max(lz, 0.07)], DARK_WOOD),
                  part("Bottom", [0, -0.44, 0], [max(lx, 0.05), 0.04, max(lz, 0.05)], DARK_WOOD)]
        n = int(max(lx, lz) / 0.5)
        for k in range(n + 1):
            t = k / n - 0.5
            pieces.append(part("Baluster%d" % k, [t * lx, 0, t * lz], [0.04, 0.9, 0.04], DARK_WOOD))
        rails.append(obj("Railing" + label, [cx, UPPER + 0.5, cz],
                         components=[box_collider(size)], children=pieces))

    # The collapsed floor of the utility room: a deep pit; its bottom kills.
    x0, x1, z0, z1 = PIT
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    depth_mid = GROUND - 0.2 - (PIT_DEPTH - 0.2) / 2
    h = PIT_DEPTH - 0.2
    pit = [solid("PitWallSouth", [cx, depth_mid, z0 - 0.1], [x1 - x0 + 0.4, h, 0.2], FLOOR_CONCRETE),
           solid("PitWallNorth", [cx, depth_mid, z1 + 0.1], [x1 - x0 + 0.4, h, 0.2], FLOOR_CONCRETE),
           solid("PitWallWest", [x0 - 0.1, depth_mid, cz], [0.2, h, z1 - z0], FLOOR_CONCRETE),
           solid("PitWallEast", [x1 + 0.1, depth_mid, cz], [0.2, h, z1 - z0], FLOOR_CONCRETE),
           solid("PitFloor", [cx, GROUND - PIT_DEPTH - 0.1, cz], [x1 - x0, 0.2, z1 - z0], EARTH),
           part("Rubble0", [cx - 0.4, GROUND - PIT_DEPTH + 0.1, cz + 0.3], [0.5, 0.2, 0.4],
                FLOOR_CONCRETE, rotation=[10, 30, 5]),
           part("Rubble1", [cx + 0.3, GROUND - PIT_DEPTH + 0.08, cz - 0.4], [0.6, 0.16, 0.3], WOOD,
                rotation=[0, -20, 12]),
           obj("DeadZone", [cx, GROUND - PIT_DEPTH + 0.7, cz],
               components=[box_collider([x1 - x0, 1.4, z1 - z0], trigger=True), {"type": "DeadBox"}])]

    # The garage: one storey against the east wall of the house.
    shell = []
    shell += wall("GarageSouth", "x", -8, 12.1, 20.1, g, CEILING, EXTERIOR_WALL,
                  [window_opening(16, g, 1.0, 1.6, 0.7)])
    shell += wall("GarageEast", "z", 20, -8.1, 2.1, g, CEILING, EXTERIOR_WALL, [(-3, 3.4, g, g + 2.6)])
    shell += wall("GarageNorth", "x", 2, 12.1, 20.1, g, CEILING, EXTERIOR_WALL,
                  [window_opening(16.5, g, 1.2, 1.5, 0.8)])
    slats = [part("Slat%d" % i, [-0.04, -1.3 + 0.15 + i * 0.325, 0], [0.02, 0.05, 3.38], DARK_METAL)
             for i in range(8)]
    shell.append(obj("GarageShutter", [19.95, g + 1.3, -3], children=[
        solid("Panel", [0, 0, 0], [0.06, 2.6, 3.4], [0.26, 0.27, 0.25])] + slats))

    return obj("Structure", children=[
        obj("Slabs", children=slabs),
        obj("OuterWalls", children=outer),
        obj("InnerWalls", children=inner),
        obj("ElevatorShaft", children=shaft),
        obj("Stairs", children=steps),
        obj("StairRailings", children=rails),
        obj("Pit", children=pit),
        obj("GarageShell", children=shell),
    ])


# ---- fixtures of the escape routes and the puzzle


def main_door():
    """The front door: chained three times and boarded twice on the inside (+z)."""
    width, height = 1.6, 2.4
    leaf_w, leaf_h = width - 0.04, height - 0.04
    leaf = obj("Leaf", [leaf_w / 2, leaf_h / 2 + 0.02, 0], tag="Interact", layer=0,
               components=[net_view(), box_collider([leaf_w, leaf_h, 0.08]), audio("door_creak")],
               children=[
                   part("Panel", [0, 0, 0], [leaf_w, leaf_h, 0.08], DARK_WOOD, static=False),
                   part("Knocker", [0.0, 0.25, -0.06], [0.12, 0.12, 0.03], RUST, mesh="cylinder",
                        static=False, rotation=[90, 0, 0]),
                   part("Handle", [leaf_w / 2 - 0.12, -0.1, 0.06], [0.05, 0.2, 0.05], METAL,
                        static=False),
               ])
    chains = []
    for i, (y, tilt) in enumerate([(0.9, 7), (1.35, -6), (1.8, 4)]):
        links = []
        for k in range(12):
            x = -0.88 + k * 0.16
            size = [0.17, 0.05, 0.02] if k % 2 == 0 else [0.17, 0.02, 0.05]
            links.append(part("Link%d" % k, [x, 0, 0], size, DARK_METAL, static=False))
        if i == 1:
            links.append(part("Padlock", [0.05, -0.08, 0.02], [0.1, 0.12, 0.05], RUST, static=False))
        chains.append(obj("Chain%d" % (i + 1), [0, y, 0.12], [0, 0, tilt], tag="Interact", layer=0,
                          components=[net_view(), box_collider([1.95, 0.1, 0.08])], children=links))
    planks = [part("Plank%d" % (i + 1), [0, y, 0.2], [2.0, 0.18, 0.05], WOOD, collider=True,
                   static=False, rotation=[0, 0, tilt], tag="Interact", layer=0, extra=[net_view()])
              for i, (y, tilt) in enumerate([(1.1, 18), (1.6, -16)])]
    return obj("MainDoor", [-1, GROUND, -8], children=frame(width, height, 0.3) + [
        obj("Hinge", [-width / 2, 0, 0], children=[leaf]),
        obj("Chains", children=chains),
        obj("Planks", children=planks),
        marker("ExitPoint", [0, 0, -2.0], 180),
    ])


def automatic_door():
    """The sliding door between the corridor (side A, -x) and the garage (side B, +x)."""
    width, height = 1.4, 2.3
    triggers = obj("Triggers", [0, 0, 0], children=[
        obj("TriggerA", [0, 1.0, -1.0], components=[box_collider([1.6, 2.0, 1.6], trigger=True)]),
        obj("TriggerB", [0, 1.0, 1.0], components=[box_collider([1.6, 2.0, 1.6], trigger=True)]),
    ])
    leaf = part("Leaf", [0, height / 2, 0], [width, height, 0.06], METAL, collider=True, static=False,
                layer=0)
    lamp_sign = part("PowerLight", [0, height + 0.2, -0.14], [0.14, 0.08, 0.03], [0.2, 0.02, 0.02],
                     emission=[0.35, 0.02, 0.02], shadows=False)
    return obj("AutomaticDoor_Garage", [12, GROUND, 0], 90,
               children=frame(width, height, 0.3, DARK_METAL) + [leaf, triggers, lamp_sign])


def elevator():
    """The cabin (at the ground floor), the buttons and the shaft doors."""
    cx, cz = (SHAFT[0] + SHAFT[1]) / 2, (SHAFT[2] + SHAFT[3]) / 2
    w, d, h = SHAFT[1] - SHAFT[0] - 0.2, SHAFT[3] - SHAFT[2] - 0.2, 2.4
    wall_color = [0.30, 0.27, 0.22]
    door_color = [0.2, 0.2, 0.21]

    def cabin_part(name, position, size, color):
        return part(name, position, size, color, collider=True, static=False)

    def button(name, position, rotation):
        return obj(name, position, rotation, tag="Interact", layer=0,
                   components=[box_collider([0.08, 0.08, 0.04])],
                   children=[part("Cap", [0, 0, 0], [0.07, 0.035, 0.07], [0.25, 0.22, 0.18],
                                  mesh="cylinder", static=False, rotation=[90, 0, 0],
                                  emission=[0.05, 0.03, 0.0])])

    kinematic = {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}}
    cabin = obj("ElevatorCabin", [cx, GROUND, cz], components=[kinematic],
                children=[
                    cabin_part("CabinFloor", [0, -0.1, 0], [w, 0.2, d], FLOOR_DARK),
                    cabin_part("CabinBack", [0, h / 2, d / 2 - 0.025], [w, h, 0.05], wall_color),
                    cabin_part("CabinWest", [-w / 2 + 0.025, h / 2, 0], [0.05, h, d], wall_color),
                    cabin_part("CabinEast", [w / 2 - 0.025, h / 2, 0], [0.05, h, d], wall_color),
                    cabin_part("CabinCeiling", [0, h + 0.025, 0], [w, 0.05, d], wall_color),
                    part("CabinPanelLight", [0, h - 0.005, 0], [0.6, 0.02, 0.6], [0.5, 0.5, 0.45],
                         static=False, emission=[0.12, 0.11, 0.09], shadows=False),
                    part("ButtonPanel", [w / 2 - 0.06, 1.2, -d / 2 + 0.35], [0.02, 0.45, 0.22],
                         DARK_METAL, static=False),
                    button("ButtonUp", [w / 2 - 0.08, 1.3, -d / 2 + 0.35], -90),
                    button("ButtonDown", [w / 2 - 0.08, 1.1, -d / 2 + 0.35], -90),
                ])
    door_z = SHAFT[2] - 0.25  # just in front of the shaft's south wall, lobby side
    return obj("Elevator", children=[
        cabin,
        obj("Stops", children=[marker("StopGround", [cx, GROUND, cz]),
                               marker("StopUpper", [cx, UPPER, cz])]),
        part("ShaftDoorGround", [cx - 1.42, GROUND + 1.15, door_z + 0.02], [1.4, 2.3, 0.04], door_color,
             collider=True, static=False),  # slid open: the cabin is here
        part("ShaftDoorUpper", [cx, UPPER + 1.15, door_z], [1.44, 2.3, 0.04], door_color, collider=True,
             static=False),
        part("CallPlateGround", [11.5, GROUND + 1.2, door_z + 0.02], [0.14, 0.24, 0.02], DARK_METAL),
        button("CallButtonGround", [11.5, GROUND + 1.2, door_z - 0.01], 180),
        part("CallPlateUpper", [11.5, UPPER + 1.2, door_z + 0.02], [0.14, 0.24, 0.02], DARK_METAL),
        button("CallButtonUpper", [11.5, UPPER + 1.2, door_z - 0.01], 180),
    ])


def bike():
    """The escape bike, front toward +z; its tank, the parts to repair, seat and exit."""
    wheel = [0.64, 0.1, 0.64]
    parts = [
        part("FrontWheel", [0, 0.32, 0.68], wheel, DARK_METAL, mesh="cylinder", static=False,
             rotation=[0, 0, 90]),
        part("FrameLow", [0, 0.45, 0.0], [0.12, 0.1, 1.1], RED_PAINT, static=False),
        part("FrameHigh", [0, 0.72, 0.2], [0.1, 0.1, 0.8], RED_PAINT, static=False,
             rotation=[-15, 0, 0]),
        part("Fork", [0, 0.62, 0.6], [0.06, 0.65, 0.06], METAL, static=False, rotation=[20, 0, 0]),
        part("Handlebar", [0, 1.0, 0.5], [0.68, 0.04, 0.04], METAL, static=False),
        part("Headlight", [0, 0.88, 0.66], [0.14, 0.14, 0.1], [0.5, 0.5, 0.45], mesh="sphere",
             static=False),
        part("Seat", [0, 0.84, -0.32], [0.26, 0.08, 0.6], SOOT, static=False),
        part("Engine", [0, 0.45, 0.05], [0.3, 0.3, 0.4], DARK_METAL, static=False),
        part("Exhaust", [0.18, 0.36, -0.45], [0.07, 0.6, 0.07], RUST, mesh="cylinder", static=False,
             rotation=[80, 0, 0]),
    ]
    tank = obj("BikeTank", [0, 0.84, 0.18], tag="Interact", layer=0,
               components=[net_view(), box_collider([0.3, 0.22, 0.45])],
               children=[part("Shell", [0, 0, 0], [0.3, 0.22, 0.45], RED_PAINT, static=False),
                         part("Cap", [0, 0.12, 0.05], [0.07, 0.03, 0.07], METAL, mesh="cylinder",
                              static=False),
                         part("Gauge", [0, 0.1, -0.18], [0.08, 0.02, 0.05], [0.1, 0.1, 0.1],
                              static=False, emission=[0.06, 0.02, 0.0])])
    broken = [
        obj("BikePart_RearWheel", [0, 0.32, -0.68], tag="Interact", layer=0,
            components=[net_view(), box_collider([0.16, 0.66, 0.66])],
            children=[part("Tyre", [0, 0, 0], wheel, DARK_METAL, mesh="cylinder", static=False,
                           rotation=[0, 0, 90]),
                      part("Rim", [0, 0, 0], [0.4, 0.12, 0.4], RUST, mesh="cylinder", static=False,
                           rotation=[0, 0, 90])]),
        obj("BikePart_SparkPlug", [0.2, 0.55, 0.05], tag="Interact", layer=0,
            components=[net_view(), box_collider([0.1, 0.12, 0.12])],
            children=[part("Plug", [0, 0, 0], [0.05, 0.1, 0.05], PORCELAIN, mesh="cylinder",
                           static=False, rotation=[0, 0, 90]),
                      part("Lead", [0.05, 0.05, 0], [0.02, 0.02, 0.2], SOOT, static=False)]),
    ]
    return obj("Bike", [15.6, GROUND, -3.6], 90, tag="Interact", layer=8,
               components=[net_view(), box_collider([0.4, 0.55, 1.05], [0, 0.7, 0]), audio("engine")],
               children=parts + [tank, obj("BikeParts", children=broken),
                                 marker("SitPosition", [0, 0.55, -0.3]),
                                 marker("OutPosition", [-0.9, 0, -0.3], -90)])


def fuel_tank():
    """The fuel drum that fills the bike's tank."""
    parts = [part("Drum", [0, 0.45, 0], [0.6, 0.9, 0.6], RED_PAINT, mesh="cylinder"),
             part("RimTop", [0, 0.9, 0], [0.62, 0.03, 0.62], DARK_METAL, mesh="cylinder"),
             part("Pump", [0.12, 1.0, 0], [0.1, 0.2, 0.1], DARK_METAL),
             part("Hose", [0.2, 0.6, 0.2], [0.04, 0.8, 0.04], SOOT, rotation=[20, 0, -10]),
             part("Nozzle", [0.25, 0.2, 0.33], [0.05, 0.05, 0.18], METAL)]
    return furniture("FuelTank", [18.9, GROUND, 0.9], 0, [0.62, 1.1, 0.62], parts, tag="Interact",
                     layer=0, components=[net_view(), audio("engine", 0.4)])


def generator():
    parts = [part("Skid", [0, 0.04, 0], [1.1, 0.08, 0.7], DARK_METAL),
             part("Body", [0, 0.38, 0], [0.9, 0.6, 0.6], YELLOW_PAINT),
             part("FuelCap", [-0.25, 0.7, 0], [0.1, 0.06, 0.1], DARK_METAL, mesh="cylinder"),
             part("Exhaust", [0.38, 0.55, -0.2], [0.08, 0.3, 0.08], RUST, mesh="cylinder"),
             part("Panel", [0.2, 0.42, 0.305], [0.32, 0.24, 0.02], SOOT),
             part("Led", [0.3, 0.48, 0.32], [0.03, 0.03, 0.02], [0.2, 0.02, 0.02], mesh="sphere",
                  emission=[0.15, 0.0, 0.0]),
             part("PullCord", [-0.2, 0.45, 0.32], [0.12, 0.04, 0.04], SOOT)]
    return furniture("Generator", [-6.55, GROUND, 2.8], 90, [1.1, 0.75, 0.7], parts, tag="Interact",
                     layer=0, components=[net_view(), audio("engine", 0.6)])


def toilet():
    """The toilet that can explode: its normal look, and the wreck shown afterwards."""
    normal = obj("Normal", children=[
        part("Bowl", [0, 0.19, 0.08], [0.4, 0.38, 0.46], PORCELAIN, mesh="cylinder", static=False),
        part("Seat", [0, 0.4, 0.08], [0.42, 0.04, 0.5], [0.65, 0.64, 0.6], static=False),
        part("Tank", [0, 0.62, -0.22], [0.45, 0.42, 0.18], PORCELAIN, static=False),
        part("Lid", [0, 0.845, -0.22], [0.48, 0.03, 0.21], [0.65, 0.64, 0.6], static=False),
        part("Flush", [0.12, 0.87, -0.22], [0.05, 0.02, 0.05], METAL, mesh="cylinder", static=False),
    ])
    wreck = obj("Explosion", active=False, children=[
        part("Base", [0, 0.06, 0.05], [0.42, 0.12, 0.46], PORCELAIN, mesh="cylinder", static=False),
        part("Shard0", [0.3, 0.05, 0.5], [0.2, 0.05, 0.15], PORCELAIN, static=False,
             rotation=[0, 30, 10]),
        part("Shard1", [-0.4, 0.04, 0.3], [0.15, 0.04, 0.2], PORCELAIN, static=False,
             rotation=[5, -20, 0]),
        part("Scorch", [0, 0.005, 0.1], [1.2, 0.01, 1.2], SOOT, static=False, shadows=False),
        part("Flash", [0, 0.5, 0.1], [0.5, 0.5, 0.5], [1.0, 0.5, 0.1], mesh="sphere", static=False,
             emission=[1.0, 0.45, 0.05], shadows=False),
    ])
    return furniture("Toilet", [-11.55, GROUND, 4.6], 90, [0.5, 0.87, 0.72], [normal, wreck],
                     tag="Interact", layer=0, components=[net_view(), audio("explosion")])


def mirror():
    """The bathroom mirror: six shards that fall when it breaks (kinematic until then)."""
    shards = []
    for row in range(3):
        for col in range(2):
            glass = renderer(MIRROR_GLASS, static=False, emission=[0.05, 0.05, 0.06])
            body = {"type": "Rigidbody", "fields": {"isKinematic": True, "mass": 0.2}}
            shards.append(obj("Shard%d" % len(shards), [(col - 0.5) * 0.31, (row - 1) * 0.27, 0.035],
                              scale=[0.3, 0.26, 0.01], components=[glass, box_collider(), body]))
    return obj("Mirror", [-7.11, GROUND + 1.55, 5.5], -90, tag="Interact", layer=0,
               components=[net_view(), box_collider([0.72, 0.9, 0.05], [0, 0, 0.025])],
               children=[part("Frame", [0, 0, 0.015], [0.72, 0.9, 0.03], DARK_WOOD),
                         obj("Shards", children=shards)])


CUBE_SIZE = 0.36
CUBE_PITCH = 0.5


def puzzle():
    """The memory puzzle: a 5 x 5 grid of cubes on a table, and the button that starts it."""
    table_h = 0.8
    cubes = []
    for row in range(5):
        for col in range(5):
            cubes.append(obj("Cube_%d_%d" % (row, col),
                             [(col - 2) * CUBE_PITCH, CUBE_SIZE / 2, (row - 2) * CUBE_PITCH],
                             scale=[CUBE_SIZE] * 3, tag="Interact", layer=0,
                             components=[renderer(CUBE_STANDARD, static=False), box_collider()]))
    legs = [part("Leg%d" % i, [sx * 1.3, (table_h - 0.08) / 2, sz * 1.3], [0.12, table_h - 0.08, 0.12],
                 DARK_WOOD) for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (1, 1), (-1, 1)])]
    table_top = part("Top", [0, table_h - 0.04, 0], [2.9, 0.08, 2.9], SOOT)
    start = furniture("StartButton", [6.2, UPPER, -1.7], 180, [0.4, 1.05, 0.4], [
        part("Pedestal", [0, 0.5, 0], [0.35, 1.0, 0.35], DARK_WOOD),
        part("Button", [0, 1.02, 0], [0.16, 0.05, 0.16], RED_PAINT, mesh="cylinder", static=False,
             emission=[0.12, 0.0, 0.0]),
    ], tag="Interact", layer=0, components=[net_view()])
    return [furniture("PuzzleMemory", [7.5, UPPER, -4.5], 0, [2.9, table_h, 2.9], [table_top] + legs,
                      children=[obj("Cubes", [0, table_h, 0], children=cubes)]), start]


# ---- the rooms


def tube_lamp(name, position, color, intensity, light_range, flicker, speed):
    """A fluorescent tube under the ceiling."""
    light = {"type": "Light", "fields": {"type": 2, "color": vec(color), "intensity": intensity,
                                          "range": light_range, "flicker": flicker,
                                          "flickerSpeed": speed}}
    return obj(name, position, components=[light], children=[
        part("Housing", [0, 0.1, 0], [1.3, 0.06, 0.2], DARK_METAL, shadows=False),
        part("Tube", [0, 0.05, 0], [1.2, 0.04, 0.06], [0.8, 0.85, 0.8], emission=vec(color),
             shadows=False)])


def ground_rooms():
    g = GROUND
    rooms = []

    r = Room("EntranceHall", -4, 2, -8, -1, g, [0.24, 0.22, 0.2])
    r.add(rug("Rug", [-1, g, -4.3], [2.0, 3.6], [0.15, 0.05, 0.04]))
    r.add(part("Stain", [-0.6, g + 0.025, -1.9], [0.7, 0.01, 0.45], [0.07, 0.02, 0.015],
               rotation=[0, 25, 0], shadows=False))
    r.add(furniture("Bench", [-3.65, g, -2.3], 90, [1.2, 0.5, 0.42], [
        part("Seat", [0, 0.44, 0], [1.2, 0.06, 0.42], DARK_WOOD),
        part("LegLeft", [-0.52, 0.21, 0], [0.06, 0.42, 0.38], DARK_WOOD),
        part("LegRight", [0.52, 0.21, 0], [0.06, 0.42, 0.38], DARK_WOOD),
        part("Hat", [0.3, 0.52, 0.0], [0.3, 0.1, 0.3], [0.08, 0.07, 0.06], mesh="cylinder"),
    ]))
    r.add(painting("BackPainting0", [-2.9, g + 1.65, -1.11], 180, (0.7, 0.9), [0.12, 0.1, 0.09]))
    r.add(painting("BackPainting1", [1.0, g + 1.7, -1.11], 180, (0.5, 0.5), [0.1, 0.12, 0.1]))
    r.add(part("WallStain", [1.89, g + 0.6, -7.2], [0.01, 0.9, 0.6], [0.2, 0.17, 0.12], shadows=False))
    r.add(furniture("CoatRack", [-3.45, g, -7.45], 0, [0.45, 1.8, 0.45], [
        part("Base", [0, 0.03, 0], [0.4, 0.06, 0.4], DARK_WOOD, mesh="cylinder"),
        part("Pole", [0, 0.9, 0], [0.05, 1.8, 0.05], DARK_WOOD, mesh="cylinder"),
        part("Coat", [0.12, 1.25, 0], [0.3, 0.8, 0.22], [0.12, 0.1, 0.09], mesh="capsule"),
    ]))
    r.add(table("ConsoleTable", [1.72, g, -2.4], -90, 1.0, 0.35, 0.8, DARK_WOOD))
    r.add(part("Vase", [1.72, g + 0.95, -2.6], [0.16, 0.3, 0.16], [0.3, 0.32, 0.3], mesh="cylinder"))
    r.add(part("DeadFlowers", [1.72, g + 1.2, -2.6], [0.2, 0.25, 0.2], [0.2, 0.15, 0.08], mesh="cone"))
    r.add(part("Candle", [1.75, g + 0.87, -2.1], [0.05, 0.14, 0.05], LINEN, mesh="cylinder"))
    r.add(painting("Portrait", [1.89, g + 1.65, -2.4], -90, (0.6, 0.8), [0.16, 0.12, 0.1]))
    r.add(painting("Landscape", [-3.89, g + 1.6, -6.6], 90, (1.0, 0.6), [0.12, 0.14, 0.12]))
    r.add(part("UmbrellaStand", [0.9, g + 0.3, -7.55], [0.25, 0.6, 0.25], DARK_METAL, mesh="cylinder",
               collider=True))
    r.add(lamp("Lamp_Hall", [-1, g + 2.5, -4.6], intensity=1.5, light_range=13, flicker=0.3, speed=5))
    rooms.append(r)

    r = Room("LivingRoom", -12, -4, -8, -1, g, FLOOR_OAK)
    r.add(furniture("Fireplace", [-11.65, g, -4.5], 90, [1.9, 1.35, 0.5], [
        part("Surround", [0, 0.6, 0], [1.8, 1.2, 0.5], [0.28, 0.26, 0.25]),
        part("Firebox", [0, 0.38, 0.2], [0.9, 0.7, 0.14], SOOT),
        part("Mantel", [0, 1.24, 0.04], [2.0, 0.08, 0.6], DARK_WOOD),
        part("Embers", [0, 0.08, 0.18], [0.6, 0.06, 0.2], [0.2, 0.05, 0.0],
             emission=[0.55, 0.14, 0.02], shadows=False),
        part("Log", [0.05, 0.14, 0.15], [0.12, 0.5, 0.12], [0.1, 0.06, 0.03], mesh="cylinder",
             rotation=[0, 0, 80]),
    ]))
    r.add(obj("Light_Fireplace", [-11.2, g + 0.45, -4.5], components=[{"type": "Light", "fields": {
        "type": 2, "color": [1.0, 0.45, 0.15], "intensity": 2.0, "range": 9, "flicker": 0.55,
        "flickerSpeed": 9}}]))
    r.add(painting("OverMantel", [-11.89, g + 1.95, -4.5], 90, (0.9, 0.6), [0.2, 0.08, 0.06]))
    r.add(rug("Rug", [-9.8, g, -4.5], [3.0, 2.6], [0.25, 0.12, 0.08]))
    r.add(furniture("Sofa", [-8.55, g, -4.5], -90, [2.1, 0.95, 0.95], [
        part("Seat", [0, 0.22, 0.05], [2.0, 0.44, 0.85], FABRIC_GREEN),
        part("Back", [0, 0.62, -0.37], [2.0, 0.62, 0.2], FABRIC_GREEN),
        part("ArmLeft", [-0.98, 0.33, 0.0], [0.16, 0.66, 0.92], FABRIC_GREEN),
        part("ArmRight", [0.98, 0.33, 0.0], [0.16, 0.66, 0.92], FABRIC_GREEN),
        part("Cushion0", [-0.45, 0.5, 0.05], [0.85, 0.12, 0.7], [0.18, 0.24, 0.16]),
        part("Cushion1", [0.45, 0.5, 0.05], [0.85, 0.12, 0.7], [0.18, 0.24, 0.16], rotation=[0, 4, 0]),
    ]))
    r.add(table("CoffeeTable", [-10.0, g, -4.5], 90, 1.0, 0.55, 0.42, DARK_WOOD))
    r.add(furniture("Armchair", [-10.4, g, -6.9], 15, [0.85, 1.0, 0.85], [
        part("Seat", [0, 0.22, 0.05], [0.8, 0.44, 0.75], FABRIC_RED),
        part("Back", [0, 0.65, -0.33], [0.8, 0.7, 0.18], FABRIC_RED),
        part("ArmLeft", [-0.36, 0.35, 0], [0.12, 0.7, 0.8], FABRIC_RED),
        part("ArmRight", [0.36, 0.35, 0], [0.12, 0.7, 0.8], FABRIC_RED),
    ]))
    r.add(furniture("TVStand", [-5.0, g, -7.65], 0, [1.2, 0.95, 0.45], [
        part("Cabinet", [0, 0.25, 0], [1.2, 0.5, 0.45], DARK_WOOD),
        part("TV", [0, 0.72, -0.02], [0.7, 0.45, 0.4], [0.1, 0.09, 0.08]),
        part("Screen", [0, 0.72, 0.185], [0.56, 0.36, 0.01], [0.05, 0.06, 0.07],
             emission=[0.05, 0.07, 0.09], shadows=False),
    ]))
    r.add(shelf("Bookshelf", [-10.0, g, -1.32], 180, 1.6, 2.0, 0.4, rows=4,
                items=[(row, x, size, colour) for row in range(4)
                       for x, size, colour in books(12, 1.5, row)]))
    r.add(furniture("FloorLamp", [-7.0, g, -6.9], 0, [0.4, 1.7, 0.4], [
        part("Base", [0, 0.03, 0], [0.35, 0.06, 0.35], DARK_METAL, mesh="cylinder"),
        part("Pole", [0, 0.8, 0], [0.04, 1.6, 0.04], DARK_METAL, mesh="cylinder"),
        part("Shade", [0, 1.58, 0], [0.45, 0.3, 0.45], STAINED_LINEN, mesh="cone"),
    ]))
    r.add(window("LivingSouth", "x", -8, -8, g, 1))
    rooms.append(r)

    r = Room("Kitchen", 2, 12, -8, -1, g, FLOOR_TILE)
    r.add(furniture("CounterSouth", [8.95, g, -7.6], 0, [5.9, 0.92, 0.6], [
        part("Body", [0, 0.43, 0], [5.9, 0.86, 0.6], PAINTED_WOOD),
        part("Top", [0, 0.88, 0.01], [5.94, 0.04, 0.64], [0.22, 0.2, 0.18]),
        part("Sink", [-0.45, 0.9, 0.02], [0.7, 0.02, 0.45], DARK_METAL),
        part("Tap", [-0.45, 1.02, -0.2], [0.04, 0.22, 0.04], METAL, mesh="cylinder"),
        part("StoveTop", [1.85, 0.905, 0.02], [0.7, 0.01, 0.55], SOOT),
        part("OvenDoor", [1.85, 0.42, 0.31], [0.6, 0.5, 0.02], DARK_METAL),
        part("Burner0", [1.68, 0.915, 0.14], [0.16, 0.01, 0.16], RUST, mesh="cylinder"),
        part("Burner1", [2.02, 0.915, 0.14], [0.16, 0.01, 0.16], RUST, mesh="cylinder"),
        part("Burner2", [1.68, 0.915, -0.12], [0.16, 0.01, 0.16], RUST, mesh="cylinder"),
        part("Burner3", [2.02, 0.915, -0.12], [0.16, 0.01, 0.16], RUST, mesh="cylinder"),
    ]))
    r.add(furniture("CounterEast", [11.6, g, -6.25], -90, [2.1, 0.92, 0.6], [
        part("Body", [0, 0.43, 0], [2.1, 0.86, 0.6], PAINTED_WOOD),
        part("Top", [0, 0.88, 0.01], [2.1, 0.04, 0.64], [0.22, 0.2, 0.18]),
        part("Breadbox", [0.5, 0.99, -0.1], [0.4, 0.18, 0.25], RUST),
    ]))
    r.add(solid("UpperCabinets", [10.65, g + 1.85, -7.72], [2.5, 0.7, 0.36], PAINTED_WOOD))
    r.add(furniture("Fridge", [2.47, g, -7.5], 90, [0.7, 1.8, 0.7], [
        part("Body", [0, 0.9, 0], [0.7, 1.8, 0.7], [0.58, 0.58, 0.54]),
        part("Handle", [0.28, 1.15, 0.36], [0.03, 0.4, 0.03], METAL),
        part("Seam", [0, 1.25, 0.352], [0.7, 0.01, 0.01], DARK_METAL),
    ]))
    r.add(part("TrashBin", [3.25, g + 0.3, -7.6], [0.35, 0.6, 0.35], DARK_METAL, mesh="cylinder",
               collider=True))
    r.add(table("KitchenTable", [7.5, g, -4.0], 0, 1.6, 0.9))
    for i, (x, z, rot) in enumerate([(6.95, -4.75, 0), (8.05, -4.75, 0), (6.95, -3.25, 180),
                                     (8.05, -3.25, 180)]):
        r.add(chair("Chair%d" % i, [x, g, z], rot + (7 if i == 2 else 0)))
    r.add(part("Plate", [7.2, g + 0.77, -4.1], [0.24, 0.01, 0.24], PORCELAIN, mesh="cylinder"))
    r.add(part("Knife", [7.7, g + 0.77, -3.9], [0.03, 0.01, 0.25], METAL, rotation=[0, 30, 0]))
    r.add(tube_lamp("Lamp_Kitchen", [7.5, g + 2.85, -4.0], [0.78, 0.92, 0.85], 1.6, 13, 0.65, 14))
    r.add(window("KitchenSouth", "x", -8, 8.5, g, 1))
    rooms.append(r)

    r = Room("Bathroom", -12, -7, 1, 8, g, [0.45, 0.47, 0.46])
    r.add(part("TilesWest", [-11.89, g + 0.75, 4.5], [0.02, 1.5, 6.8], TILE_WALL))
    r.add(part("TilesNorth", [-9.5, g + 0.75, 7.89], [4.8, 1.5, 0.02], TILE_WALL))
    r.add(furniture("Bathtub", [-11.05, g, 7.5], 0, [1.7, 0.6, 0.75], [
        part("Tub", [0, 0.28, 0], [1.7, 0.56, 0.75], PORCELAIN),
        part("Water", [0, 0.5, 0], [1.5, 0.02, 0.55], [0.08, 0.1, 0.06]),
        part("Tap", [0.75, 0.68, 0], [0.04, 0.2, 0.04], METAL, mesh="cylinder"),
    ]))
    r.add(toilet())
    r.add(furniture("Sink", [-7.35, g, 5.5], -90, [0.62, 0.9, 0.47], [
        part("Cabinet", [0, 0.4, 0], [0.6, 0.8, 0.45], PAINTED_WOOD),
        part("Basin", [0, 0.85, 0.01], [0.62, 0.1, 0.47], PORCELAIN),
        part("Tap", [0, 0.97, -0.17], [0.04, 0.16, 0.04], METAL, mesh="cylinder"),
    ]))
    r.add(mirror())
    r.add(rug("BathMat", [-10.2, g, 6.7], [0.9, 0.5], [0.3, 0.33, 0.3]))
    r.add(part("TowelRail", [-9.0, g + 1.1, 7.86], [0.6, 0.03, 0.03], METAL))
    r.add(part("Towel", [-9.0, g + 0.85, 7.84], [0.45, 0.5, 0.03], [0.4, 0.36, 0.3]))
    r.add(lamp("Lamp_Bathroom", [-9.5, g + 2.6, 4.5], [0.85, 0.9, 1.0], 1.5, 11, 0.85, 10, cord=0.2))
    r.add(window("BathroomNorth", "x", 8, -9.5, g, -1, 0.8, 1.7, 0.7))
    rooms.append(r)

    r = Room("UtilityRoom", -7, -3, 1, 8, g, FLOOR_CONCRETE, holes=[PIT])
    r.add(generator())
    r.add(marker("ElectricManager", [-6.85, g + 1.5, 4.2]))
    r.add(furniture("FuseBox", [-6.84, g + 1.2, 4.2], 90, [0.4, 0.55, 0.12], [
        part("Box", [0, 0.27, 0], [0.4, 0.55, 0.12], [0.3, 0.31, 0.3]),
        part("Lever", [0.1, 0.3, 0.08], [0.04, 0.14, 0.04], RED_PAINT),
    ], collide=False))
    r.add(shelf("Shelves", [-3.33, g, 3.2], -90, 1.8, 2.0, 0.45, rows=4, items=[
        (1, -0.5, [0.3, 0.25, 0.3], [0.4, 0.3, 0.18]), (1, 0.1, [0.35, 0.3, 0.3], [0.36, 0.27, 0.15]),
        (2, 0.4, [0.15, 0.2, 0.15], RUST), (2, -0.3, [0.15, 0.25, 0.15], [0.2, 0.25, 0.3]),
        (3, 0.0, [0.5, 0.15, 0.3], [0.3, 0.22, 0.12])]))
    r.add(solid("Crate0", [-3.6, g + 0.3, 7.3], [0.6, 0.6, 0.6], [0.32, 0.22, 0.12]))
    r.add(solid("Crate1", [-3.65, g + 0.85, 7.35], [0.5, 0.5, 0.5], [0.3, 0.2, 0.11],
                rotation=[0, 12, 0]))
    r.add(part("BrokenBoard0", [PIT[0] + 0.3, g + 0.03, PIT[2] - 0.15], [1.0, 0.04, 0.16], WOOD,
               rotation=[0, 25, 4]))
    r.add(part("BrokenBoard1", [PIT[1] - 0.1, g + 0.02, PIT[3] + 0.2], [0.8, 0.04, 0.15], WOOD,
               rotation=[0, -40, 0]))
    r.add(part("Plank", [(PIT[0] + PIT[1]) / 2, g - 0.25, (PIT[2] + PIT[3]) / 2], [2.1, 0.05, 0.18],
               WOOD, rotation=[12, 35, 0]))
    r.add(lamp("Lamp_Utility", [-5, g + 2.6, 3.4], [1.0, 0.32, 0.22], 1.3, 10, 0.4, 4, cord=0.2))
    r.add(window("UtilityNorth", "x", 8, -5, g, -1, 0.8, 1.7, 0.7, boards=2))
    rooms.append(r)

    r = Room("Stairwell", -3, 3, 1, 8, g, FLOOR_DARK, ceiling_holes=[STAIR_HOLE])
    r.add(furniture("OldTrunk", [-2.2, g, 7.3], 0, [1.0, 0.55, 0.55], [
        part("Chest", [0, 0.25, 0], [1.0, 0.5, 0.55], [0.25, 0.15, 0.08]),
        part("Band", [0, 0.25, 0], [1.02, 0.52, 0.08], DARK_METAL),
    ]))
    r.add(furniture("GrandfatherClock", [2.55, g, 7.6], 180, [0.5, 2.1, 0.36], [
        part("Case", [0, 1.0, 0], [0.5, 2.0, 0.35], DARK_WOOD),
        part("Face", [0, 1.65, 0.18], [0.3, 0.3, 0.01], [0.45, 0.42, 0.35], mesh="cylinder",
             rotation=[90, 0, 0]),
        part("Crown", [0, 2.05, 0], [0.56, 0.1, 0.4], DARK_WOOD),
    ]))
    r.add(painting("StairPortrait", [2.89, g + 1.7, 3.5], -90, (0.6, 0.8), [0.14, 0.1, 0.1]))
    rooms.append(r)

    r = Room("DiningRoom", 3, 7, 1, 8, g, FLOOR_OAK)
    r.add(table("DiningTable", [5, g, 4.6], 90, 2.2, 0.95, 0.76, DARK_WOOD))
    seats = [(4.2, 3.9, 90), (4.2, 4.6, 90), (4.2, 5.3, 90), (5.8, 3.9, -90), (5.8, 4.6, -90),
             (5.8, 5.3, -90), (5.0, 3.15, 0), (5.0, 6.05, 180)]
    for i, (x, z, rot) in enumerate(seats):
        r.add(chair("Chair%d" % i, [x, g, z], rot + (25 if i == 4 else 0), DARK_WOOD))
    r.add(obj("Candelabra", [5, g + 0.76, 4.6], children=[
        part("Stem", [0, 0.15, 0], [0.05, 0.3, 0.05], RUST, mesh="cylinder"),
        part("Arms", [0, 0.28, 0], [0.4, 0.03, 0.03], RUST),
        part("Candle0", [-0.18, 0.36, 0], [0.04, 0.14, 0.04], LINEN, mesh="cylinder"),
        part("Candle1", [0, 0.38, 0], [0.04, 0.18, 0.04], LINEN, mesh="cylinder"),
        part("Candle2", [0.18, 0.35, 0], [0.04, 0.12, 0.04], LINEN, mesh="cylinder"),
        part("Flame", [0, 0.5, 0], [0.03, 0.05, 0.03], [1, 0.7, 0.3], mesh="sphere",
             emission=[1.0, 0.6, 0.2], shadows=False),
    ]))
    r.add(obj("Light_Candles", [5, g + 1.3, 4.6], components=[{"type": "Light", "fields": {
        "type": 2, "color": [1.0, 0.62, 0.3], "intensity": 1.5, "range": 7, "flicker": 0.45,
        "flickerSpeed": 8}}]))
    r.add(furniture("Sideboard", [5, g, 7.65], 180, [1.8, 0.85, 0.45], [
        part("Body", [0, 0.42, 0], [1.8, 0.85, 0.45], DARK_WOOD),
        part("Plate0", [-0.4, 0.95, 0.1], [0.24, 0.24, 0.02], PORCELAIN, mesh="cylinder",
             rotation=[80, 0, 0]),
    ]))
    r.add(painting("DiningPainting", [3.11, g + 1.7, 4.6], 90, (1.2, 0.8), [0.1, 0.08, 0.12]))
    r.add(window("DiningNorth", "x", 8, 5, g, -1))
    rooms.append(r)

    r = Room("ElevatorLobby", 7, 12, 1, 8, g, FLOOR_DARK, holes=[SHAFT], ceiling_holes=[SHAFT])
    r.add(furniture("Bench", [7.45, g, 3.2], 90, [1.4, 0.5, 0.45], [
        part("Seat", [0, 0.44, 0], [1.4, 0.06, 0.45], WOOD),
        part("LegLeft", [-0.6, 0.21, 0], [0.06, 0.42, 0.4], DARK_METAL),
        part("LegRight", [0.6, 0.21, 0], [0.06, 0.42, 0.4], DARK_METAL),
    ]))
    r.add(furniture("PlantPot", [11.5, g, 1.5], 0, [0.45, 1.2, 0.45], [
        part("Pot", [0, 0.2, 0], [0.4, 0.4, 0.4], RUST, mesh="cylinder"),
        part("DeadPlant", [0, 0.75, 0], [0.4, 0.8, 0.4], [0.18, 0.14, 0.07], mesh="cone"),
    ]))
    rooms.append(r)

    r = Room("GroundCorridor", -12, 12, -1, 1, g, FLOOR_DARK)
    r.add(rug("Runner", [-5.5, g, 0], [9.0, 0.9], [0.25, 0.07, 0.06]))
    r.add(furniture("PhoneTable", [-11.6, g, 0], 90, [0.6, 0.8, 0.4], [
        part("Top", [0, 0.75, 0], [0.6, 0.04, 0.4], DARK_WOOD),
        part("Legs", [0, 0.37, 0], [0.5, 0.74, 0.3], [0.14, 0.09, 0.05]),
        part("Phone", [0, 0.82, 0], [0.2, 0.1, 0.18], SOOT),
    ]))
    r.add(painting("CorridorPainting0", [-8, g + 1.6, 0.89], 180, (0.8, 0.6), [0.18, 0.15, 0.1]))
    r.add(painting("CorridorPainting1", [3.3, g + 1.6, -0.89], 0, (0.6, 0.8), [0.12, 0.1, 0.14]))
    r.add(lamp("Lamp_GroundCorridor", [-2.5, g + 2.55, 0], intensity=1.6, light_range=12, flicker=0.5,
               speed=7, cord=0.3))
    r.add(tube_lamp("Lamp_GroundCorridorEast", [8.5, g + 2.85, 0], [0.9, 0.85, 0.7], 1.3, 12, 0.25, 6))
    rooms.append(r)

    r = Room("Garage", 12, 20, -8, 2, g, FLOOR_CONCRETE)
    r.add(bike())
    r.add(fuel_tank())
    r.add(part("OilStain", [15.4, g + 0.005, -3.3], [1.4, 0.01, 1.0], [0.05, 0.05, 0.04], shadows=False))
    r.add(furniture("Workbench", [15.5, g, 1.55], 180, [2.4, 0.91, 0.7], [
        part("Top", [0, 0.88, 0], [2.4, 0.06, 0.7], WOOD),
        part("LegLeft", [-1.1, 0.43, 0], [0.08, 0.86, 0.6], DARK_WOOD),
        part("LegRight", [1.1, 0.43, 0], [0.08, 0.86, 0.6], DARK_WOOD),
        part("Vice", [0.9, 0.97, 0.2], [0.15, 0.12, 0.2], [0.2, 0.25, 0.3]),
        part("Toolbox", [-0.6, 0.98, 0], [0.5, 0.14, 0.25], RED_PAINT),
    ]))
    r.add(part("Pegboard", [15.5, g + 1.7, 1.88], [2.4, 1.0, 0.03], [0.35, 0.28, 0.18]))
    for i, (x, y, length) in enumerate([(14.6, 1.8, 0.4), (14.95, 1.75, 0.3), (15.4, 1.85, 0.35),
                                        (16.1, 1.7, 0.45), (16.5, 1.8, 0.25)]):
        r.add(part("Tool%d" % i, [x, g + y, 1.85], [0.04, length, 0.03], METAL))
    for i in range(3):
        r.add(part("Tyre%d" % i, [12.75, g + 0.11 + i * 0.22, -7.3], [0.65, 0.22, 0.65], SOOT,
                   mesh="cylinder", collider=True, rotation=[0, i * 20, 0]))
    r.add(shelf("GarageShelf", [17.5, g, -7.62], 0, 2.4, 2.0, 0.5, DARK_METAL, rows=4, items=[
        (0, -0.8, [0.3, 0.35, 0.25], RED_PAINT), (0, -0.4, [0.3, 0.35, 0.25], [0.2, 0.3, 0.15]),
        (1, 0.3, [0.5, 0.3, 0.35], [0.36, 0.27, 0.15]), (2, -0.5, [0.2, 0.25, 0.2], RUST),
        (3, 0.6, [0.6, 0.2, 0.4], [0.3, 0.22, 0.12])]))
    r.add(part("Jerrycan", [18.2, g + 0.25, 1.4], [0.2, 0.5, 0.4], RED_PAINT, collider=True))
    r.add(tube_lamp("Lamp_Garage", [16, g + 2.85, -3], [0.85, 0.95, 0.8], 1.6, 14, 0.6, 11))
    r.add(window("GarageSouth", "x", -8, 16, g, 1, 1.0, 1.6, 0.7, boards=1))
    r.add(window("GarageNorth", "x", 2, 16.5, g, -1, 1.2, 1.5, 0.8))
    rooms.append(r)
    return rooms


def upper_rooms():
    u = UPPER
    rooms = []

    r = Room("UpperCorridor", -12, 12, -1, 1, u, FLOOR_CARPET)
    r.add(rug("Runner", [4.5, u, 0], [8.0, 0.9], [0.16, 0.05, 0.05]))
    r.add(furniture("SideTable", [-11.6, u, 0], 90, [0.6, 0.8, 0.4], [
        part("Top", [0, 0.75, 0], [0.6, 0.04, 0.4], DARK_WOOD),
        part("Legs", [0, 0.37, 0], [0.5, 0.74, 0.3], [0.14, 0.09, 0.05]),
        part("Doll", [0.1, 0.88, 0], [0.12, 0.22, 0.1], [0.55, 0.45, 0.4], mesh="capsule"),
    ]))
    r.add(painting("UpperPainting0", [-2.3, u + 1.6, -0.89], 0, (0.7, 0.9), [0.1, 0.08, 0.08]))
    r.add(painting("UpperPainting1", [10.8, u + 1.6, 0.89], 180, (0.8, 0.6), [0.14, 0.12, 0.1]))
    r.add(lamp("Lamp_UpperCorridorWest", [-6.5, u + 2.55, 0], intensity=1.4, light_range=12,
               flicker=0.4, speed=6, cord=0.3))
    r.add(lamp("Lamp_UpperCorridorEast", [6.5, u + 2.55, 0], intensity=1.3, light_range=12,
               flicker=0.3, speed=4, cord=0.3))
    r.add(window("UpperCorridorEast", "z", 12, 0, u, -1, 1.0))
    rooms.append(r)

    r = Room("GuestBedroom", -12, -4, -8, -1, u, FLOOR_OAK)
    r.add(bed("Guest", [-10.83, u, -5.6], -90))
    r.add(wardrobe("Guest", [-4.45, u, -6.6], -90))
    r.add(furniture("Nightstand", [-11.6, u, -4.6], 90, [0.45, 0.55, 0.4], [
        part("Body", [0, 0.27, 0], [0.45, 0.54, 0.4], DARK_WOOD),
        part("Candle", [0.05, 0.62, 0], [0.05, 0.14, 0.05], LINEN, mesh="cylinder"),
    ]))
    r.add(rug("Rug", [-9.0, u, -5.6], [1.4, 2.2], [0.2, 0.16, 0.1]))
    r.add(chair("Chair", [-6.0, u, -2.0], 200))
    r.add(window("GuestSouth", "x", -8, -8, u, 1))
    r.add(window("GuestWest", "z", -12, -3.0, u, 1, 1.2))
    rooms.append(r)

    r = Room("ChildBedroom", -4, 3, -8, -1, u, FLOOR_OAK)
    r.add(bed("Child", [-2.85, u, -6.0], -90))
    r.add(wardrobe("Child", [2.57, u, -5.2], -90))
    r.add(furniture("ToyBox", [1.2, u, -7.5], 0, [0.8, 0.5, 0.5], [
        part("Box", [0, 0.24, 0], [0.8, 0.48, 0.5], [0.35, 0.2, 0.1]),
        part("Lid", [0, 0.49, 0], [0.82, 0.03, 0.52], [0.32, 0.18, 0.09]),
    ]))
    r.add(furniture("RockingHorse", [-2.6, u, -2.2], 140, [0.35, 0.75, 0.9], [
        part("Rocker", [0, 0.05, 0], [0.3, 0.06, 0.9], WOOD),
        part("Body", [0, 0.45, 0], [0.2, 0.22, 0.6], [0.45, 0.4, 0.35]),
        part("Head", [0, 0.62, 0.3], [0.14, 0.3, 0.14], [0.45, 0.4, 0.35]),
    ]))
    r.add(rug("Rug", [-0.5, u, -4.5], [2.0, 2.0], [0.15, 0.18, 0.25]))
    r.add(lamp("Lamp_Child", [-0.5, u + 2.55, -4.6], [0.8, 0.85, 1.0], 1.1, 10, 0.5, 3, cord=0.3))
    r.add(window("ChildSouth", "x", -8, -0.5, u, 1, 1.2))
    rooms.append(r)

    r = Room("PuzzleRoom", 3, 12, -8, -1, u, FLOOR_DARK)
    for piece in puzzle():
        r.add(piece)
    marks = [(-6.6, 1.2, 20), (-5.5, 1.7, -35), (-4.2, 1.0, 60), (-3.0, 1.5, -10), (-2.2, 1.9, 45)]
    for i, (z, y, tilt) in enumerate(marks):
        r.add(part("Symbol%d" % i, [11.89, u + y, z], [0.01, 0.5, 0.06], [0.2, 0.02, 0.02],
                   emission=[0.22, 0.01, 0.01], rotation=[tilt, 0, 0], shadows=False))
    r.add(window("PuzzleSouth", "x", -8, 7.5, u, 1, boards=3))
    rooms.append(r)

    r = Room("MasterBedroom", -12, -3, 1, 8, u, FLOOR_CARPET)
    r.add(bed("Master", [-7.5, u, 6.8], 0, double=True))
    r.add(wardrobe("Master", [-11.57, u, 4.5], 90))
    for i, x in enumerate([-8.7, -6.3]):
        r.add(furniture("Nightstand%d" % i, [x, u, 7.6], 180, [0.45, 0.55, 0.4], [
            part("Body", [0, 0.27, 0], [0.45, 0.54, 0.4], DARK_WOOD)]))
    r.add(furniture("Dresser", [-3.33, u, 4.6], -90, [1.4, 0.95, 0.45], [
        part("Body", [0, 0.45, 0], [1.4, 0.9, 0.45], DARK_WOOD),
        part("Drawer0", [0, 0.25, 0.23], [1.3, 0.25, 0.02], WOOD),
        part("Drawer1", [0, 0.6, 0.23], [1.3, 0.25, 0.02], WOOD),
        part("MusicBox", [0.4, 0.96, 0], [0.2, 0.12, 0.15], [0.35, 0.25, 0.15]),
    ]))
    r.add(rug("Rug", [-7.5, u, 4.3], [2.6, 1.6], [0.2, 0.05, 0.06]))
    r.add(lamp("Lamp_Master", [-7.5, u + 2.55, 4.0], intensity=1.3, light_range=12, flicker=0.35,
               speed=3, cord=0.3))
    r.add(window("MasterNorth", "x", 8, -7.5, u, -1))
    r.add(window("MasterWest", "z", -12, 2.6, u, 1, 1.2, boards=2))
    rooms.append(r)

    r = Room("StairLanding", -3, 3, 1, 8, u, FLOOR_DARK, holes=[STAIR_HOLE])
    r.add(chair("Chair", [-2.4, u, 7.3], 150))
    r.add(lamp("Lamp_Stairwell", [0, u + 2.35, 3.7], intensity=1.8, light_range=14, flicker=0.35,
               speed=5,
               cord=0.5))
    r.add(painting("LandingPainting", [-2.89, u + 1.7, 4.0], 90, (0.8, 1.0), [0.08, 0.07, 0.06]))
    r.add(window("LandingNorth", "x", 8, 0, u, -1, 1.2))
    rooms.append(r)

    r = Room("Study", 3, 7, 1, 8, u, FLOOR_OAK)
    r.add(furniture("Desk", [5, u, 7.45], 180, [1.4, 0.8, 0.7], [
        part("Top", [0, 0.75, 0], [1.4, 0.05, 0.7], DARK_WOOD),
        part("Drawers", [0.45, 0.37, 0], [0.45, 0.74, 0.65], DARK_WOOD),
        part("LegLeft", [-0.65, 0.37, 0], [0.06, 0.74, 0.65], DARK_WOOD),
        part("Papers", [-0.2, 0.785, 0.05], [0.35, 0.01, 0.28], LINEN, rotation=[0, 12, 0]),
        part("LampBase", [-0.45, 0.79, -0.1], [0.12, 0.03, 0.12], DARK_METAL, mesh="cylinder"),
        part("LampShade", [-0.45, 1.0, -0.1], [0.25, 0.18, 0.25], [0.2, 0.25, 0.15], mesh="cone",
             emission=[0.12, 0.1, 0.04]),
    ]))
    r.add(obj("Light_DeskLamp", [5.45, u + 0.95, 7.55], components=[{"type": "Light", "fields": {
        "type": 2, "color": [1.0, 0.78, 0.45], "intensity": 1.5, "range": 8, "flicker": 0.2,
        "flickerSpeed": 3}}]))
    r.add(chair("Chair", [5, u, 6.7], 0, DARK_WOOD))
    for side, x, rot in [("West", 3.28, 90), ("East", 6.72, -90)]:
        r.add(shelf("Bookshelf" + side, [x, u, 4.0], rot, 1.8, 2.2, 0.36, rows=5,
                    items=[(row, bx, size, colour) for row in range(5)
                           for bx, size, colour in books(12, 1.7, row + (3 if side == "East" else 0))]))
    r.add(window("StudyNorth", "x", 8, 5, u, -1, 1.2))
    rooms.append(r)

    r = Room("UpperElevatorLobby", 7, 12, 1, 8, u, FLOOR_DARK, holes=[SHAFT])
    r.add(furniture("Bench", [7.45, u, 3.2], 90, [1.4, 0.5, 0.45], [
        part("Seat", [0, 0.44, 0], [1.4, 0.06, 0.45], WOOD),
        part("LegLeft", [-0.6, 0.21, 0], [0.06, 0.42, 0.4], DARK_METAL),
        part("LegRight", [0.6, 0.21, 0], [0.06, 0.42, 0.4], DARK_METAL),
    ]))
    r.add(window("UpperLobbyEast", "z", 12, 3.0, u, -1, 1.2))
    rooms.append(r)
    return rooms


def doors():
    g, u = GROUND, UPPER
    return obj("Doors", children=[
        door("LivingRoom", "x", -1, -6, g),
        door("Kitchen", "x", -1, 5, g, hinge_left=False),
        door("Bathroom", "x", 1, -9.5, g, [0.55, 0.55, 0.52]),
        door("UtilityRoom", "x", 1, -5, g, [0.32, 0.3, 0.28]),
        door("GarageSide", "z", 12, -4, g, [0.32, 0.3, 0.28]),
        door("GuestBedroom", "x", -1, -8, u),
        door("ChildBedroom", "x", -1, -0.5, u, hinge_left=False),
        door("PuzzleRoom", "x", -1, 7.5, u, DARK_WOOD),
        door("MasterBedroom", "x", 1, -7.5, u),
        door("Study", "x", 1, 5, u, hinge_left=False),
        main_door(),
        automatic_door(),
    ])


def exterior():
    holes = [(PIT[0] - 0.2, PIT[1] + 0.2, PIT[2] - 0.2, PIT[3] + 0.2),
             (SHAFT[0], SHAFT[1] + 0.2, SHAFT[2], SHAFT[3] + 0.2)]
    parts = slab("Yard", (-40, 40, -40, 40), GROUND - 0.45, GROUND - 0.15, EARTH, holes)
    parts += [
        solid("Porch", [-1, GROUND - 0.075, -8.75], [3.2, 0.15, 1.3], WOOD),
        solid("PorchStep", [-1, GROUND - 0.11, -9.6], [1.8, 0.08, 0.4], DARK_WOOD),
        part("PorchPostLeft", [-2.5, GROUND + 1.3, -9.3], [0.12, 2.6, 0.12], DARK_WOOD, collider=True),
        part("PorchPostRight", [0.5, GROUND + 1.3, -9.3], [0.12, 2.6, 0.12], DARK_WOOD, collider=True),
        part("PorchRoof", [-1, GROUND + 2.66, -8.75], [3.4, 0.12, 1.5], ROOF_TAR, rotation=[-8, 0, 0]),
        part("Path", [-1, GROUND - 0.14, -13], [1.4, 0.02, 6.5], [0.16, 0.15, 0.13], shadows=False),
        part("Driveway", [24, GROUND - 0.14, -3], [8, 0.02, 4], [0.14, 0.14, 0.13], shadows=False),
    ]
    for i, (x, z, h, lean) in enumerate([(-17, -12, 6, 6), (-20, 4, 7, -4), (9, -15, 5.5, 3),
                                         (26, 8, 6.5, -7)]):
        parts.append(obj("DeadTree%d" % i, [x, GROUND - 0.15, z], [0, i * 70, lean], children=[
            part("Trunk", [0, h / 2, 0], [0.35, h, 0.35], BARK, mesh="cylinder", collider=True),
            part("Branch0", [0.7, h * 0.7, 0], [1.6, 0.1, 0.1], BARK, rotation=[0, 0, 35]),
            part("Branch1", [-0.5, h * 0.8, 0.3], [1.2, 0.08, 0.08], BARK, rotation=[0, 30, -40]),
        ]))
    posts = []
    for i in range(13):
        x = -14 + i * 3
        posts.append(part("Post%d" % i, [x, GROUND + 0.45, -18], [0.1, 1.2, 0.1], DARK_WOOD,
                          collider=True,
                          rotation=[0, 0, (i * 7) % 9 - 4]))
    posts.append(part("Rail", [4, GROUND + 0.8, -18], [36, 0.08, 0.05], DARK_WOOD))
    parts.append(obj("Fence", children=posts))
    return obj("Exterior", children=parts)


# ---- match objects: spawn data, monster points, item points


DAY_SPAWNS = [  # per day: one point per player slot (x, y, z), and their heading
    # day 1: the entrance hall, by the main door
    ([(-2.6, GROUND, -5.4), (-1.6, GROUND, -5.6), (-0.4, GROUND, -5.6), (0.6, GROUND, -5.4)], 0),
    # day 2: the living room
    ([(-7.0, GROUND, -2.4), (-5.8, GROUND, -2.4), (-5.2, GROUND, -3.6), (-5.2, GROUND, -5.0)], -90),
    # day 3: the child's bedroom upstairs
    ([(-1.4, UPPER, -3.0), (-0.4, UPPER, -3.6), (0.6, UPPER, -3.0), (1.4, UPPER, -3.8)], 180),
    # day 4: the kitchen
    ([(3.8, GROUND, -2.6), (4.8, GROUND, -3.4), (3.8, GROUND, -5.6), (4.8, GROUND, -6.2)], 90),
    # day 5: the upper corridor
    ([(1.8, UPPER, 0.2), (3.2, UPPER, -0.2), (4.6, UPPER, 0.2), (8.4, UPPER, -0.2)], -90),
]

MONSTER_SPAWNS = [  # one per day: (x, y, z), heading
    ((-7.5, UPPER, 3.6), 180),  # master bedroom
    ((3.7, GROUND, 2.0), 90),  # dining room
    ((14.0, GROUND, -6.0), 0),  # garage
    ((10.5, UPPER, -2.0), -90),  # puzzle room
    ((-10.6, GROUND, -2.3), 90),  # living room
]

# Well inside their rooms: a point beside a door has the monster stop at the door and
# open it each time it arrives.
PATROL_POINTS = [
    ("EntranceHall", (-1.0, GROUND, -3.0)), ("LivingRoom", (-6.5, GROUND, -4.5)),
    ("Kitchen", (5.0, GROUND, -5.5)), ("GroundCorridorEast", (9.0, GROUND, 0)),
    ("Stairwell", (-2.0, GROUND, 3.5)), ("DiningRoom", (6.4, GROUND, 2.2)),
    ("ElevatorLobby", (9.2, GROUND, 3.5)),
    ("Bathroom", (-9.8, GROUND, 4.2)), ("UtilityRoom", (-5.0, GROUND, 4.3)),
    ("Garage", (14.5, GROUND, -1.0)), ("UpperCorridorWest", (-10.8, UPPER, 0)),
    ("UpperCorridorEast", (11.0, UPPER, 0)), ("GuestBedroom", (-8.5, UPPER, -4.5)),
    ("ChildBedroom", (0.0, UPPER, -5.0)), ("PuzzleRoom", (10.5, UPPER, -6.5)),
    ("MasterBedroom", (-6.0, UPPER, 3.0)), ("StairLanding", (-2.0, UPPER, 4.0)),
    ("Study", (4.5, UPPER, 4.6)), ("UpperElevatorLobby", (9.5, UPPER, 3.0)),
]

ITEM_SPAWNS = [  # where the item spawner may put a carried item
    ("KitchenTable", (7.2, GROUND + 0.78, -4.0)), ("KitchenCounter", (10.2, GROUND + 0.94, -7.6)),
    ("CoffeeTable", (-10.0, GROUND + 0.44, -4.5)), ("ConsoleTable", (1.72, GROUND + 0.82, -2.2)),
    ("UtilityCrate", (-3.65, GROUND + 1.12, 7.35)), ("DiningTable", (5.0, GROUND + 0.78, 5.2)),
    ("Workbench", (14.8, GROUND + 0.93, 1.55)), ("Sink", (-7.35, GROUND + 0.92, 5.8)),
    ("StudyDesk", (4.6, UPPER + 0.82, 7.45)), ("Dresser", (-3.33, UPPER + 0.97, 4.9)),
    ("GuestNightstand", (-11.6, UPPER + 0.56, -4.6)), ("ToyBox", (1.2, UPPER + 0.52, -7.5)),
    ("UnderStairs", (-2.3, GROUND + 0.05, 6.6)), ("UpperBench", (7.45, UPPER + 0.52, 3.2)),
]


def spawn_data():
    days = []
    for d, (points, heading) in enumerate(DAY_SPAWNS, start=1):
        ids = ["day%d_p%d" % (d, p) for p in range(len(points))]
        children = [marker("Spawn%d" % p, points[p], heading, id=ids[p]) for p in range(len(points))]
        days.append(obj("Day%d" % d, id=IDS.name("day%d" % d), children=children, components=[
            {"type": "DayTransforms", "fields": {"dayID": d, "spawnPoints": [ref(i) for i in ids]}}]))
    return obj("PlayerSpawnPoints", children=days)


def monster_points():
    spawns = [marker("MonsterSpawn%d" % d, p, heading, id="monster%d" % d)
              for d, (p, heading) in enumerate(MONSTER_SPAWNS, start=1)]
    patrol = [marker("Patrol_" + name, p, id="patrol_" + name) for name, p in PATROL_POINTS]
    return [obj("MonsterSpawnPoints", children=spawns), obj("PatrolPoints", children=patrol)]


def item_points():
    return obj("ItemSpawner", children=[marker("SpawnPoint_%02d_%s" % (i, name), p)
                                        for i, (name, p) in enumerate(ITEM_SPAWNS)])


def light_sets():
    """The puzzle room's baked light sets: "normal" on, "red" and "green" waiting."""
    def bare(name, color, intensity):
        return obj(name, [7.5, UPPER + 2.5, -4.5], components=[{"type": "Light", "fields": {
            "type": 2, "color": color, "intensity": intensity, "range": 13, "flicker": 0.15,
            "flickerSpeed": 3}}])
    return obj("LightSets", children=[
        obj("Normal", children=[lamp("PuzzleLampNormal", [7.5, UPPER + 2.55, -4.5], [0.9, 0.88, 0.8],
                                     1.5, 13, 0.2, 3, cord=0.3, static=False)]),
        obj("Red", active=False, children=[bare("PuzzleLampRed", [1.0, 0.12, 0.08], 2.0)]),
        obj("Green", active=False, children=[bare("PuzzleLampGreen", [0.2, 1.0, 0.3], 1.8)]),
    ])


def director_objects():
    director = {
        "maxDay": 5,
        "currentDay": 0,
        "playerSpawnPoints": [ref("day%d" % d) for d in range(1, 6)],
        "PV": ref("director"),
        "tabList": ref("tabList"),
        "tabPrefab": "UI/TabRow",
        "uıEvents": ref("canvas"),
        "cinematicCamera": ref("cinematic"),
        "cinematicCameraAnimator": ref("cinematic"),
        "loadingPage": ref("loadingPage"),
        "loseUI": ref("loseUI"),
        "winUI": ref("winUI"),
        "countDownLoseText": ref("loseCountdown"),
        "countDownWinText": ref("winCountdown"),
        "enemyManager": ref("enemies"),
        "hide": [ref(h) for h in HIDING_PLACES],
    }
    judge = {"PV": ref("judge"), "manager": ref("director")}
    enemies = {
        "daySpawnPoints": [ref("monster%d" % d) for d in range(1, 6)],
        "patrolPoints": [ref("patrol_" + name) for name, _ in PATROL_POINTS],
        "PV": ref("enemies"),
    }
    return [
        obj("PlayerManager", id="director",
            components=[net_view(1), {"type": "PlayerManager", "fields": director}]),
        obj("GameManager", id="judge",
            components=[net_view(2), {"type": "GameManager", "fields": judge}]),
        obj("EnemyManager", id="enemies",
            components=[net_view(3), {"type": "EnemyManager", "fields": enemies}]),
        # The opening shot starts where the first day's players stand.
        obj("CinematicCamera", [-1.0, GROUND + 1.6, -6.3], [6, 0, 0], id="cinematic", components=[
            {"type": "Camera", "fields": {"fieldOfView": 65, "farClipPlane": 80}},
            {"type": "Animator", "fields": {"controller": "Cinematic"}},
            {"type": "AudioListener"}]),
        obj("Atmosphere", components=[{"type": "RenderSettings", "fields": {
            "ambientLight": [0.07, 0.07, 0.085], "fog": True, "fogColor": [0.012, 0.012, 0.016],
            "fogDensity": 0.07, "backgroundColor": [0.006, 0.006, 0.01]}}]),
    ]


# ---- the in-match screen (reference resolution 1920 x 1080)

MIDDLE_CENTER, LOWER_CENTER, UPPER_CENTER = 4, 7, 1


def ui(name, anchor_min, anchor_max=None, pivot=None, position=(0, 0), size=(100, 100),
       components=None, children=None, id=None, active=None):
    """A screen object; equal anchors pin a point of the parent, spread ones stretch."""
    anchor_max = anchor_max or anchor_min
    pivot = pivot or ([0.5, 0.5] if anchor_min != anchor_max else list(anchor_min))
    rect = {"type": "UIRect", "fields": {"anchorMin": vec(anchor_min), "anchorMax": vec(anchor_max),
                                         "pivot": vec(pivot), "anchoredPosition": vec(position),
                                         "sizeDelta": vec(size)}}
    return obj(name, components=[rect] + list(components or []), children=children, id=id, active=active)


def full(name, components=None, children=None, id=None, active=None):
    return ui(name, [0, 0], [1, 1], size=(0, 0), components=components, children=children, id=id,
              active=active)


def image(color, raycast=True):
    fields = {"color": vec(color)}
    if not raycast:
        fields["raycastTarget"] = False
    return {"type": "Image", "fields": fields}


def text(value, size=36, color=(0.85, 0.82, 0.76), alignment=MIDDLE_CENTER):
    return {"type": "Text", "fields": {"text": value, "color": vec(color), "fontSize": size,
                                        "alignment": alignment}}


def label(value, size=34):
    return full("Label", components=[text(value, size)])


def button(name, anchor, position, size, caption, on_click=None, id=None, active=None):
    fields = {"onClick": on_click} if on_click else {}
    b = {"type": "Button"}
    if fields:
        b["fields"] = fields
    return ui(name, anchor, position=position, size=size, id=id, active=active,
              components=[image([0.08, 0.07, 0.07, 0.72]), b],
              children=[label(caption)])


def show(target, visible=True):
    """A scene-event call that shows or hides the object `target`."""
    return {"target": target, "component": "Transform", "operation": "SetActive", "argument": visible}


def call(target, component, operation, argument=None):
    c = {"target": target, "component": component, "operation": operation}
    if argument is not None:
        c["argument"] = argument
    return c


def caption_label(value, id=None, size=32):
    return full("Label", id=id, components=[text(value, size)])


def toggle(name, anchor, position, on_change, id):
    """A switch: a box whose check mark shows while it is on."""
    return ui(name, anchor, position=position, size=(90, 80), id=id, components=[
        image([0.12, 0.1, 0.1, 0.9]),
        {"type": "Toggle", "fields": {"isOn": True, "graphic": ref(id + "Check", "Image"),
                                      "onValueChanged": on_change}}],
        children=[ui("Check", [0.5, 0.5], size=(50, 46), id=IDS.name(id + "Check"),
                     components=[image([0.75, 0.1, 0.08, 0.95], raycast=False)])])


def slider(name, anchor, position, low, high, value, on_change, id, width=520):
    return ui(name, anchor, position=position, size=(width, 80), id=id, components=[
        image([0.12, 0.1, 0.1, 0.9]),
        {"type": "Slider", "fields": {"minValue": low, "maxValue": high, "value": value,
                                      "fillRect": ref(id + "Fill", "UIRect"),
                                      "onValueChanged": on_change}}],
        children=[ui("Fill", [0, 0], [0, 1], size=(0, 0), id=IDS.name(id + "Fill"),
                     components=[image([0.55, 0.09, 0.07, 0.9], raycast=False)])])


def dropdown(name, anchor, position, id, width=420):
    return ui(name, anchor, position=position, size=(width, 80), id=id, components=[
        image([0.12, 0.1, 0.1, 0.9]),
        {"type": "Dropdown", "fields": {"captionText": ref(id + "Caption", "Text")}}],
        children=[caption_label("", id=IDS.name(id + "Caption"))])


def row_label(value, position):
    return ui("Caption", [0.5, 1], position=position, size=(420, 80),
              components=[text(value, 34, alignment=5)])


# Every action of the keyboard, its caption on the controls tab and its default key code
# (GameInput::kActions in the game holds the same list).
KEY_ACTIONS = [("Forward", "Forward", 119), ("Back", "Back", 115), ("Left", "Left", 97),
               ("Right", "Right", 100), ("Run", "Run (hold)", 304), ("Crouch", "Crouch", 99),
               ("Use", "Use / hide", 101), ("Drop", "Drop", 113), ("Drive", "Bike: drive", 32),
               ("Gas", "Bike: gas", 304), ("Emote1", "Emote HEY", 49),
               ("Emote2", "Emote SCREAM", 50), ("Emote3", "Emote WHIMPER", 51),
               ("Players", "Player list", 9), ("Chat", "Chat", 13), ("Pause", "Pause", 27)]


def key_rows(p):
    """The controls tab's rebinding buttons, in two columns: a caption and a key button per
    action, then the hint and the save and default buttons."""
    holder = p + "settings"
    rows = []
    half = (len(KEY_ACTIONS) + 1) // 2
    for i, (action, caption, code) in enumerate(KEY_ACTIONS):
        x = -350 if i < half else 340
        y = -170 - 72 * (i % half)
        rows.append(ui("Caption", [0.5, 1], position=(x - 140, y), size=(300, 64),
                       components=[text(caption, 30, alignment=5)]))
        rows.append(ui(action + "Key", [0.5, 1], position=(x + 140, y), size=(240, 64),
                       id=IDS.name(p + "key" + action), components=[
            image([0.12, 0.1, 0.1, 0.9]),
            {"type": "Button", "fields": {"onClick": [
                call(p + "key" + action, "InputComponent", "ButtonSetKey")]}},
            {"type": "InputComponent", "fields": {
                "_buttonText": ref(p + "key" + action + "Caption", "Text"),
                "_defaultKeyName": action, "_defaultKeyCode": code}}],
            children=[caption_label("", id=IDS.name(p + "key" + action + "Caption"), size=28)]))
    return rows + [
        ui("Hint", [0.5, 1], position=(0, -740), size=(1100, 50),
           components=[text("Click a key, then press the new one (Escape cancels)", 28)]),
        button("SaveKeys", [0.5, 1], (-170, -790), (300, 64), "SAVE", on_click=[
            call(holder, "GameInput", "ButtonSave")]),
        button("DefaultKeys", [0.5, 1], (170, -790), (300, 64), "DEFAULTS", on_click=[
            call(holder, "GameInput", "ButtonDefault")]),
    ]


def settings_screens(p, quality_target):
    """The settings screens shared by the menu and the pause screen: sound, graphics and
    controls tabs in one panel (id p + "settingsPanel", hidden), and the always active
    holder of their components, so that the stored settings are in force from the start
    of the scene and not only once the panel has been opened.

    The quality buttons call `quality_target` = (object id, component) with their level."""
    panel_id = p + "settingsPanel"
    tabs = [("SOUND", p + "soundTab"), ("GRAPHICS", p + "graphicsTab"), ("CONTROLS", p + "keysTab")]
    for _, tab in tabs:
        IDS.name(tab)

    def tab_button(i, caption, tab):
        on_click = [show(other, other == tab) for _, other in tabs]
        return ui(caption.title() + "Tab", [0.5, 1], position=(-420 + 330 * i, -70), size=(300, 90),
                  id=IDS.name(p + "tabButton%d" % i),
                  components=[image([0.08, 0.07, 0.07, 0.9]), {"type": "Button", "fields": {
                      "onClick": on_click}}, {"type": "Animator"}],
                  children=[label(caption)])

    holder = p + "settings"
    sound = full("Sound", id=tabs[0][1], active=False, children=[
        row_label("All sound", (-260, -190)),
        toggle("Master", [0.5, 1], (0, -190), [call(holder, "Settings", "SetMasterVal")], IDS.name(p + "master")),
        row_label("Music", (-260, -290)),
        toggle("Music", [0.5, 1], (0, -290), [call(holder, "Settings", "SetMusicVal")], IDS.name(p + "music")),
        row_label("Effects", (-260, -390)),
        toggle("Effects", [0.5, 1], (0, -390), [call(holder, "Settings", "SetSfxVal")], IDS.name(p + "sfx")),
        row_label("Music volume", (-260, -510)),
        slider("MusicVolume", [0.5, 1], (220, -510), -80, 0, 0,
               [call(holder, "AudioManager", "SetMusicVolume")], IDS.name(p + "musicSlider")),
        row_label("Effects volume", (-260, -610)),
        slider("EffectsVolume", [0.5, 1], (220, -610), -80, 0, 0,
               [call(holder, "AudioManager", "SetSfxVolume")], IDS.name(p + "sfxSlider")),
    ])

    levels = ["Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"]
    quality_buttons = []
    for i, name in enumerate(levels):
        quality_buttons.append(ui(name + "Button", [0.5, 1], position=(-575 + 230 * i, -180),
                                  size=(210, 80), id=IDS.name(p + "quality%d" % i), components=[
            image([0.08, 0.07, 0.07, 0.9]),
            {"type": "Button", "fields": {"onClick": [
                call(quality_target[0], quality_target[1], "SetGrap", i)]}},
            {"type": "Animator"}], children=[label(name, 30)]))
    options = [("Resolution", "resolutions"), ("Preset", "qualityPreset"),
               ("Anti-aliasing", "antiAliasing"), ("Textures", "textureRes"),
               ("Anisotropic", "anisotropic"), ("Shadows", "shadowQuality"),
               ("Shadow detail", "shadowRes")]
    option_rows = []
    for i, (caption, field) in enumerate(options):
        # Each caption ends where its list starts, both inside the 1400-wide panel.
        x = -250 if i % 2 == 0 else 440
        y = -300 - 100 * (i // 2)
        option_rows.append(ui(caption.replace("-", "").replace(" ", "") + "Caption", [0.5, 1],
                              position=(x - 320, y), size=(220, 80),
                              components=[text(caption, 30, alignment=5)]))
        option_rows.append(dropdown(field[0].upper() + field[1:], [0.5, 1], (x, y),
                                    IDS.name(p + field)))
    graphics = full("Graphics", id=tabs[1][1], active=False, children=quality_buttons + option_rows + [
        ui("FullScreenCaption", [0.5, 1], position=(-60, -690), size=(240, 80),
           components=[text("Full screen", 30, alignment=5)]),
        toggle("FullScreen", [0.5, 1], (120, -690), [], IDS.name(p + "fullscreen")),
        ui("VSyncCaption", [0.5, 1], position=(340, -690), size=(240, 80),
           components=[text("V-Sync", 30, alignment=5)]),
        toggle("VSync", [0.5, 1], (520, -690), [], IDS.name(p + "vSync")),
        button("ApplyButton", [0.5, 1], (-170, -772), (300, 84), "APPLY", id=IDS.name(p + "apply")),
        button("RevertButton", [0.5, 1], (170, -772), (300, 84), "REVERT", id=IDS.name(p + "revert")),
    ])

    keys = full("Controls", id=tabs[2][1], active=False, children=key_rows(p))

    panel = ui("SettingsPanel", [0.5, 0.5], size=(1400, 860), id=IDS.name(panel_id), active=False,
               components=[image([0.02, 0.02, 0.025, 0.96])], children=[
        ui("TabBar", [0.5, 1], [0.5, 1], size=(0, 0), id=IDS.name(p + "tabBar"),
           components=[{"type": "Animator"}]),
        tab_button(0, "SOUND", tabs[0][1]),
        tab_button(1, "GRAPHICS", tabs[1][1]),
        tab_button(2, "CONTROLS", tabs[2][1]),
        button("BackButton", [1, 1], (-110, -70), (160, 90), "BACK", on_click=[show(panel_id, False)]),
        sound, graphics, keys])

    quality_refs = [ref(p + "quality%d" % i, "Animator") for i in range(len(levels))]
    settings = {"master": ref(p + "master", "Toggle"), "music": ref(p + "music", "Toggle"),
                "sfx": ref(p + "sfx", "Toggle"), "startTopButton": ref(p + "tabButton0", "Button")}
    if quality_target[1] == "Settings":
        settings["buttons"] = quality_refs
    menu = {"applyButton": ref(p + "apply", "Button"), "revertButton": ref(p + "revert", "Button"),
            "fullscreenToggle": ref(p + "fullscreen", "Toggle"), "vSyncToggle": ref(p + "vSync", "Toggle")}
    for _, field in options:
        menu[field] = ref(p + field, "Dropdown")
    return ui("Settings", [0, 0], [1, 1], size=(0, 0), id=IDS.name(holder), components=[
        {"type": "Settings", "fields": settings},
        {"type": "AudioManager", "fields": {"musicSlider": ref(p + "musicSlider", "Slider"),
                                            "sfxSlider": ref(p + "sfxSlider", "Slider")}},
        {"type": "QualitySettingsMenu", "fields": menu},
        {"type": "GameInput", "fields": {"_input": [ref(p + "key" + a, "InputComponent")
                                                   for a, _, _ in KEY_ACTIONS]}},
        {"type": "TopButtons", "fields": {"topButtons": [ref(p + "tabButton%d" % i, "Animator")
                                                         for i in range(3)],
                                          "animator": ref(p + "tabBar", "Animator")}}],
        children=[panel]), quality_refs


TOUCH_CONTROLS = ["TouchField", "Joystick", "InteractButton", "RunButton", "CrouchButton"]


def touch_only(hud):
    """The phone's controls each carry a Canvas of their own, which TouchControls switches on
    once a touch is seen: a desktop player plays with the keys and the mouse."""
    refs = []
    for i, o in enumerate(hud["children"]):
        if o["name"] in TOUCH_CONTROLS:
            o["components"].append({"type": "Canvas"})
            object_id = IDS.name("touch" + o["name"])
            hud["children"][i] = dict([("name", o["name"]), ("id", object_id)] +
                                      [(k, v) for k, v in o.items() if k != "name"])
            refs.append(ref(object_id, "Canvas"))
    return {"type": "TouchControls", "fields": {"controls": refs}}


def link_loss_panel():
    """Over everything: the link to the room service went; reconnecting, then Retry and Menu."""
    backdrop = image([0.02, 0.02, 0.03, 0.97])
    backdrop["fields"]["modal"] = True
    window = full("Window", id=IDS.name("linkLossWindow"), active=False, components=[backdrop], children=[
        ui("Title", [0.5, 0.5], position=(0, 170), size=(1500, 110),
           components=[text("Connection to the room service lost", 60)]),
        ui("Cause", [0.5, 0.5], position=(0, 60), size=(1500, 70), id=IDS.name("linkLossCause"),
           components=[text("", 38, (0.9, 0.45, 0.38))]),
        ui("Status", [0.5, 0.5], position=(0, -30), size=(1500, 60), id=IDS.name("linkLossStatus"),
           components=[text("", 32, (0.6, 0.58, 0.54))]),
        button("RetryButton", [0.5, 0.5], (-230, -170), (400, 110), "RETRY", id=IDS.name("linkLossRetry"),
               on_click=[call("linkLoss", "LinkLossPanel", "Retry")]),
        button("MenuButton", [0.5, 0.5], (230, -170), (400, 110), "MENU", id=IDS.name("linkLossMenu"),
               on_click=[call("linkLoss", "LinkLossPanel", "Menu")]),
    ])
    return full("LinkLoss", id=IDS.name("linkLoss"), children=[window], components=[
        {"type": "LinkLossPanel", "fields": {"window": ref("linkLossWindow"),
                                             "causeText": ref("linkLossCause", "Text"),
                                             "statusText": ref("linkLossStatus", "Text"),
                                             "retryButton": ref("linkLossRetry"),
                                             "menuButton": ref("linkLossMenu")}}])


def canvas():
    hud = full("PlayablePanel", id=IDS.name("playablePanel"), active=False, children=[
        # Look by dragging on the right half; controls drawn later sit on top of it.
        ui("TouchField", [0.45, 0], [1, 1], size=(0, 0), components=[{"type": "FixedTouchField"}]),
        ui("Joystick", [0, 0], position=(280, 280), size=(320, 320), components=[
            image([0.05, 0.05, 0.05, 0.45]),
            {"type": "Joystick", "fields": {"handle": ref("joystickHandle", "UIRect")}}],
           children=[ui("Handle", [0.5, 0.5], size=(130, 130), id=IDS.name("joystickHandle"),
                        components=[image([0.7, 0.68, 0.62, 0.6], raycast=False)])]),
        ui("InteractButton", [1, 0], position=(-190, 360), size=(180, 180), components=[
            image([0.1, 0.09, 0.08, 0.7]), {"type": "EventTrigger"}], children=[label("USE")]),
        ui("RunButton", [1, 0], position=(-400, 170), size=(170, 170), components=[
            image([0.08, 0.07, 0.07, 0.7]), {"type": "Button"}], children=[
                ui("Arrow", [0.5, 0.5], position=(0, 30), size=(50, 50),
                   components=[image([0.8, 0.78, 0.7, 0.8], raycast=False)]),
                ui("Label", [0.5, 0.5], position=(0, -20), size=(170, 50), components=[text("RUN", 30)]),
                ui("StaminaBar", [0.5, 0], position=(0, 14), size=(140, 12), id=IDS.name("runStaminaBar"),
                   components=[image([0.9, 0.9, 0.88, 0.9], raycast=False)])]),
        # The desktop's stamina bar: the RUN button that holds the phone's is hidden there.
        ui("DesktopStamina", [0.5, 0], position=(0, 40), size=(360, 14), components=[
            {"type": "StaminaGauge", "fields": {"source": ref("runStaminaBar", "Image"),
                                               "gauge": ref("desktopStaminaTrack"),
                                               "bar": ref("desktopStaminaBar", "Image"),
                                               "touch": ref("canvas", "TouchControls")}}], children=[
            ui("Track", [0, 0], [1, 1], size=(0, 0), id=IDS.name("desktopStaminaTrack"), active=False,
               components=[image([0.05, 0.05, 0.05, 0.5], raycast=False)], children=[
                ui("Bar", [0, 0], [1, 1], size=(0, 0), id=IDS.name("desktopStaminaBar"),
                   components=[image([0.9, 0.9, 0.88, 0.9], raycast=False)])])]),
        button("CrouchButton", [1, 0], (-190, 170), (170, 170), "CROUCH"),
        button("DropButton", [1, 0], (-420, 340), (170, 110), "DROP"),
        button("HideButton", [0.5, 0], (0, 170), (300, 110), "GET OUT", id=IDS.name("hideButton"),
               active=False),
        ui("Cursor", [0.5, 0.5], size=(10, 10), components=[image([0.9, 0.9, 0.9, 0.7], raycast=False)]),
        ui("Cursor2", [0.5, 0.5], size=(34, 34), active=False,
           components=[image([0.9, 0.2, 0.15, 0.5], raycast=False)]),
        ui("TipText", [0.5, 0.5], position=(0, -150), size=(1100, 70), components=[text("", 34)]),
    ])
    spectator = full("SpectatorPanel", id=IDS.name("spectatorPanel"), active=False, children=[
        ui("SpectatingLabel", [0.5, 1], position=(0, -60), size=(700, 70),
           components=[text("SPECTATING", 40, (0.8, 0.2, 0.15))]),
        button("NextCameraButton", [1, 0], (-200, 140), (300, 120), "NEXT", on_click=[
            {"target": "director", "component": "PlayerManager", "operation": "ChangeSpectatorCam"}]),
    ])

    def end_screen(name, screen_id, title, tint, countdown_id):
        return full(name, id=IDS.name(screen_id), active=False, components=[image(tint)], children=[
            ui("Title", [0.5, 0.5], position=(0, 90), size=(1400, 160), components=[text(title, 96)]),
            ui("Countdown", [0.5, 0.5], position=(0, -60), size=(900, 80), id=IDS.name(countdown_id),
               components=[text("", 44)])])

    settings, quality_buttons = settings_screens("pause_", ("canvas", "UIevent"))
    pause = full("PauseMenu", id=IDS.name("pauseMenu"), active=False, components=[
        image([0, 0, 0, 0.75]),
        {"type": "PauseMenu", "fields": {"sfxImage": ref("pauseSfx", "Image"),
                                         "musicImage": ref("pauseMusic", "Image")}}], children=[
        # LEAVE MATCH is at -150; everything stays within the settings panel drawn over it.
        ui("Title", [0.5, 0.5], position=(0, 370), size=(900, 120), components=[text("PAUSED", 80)]),
        button("ResumeButton", [0.5, 0.5], (0, 250), (420, 110), "RESUME", on_click=[
            {"target": "canvas", "component": "GamePauseMenu", "operation": "ResumeGame"}]),
        button("SettingsButton", [0.5, 0.5], (0, 125), (420, 110), "SETTINGS",
               on_click=[show("pause_settingsPanel")]),
        button("MusicButton", [0.5, 0.5], (-110, -10), (200, 100), "MUSIC", id=IDS.name("pauseMusic"),
               on_click=[call("pauseMenu", "PauseMenu", "SetMusicVal")]),
        button("EffectsButton", [0.5, 0.5], (110, -10), (200, 100), "EFFECTS",
               id=IDS.name("pauseSfx"), on_click=[call("pauseMenu", "PauseMenu", "SetSfxVal")]),
        ui("SensitivityCaption", [0.5, 0.5], position=(0, -255), size=(600, 60),
           components=[text("Look sensitivity", 32)]),
        slider("SensitivitySlider", [0.5, 0.5], (0, -330), 50, 600, 250, [], IDS.name("sensSlider"),
               width=600),
    ])
    # Players and chat: two buttons in the top left corner open their panels; chat lines
    # show in the left column whether the chat panel is open or not.
    hud_bar = [
        button("PlayersButton", [0, 1], (30, -30), (200, 90), "PLAYERS",
               on_click=[call("canvas", "UIevent", "Active")]),
        button("ChatButton", [0, 1], (245, -30), (200, 90), "CHAT",
               on_click=[call("canvas", "UIevent", "ChatActive")]),
        ui("Ping", [1, 1], position=(-30, -30), size=(260, 50), id=IDS.name("ping"), components=[
            text("", 28, (0.6, 0.58, 0.54), alignment=5),
            {"type": "PingDisplay", "fields": {"pingText": ref("ping", "Text")}}]),
    ]
    tab_menu = ui("TabMenu", [0.5, 0.5], size=(700, 620), id=IDS.name("tabMenu"), active=False,
                  components=[image([0.02, 0.02, 0.025, 0.92])], children=[
        ui("Title", [0.5, 1], position=(0, -60), size=(600, 80), components=[text("PLAYERS", 48)]),
        ui("TabList", [0, 0], [1, 1], position=(0, -60), size=(-60, -160), id=IDS.name("tabList"),
           components=[{"type": "VerticalLayoutGroup", "fields": {"spacing": 8}}]),
        button("CloseButton", [1, 1], (-70, -60), (100, 80), "X",
               on_click=[show("tabMenu", False)]),
    ])
    chat = full("Chat", id=IDS.name("chat"), components=[
        net_view(),
        {"type": "ChatManager", "fields": {"Prefab": "UI/ChatCard", "PrefabParent": ref("chatCards"),
                                           "field": ref("chatField", "InputField"),
                                           "PV": ref("chat", "NetView")}}], children=[
        ui("ChatCards", [0, 1], pivot=[0, 1], position=(30, -140), size=(640, 330),
           id=IDS.name("chatCards"),
           components=[{"type": "VerticalLayoutGroup", "fields": {"spacing": 6}}]),
        ui("ChatPanel", [0.5, 1], pivot=[0.5, 1], position=(0, -130), size=(1040, 110),
           id=IDS.name("chatPanel"), active=False, components=[image([0.02, 0.02, 0.025, 0.9])],
           children=[
            ui("Field", [0, 0.5], pivot=[0, 0.5], position=(15, 0), size=(560, 80),
               id=IDS.name("chatField"), components=[
                image([0.08, 0.07, 0.07, 0.95]),
                {"type": "InputField", "fields": {"characterLimit": 100,
                                                  "textComponent": ref("chatText", "Text"),
                                                  "placeholder": ref("chatPlaceholder", "Text")}}],
               children=[
                ui("Text", [0, 0], [1, 1], size=(-30, 0), id=IDS.name("chatText"),
                   components=[text("", 30, alignment=3)]),
                ui("Placeholder", [0, 0], [1, 1], size=(-30, 0), id=IDS.name("chatPlaceholder"),
                   components=[text("Say something", 30, (0.42, 0.4, 0.37), alignment=3)])]),
            button("SendButton", [1, 0.5], (-275, 0), (170, 80), "SEND",
                   on_click=[call("chat", "ChatManager", "SendButton")]),
            ui("MuteCaption", [1, 0.5], position=(-130, 0), size=(100, 80),
               components=[text("MUTE", 26)]),
            ui("Mute", [1, 0.5], position=(-40, 0), size=(70, 70), components=[
                image([0.12, 0.1, 0.1, 0.9]),
                {"type": "Toggle", "fields": {"graphic": ref("chatMuteCheck", "Image"),
                                              "onValueChanged": [
                                                  call("chat", "ChatManager", "ChangeCanMessage")]}}],
               children=[ui("Check", [0.5, 0.5], size=(40, 40), id=IDS.name("chatMuteCheck"),
                            components=[image([0.75, 0.1, 0.08, 0.95], raycast=False)])]),
        ]),
    ])
    children = [
        hud, spectator, chat] + hud_bar + [tab_menu,
        # The dead look at the face, not at the HUD under it: it takes the pointer.
        full("Jumpscare", id=IDS.name("jumpscare0"), active=False,
             components=[image([0.25, 0.0, 0.0, 0.92])],
             children=[ui("Face", [0.5, 0.5], size=(700, 700),
                          components=[image([0.8, 0.75, 0.7], raycast=False)])]),
        full("FadeScreen", id=IDS.name("fadeScreen"),
             components=[image([0, 0, 0, 0], raycast=False), {"type": "Animator"}]),
        pause, settings,
        full("LoadingPage", id=IDS.name("loadingPage"), active=False, components=[image([0, 0, 0, 1])],
             children=[ui("Text", [1, 0], position=(-260, 90), size=(420, 80),
                          components=[text("LOADING...", 40)])]),
        end_screen("LoseUI", "loseUI", "YOU DID NOT MAKE IT", [0.12, 0.0, 0.0, 0.85], "loseCountdown"),
        end_screen("WinUI", "winUI", "YOU ESCAPED", [0.02, 0.05, 0.03, 0.85], "winCountdown"),
        link_loss_panel(),
    ]
    hub = {"type": "UIevent", "fields": {"chatMenu": ref("chatPanel"), "tabMenu": ref("tabMenu"),
                                          "SpectatorMod": [ref("spectatorPanel")],
                                          "PlayableMod": [ref("playablePanel")],
                                          "sensivitySlider": ref("sensSlider", "Slider"),
                                          "FadeScreen": ref("fadeScreen", "Animator"),
                                          "jumpscares": [ref("jumpscare0")],
                                          "buttonAnimator": quality_buttons,
                                          "hideableButton": ref("hideButton")}}
    return obj("Canvas", id=IDS.name("canvas"), components=[
        {"type": "Canvas", "fields": {"referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}},
        hub, {"type": "GamePauseMenu", "fields": {"pauseMenuUi": ref("pauseMenu")}},
        touch_only(hud)],
        children=children)


# ---- the memory puzzle, its light sets and the way out of a match (wired into the
# objects the sections above made)


def find(objects, path):
    """The object at `path` ("House/UpperFloor/Room_PuzzleRoom") among `objects`."""
    head, _, rest = path.partition("/")
    for o in objects:
        if o["name"] == head:
            return find(o.get("children", []), rest) if rest else o
    raise KeyError(path)


PUZZLE_ROUNDS = 3
CUBE_RED = [0.75, 0.06, 0.05]
CUBE_GREEN = [0.12, 0.7, 0.2]
STASH = (10.9, -7.64)  # x, z of the puzzle's stash, in the south-east corner of its room
STASH_SHELF = 0.52  # top of the stash's shelf above the floor


def stash(room):
    """A cabinet locked with a padlocked panel; solving the puzzle takes the panel away."""
    position = [STASH[0], UPPER, STASH[1]]
    door = obj("StashDoor", [0, 0.55, 0.24], id=IDS.name("stashDoor"), children=[
        part("Panel", [0, 0, 0], [0.96, 1.06, 0.03], WOOD, collider=True, static=False),
        part("Padlock", [0, 0.02, 0.03], [0.08, 0.1, 0.04], METAL, static=False)])
    cabinet = furniture("PuzzleStash", position, 0, [1.0, 1.1, 0.5], [
        solid("Back", [0, 0.55, -0.23], [1.0, 1.1, 0.04], DARK_WOOD),
        solid("SideLeft", [-0.48, 0.55, 0], [0.04, 1.1, 0.5], DARK_WOOD),
        solid("SideRight", [0.48, 0.55, 0], [0.04, 1.1, 0.5], DARK_WOOD),
        solid("Top", [0, 1.08, 0], [1.0, 0.04, 0.5], DARK_WOOD),
        solid("Base", [0, STASH_SHELF / 2, 0], [0.92, STASH_SHELF, 0.46], DARK_WOOD),
        door], collide=False)
    origin = room.get("position", [0, 0, 0])
    cabinet["position"] = vec([position[i] - origin[i] for i in range(3)])
    return cabinet


def memory_puzzle(objects):
    """Binds the 25 cubes to the puzzle. Solving it opens the stash in the corner of its
    room, where the item spawner's last point lies: a carried item put there can only be
    taken once the puzzle is solved."""
    room = find(objects, "House/UpperFloor/Room_PuzzleRoom")
    table = find(room["children"], "PuzzleMemory")
    cubes = []
    for cube in find(table["children"], "Cubes")["children"]:
        cube["id"] = IDS.name("puzzle" + cube["name"])
        cube["components"] += [{"type": "Animator"}, {"type": "PuzzleMemorycubes", "fields": {
            "Renderer": ref(cube["id"]), "Standard": vec(CUBE_STANDARD), "RedMat": vec(CUBE_RED),
            "GreenMat": vec(CUBE_GREEN)}}]
        cubes.append(ref(cube["id"]))
    table["id"] = IDS.name("puzzle")
    table["components"].append({"type": "PuzzleMemory", "fields": {
        "Cubes": cubes, "XY": 5, "CubeDistance": CUBE_PITCH, "RoundCount": PUZZLE_ROUNDS,
        "lightbake": ref("puzzleLighting"),
        "winevent": [{"target": "stashDoor", "component": "Transform", "operation": "SetActive",
                      "argument": False}]}})
    room["children"].append(stash(room))
    points = find(objects, "ItemSpawner")["children"]
    points.append(marker("SpawnPoint_%02d_PuzzleStash" % len(points),
                         [STASH[0], UPPER + STASH_SHELF + 0.01, STASH[1]]))


def puzzle_lighting(objects):
    """The puzzle room's three light sets switched as a whole by the puzzle."""
    sets = find(objects, "LightSets")
    sets["id"] = IDS.name("puzzleLighting")
    fields = {}
    for name in ["Normal", "Green", "Red"]:
        group = find(sets["children"], name)
        group["id"] = IDS.name("lightSet" + name)
        light = next(c for c in group["children"][0]["components"] if c["type"] == "Light")
        fields[name + "MapDir"] = [ref(group["id"])]
        fields[name + "MapColor"] = [light["fields"]["color"]]
    sets.setdefault("components", []).append({"type": "BakedLightData", "fields": fields})


def leave_button(objects):
    """Leaving the match alone, from the pause menu."""
    pause = find(objects, "Canvas/PauseMenu")
    pause["children"].append(button("LeaveButton", [0.5, 0.5], (0, -150), (420, 110), "LEAVE MATCH",
                                    on_click=[{"target": "director", "component": "PlayerManager",
                                               "operation": "ExitGame"}]))


# ---- a newcomer's screens: the first-match help (also from the pause menu), the day
# card, and the death screen over the jumpscare: the monster's face, its sting and shake,
# and the line saying what happened


def newcomer_screens(objects):
    screen = find(objects, "Canvas")
    children = screen["children"]

    face = find(children, "Jumpscare/Face")
    face["id"] = IDS.name("jumpscareFace")
    face["components"] = [face["components"][0], {"type": "Image", "fields": {
        "color": vec([1, 1, 1]), "sprite": "jumpscare/Monster.png", "raycastTarget": False}}]
    face["components"][0]["fields"]["sizeDelta"] = vec([860, 860])
    death = ui("DeathScreen", [0, 0], [1, 1], size=(0, 0), id=IDS.name("deathScreen"), components=[
        {"type": "AudioSource", "fields": {"volume": 1.0, "playOnAwake": False}},
        {"type": "DeathScreen", "fields": {"face": ref("jumpscareFace", "UIRect"),
                                           "line": ref("deathLine", "Text"),
                                           "source": ref("deathScreen", "AudioSource")}}],
        children=[ui("DeathLine", [0.5, 0], position=(0, 60), size=(1500, 110), id=IDS.name("deathLine"),
                     active=False, components=[text("", 64, (0.95, 0.85, 0.75))])])

    day = ui("DayCard", [0, 0], [1, 1], size=(0, 0), components=[
        {"type": "DayCard", "fields": {"card": ref("dayCard"), "dayText": ref("dayCardDay", "Text"),
                                       "restText": ref("dayCardRest", "Text"),
                                       "backdrop": ref("dayCard", "Image")}}], children=[
        ui("Card", [0.5, 0.5], position=(0, 140), size=(760, 250), id=IDS.name("dayCard"), active=False,
           components=[image([0, 0, 0, 0.55], raycast=False)], children=[
            ui("Day", [0.5, 0.5], position=(0, 30), size=(720, 140), id=IDS.name("dayCardDay"),
               components=[text("", 110, (0.9, 0.86, 0.8))]),
            ui("Rest", [0.5, 0.5], position=(0, -75), size=(720, 60), id=IDS.name("dayCardRest"),
               components=[text("", 40, (0.75, 0.25, 0.2))])])])

    def column(name, x, width, alignment):
        return ui(name, [0.5, 0.5], position=(x, 30), size=(width, 230), id=IDS.name("help" + name),
                  components=[text("", 34, alignment=alignment)])

    # Only the card takes the pointer, and nothing dims the controls around it: they go
    # on working while it shows.
    help_card = ui("HelpPanel", [0, 0], [1, 1], size=(0, 0), id=IDS.name("helpPanel"), active=False,
                   children=[
        ui("Card", [0.5, 0.5], size=(1240, 860), components=[image([0.03, 0.025, 0.03, 1])], children=[
            ui("Title", [0.5, 0.5], position=(0, 360), size=(1000, 90), components=[text("HOW TO PLAY", 64)]),
            ui("Goal", [0.5, 0.5], position=(0, 230), size=(1160, 140), id=IDS.name("helpGoal"),
               components=[text("", 36, (0.9, 0.6, 0.5))]),
            # Two columns of controls, each its keys right-aligned against what they do.
            column("KeysLeft", -430, 220, 5), column("ActionsLeft", -170, 260, 3),
            column("KeysRight", 110, 220, 5), column("ActionsRight", 370, 260, 3),
            ui("Footer", [0.5, 0.5], position=(0, -140), size=(1160, 80), id=IDS.name("helpFooter"),
               components=[text("", 28, (0.62, 0.6, 0.56))]),
            button("CloseButton", [0.5, 0], (0, 50), (420, 100), "GOT IT",
                   on_click=[call("help", "FirstMatchHelp", "Close")])])])
    help_root = ui("Help", [0, 0], [1, 1], size=(0, 0), id=IDS.name("help"), components=[
        {"type": "FirstMatchHelp", "fields": {
            "panel": ref("helpPanel"), "goalText": ref("helpGoal", "Text"),
            "keys": [ref("helpKeysLeft", "Text"), ref("helpKeysRight", "Text")],
            "actions": [ref("helpActionsLeft", "Text"), ref("helpActionsRight", "Text")],
            "footerText": ref("helpFooter", "Text")}}],
        children=[help_card])

    at = next(i for i, o in enumerate(children) if o["name"] == "Jumpscare")
    children[at:at + 1] = [day, children[at], death]
    # Over the pause menu and its settings, which open it again; under the loading screen.
    at = next(i for i, o in enumerate(children) if o["name"] == "LoadingPage")
    children.insert(at, help_root)
    # A corner of the pause menu that nothing else of it uses.
    find(children, "PauseMenu")["children"].append(
        button("HelpButton", [1, 1], (-40, -140), (220, 100), "HELP",
               on_click=[call("help", "FirstMatchHelp", "Show")]))


# ---- level triggers


def level_triggers():
    """A dead zone far below the building: whoever falls out of the level dies there."""
    return obj("LevelTriggers", children=[
        obj("FallOutOfLevel", [4, GROUND - 30, 0],
            components=[box_collider([200, 4, 200], trigger=True), {"type": "DeadBox"}])])


# ---- emotes: the scene's emote hub, and its buttons in the playing screen: a column at the
# right edge between the USE button and the ping, clear of the chat lines, so they show only while playing
# and lie under the pause, settings, death and loading screens


def emotes(objects):
    def call(operation, argument=None):
        c = {"target": "emotes", "component": "EmoteSystem", "operation": operation}
        if argument is not None:
            c["argument"] = argument
        return [c]

    buttons = [button("Emote%d" % i, [0.5, 1], (0, -88 * i), (170, 80), caption,
                      on_click=call("PlayEmote", i))
               for i, caption in enumerate(["HEY", "SCREAM", "WHIMPER"])]
    toggle = ui("MuteToggle", [0.5, 1], position=(0, -264), size=(170, 80), components=[
        image([0.08, 0.07, 0.07, 0.72]), {"type": "Button", "fields": {"onClick": call("changeHear")}}],
        children=[ui("Audible", [0.5, 0.5], size=(150, 80), id=IDS.name("emotesAudible"),
                     components=[text("SOUND ON", 28)]),
                  ui("Muted", [0.5, 0.5], size=(150, 80), id=IDS.name("emotesMuted"), active=False,
                     components=[text("SOUND OFF", 28, (0.8, 0.3, 0.25))])])
    find(objects, "Canvas/PlayablePanel")["children"].append(
        ui("EmoteButtons", [1, 0], position=(-30, 552), size=(170, 344),
           children=buttons + [toggle]))
    # The hub stays up while the buttons are hidden: others' emotes are heard or muted here.
    hub = {"type": "EmoteSystem", "fields": {"obj": ref("emotesAudible"), "obj2": ref("emotesMuted")}}
    return obj("Emotes", id=IDS.name("emotes"), components=[hub])


# ---- interaction: doors, hiding places, the elevator and the items

DOOR_LAYER = 11  # hinged door leaves (9 and 10 are the ragdolls and dead capsules); the monster's door ray looks for this layer
KINEMATIC = {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}}
DOOR_TIP = "It is stuck."
HIDING_TIP = "Somebody is already hiding here."
ITEMS = [  # (template in content/templates/Items, floors whose spawn points it may take)
    ("Key", ("upper",)), ("Cutter", ("ground",)), ("Saw", ("ground", "upper")),
    ("Wrench", ("ground", "upper")),
]


def every_object(objects):
    for o in objects:
        yield o
        yield from every_object(o.get("children", []))


def child(o, name):
    return next(c for c in o.get("children", []) if c["name"] == name)


def object_id(name):
    return name[0].lower() + name[1:].replace("_", "")


def working_doors(building):
    """The ten hinged doors open and close for everybody (Openable with its sound on a
    buffered use). Each leaf moves with a kinematic body, so the navigation bake keeps
    every doorway open whether its door is shut or not: the monster opens doors itself."""
    for door in every_object([building]):
        if not door["name"].startswith("Door_"):
            continue
        hinge = child(door, "Hinge")
        leaf = child(hinge, "Leaf")
        hinge["id"] = IDS.name(object_id(door["name"]) + "Hinge")
        leaf["id"] = IDS.name(object_id(door["name"]) + "Leaf")
        leaf["layer"] = DOOR_LAYER
        hinge["components"] = [{"type": "Animator"}, {"type": "DoorSwing", "fields": {
            "anim": ref(hinge["id"]), "leaf": ref(leaf["id"], "BoxCollider"), "openAngle": 90}}]
        leaf["components"] += [KINEMATIC, {"type": "Interactable", "fields": {
            "_TipText": DOOR_TIP, "_UseHand": True, "anim": ref(hinge["id"]), "source": ref(leaf["id"]),
            "openClip": ["door_creak"], "closeClip": ["door_creak"],
            "_OnInteract": [call(leaf["id"], "Interactable", "Openable"),
                            call(leaf["id"], "Interactable", "PlayOpeningSound")]}}]


def working_automatic_door(building):
    """The garage's sliding door opens for players and the monster on either side."""
    door = next(o for o in every_object([building]) if o["name"] == "AutomaticDoor_Garage")
    door["id"] = IDS.name("automaticDoor")
    triggers = child(door, "Triggers")
    triggers["id"] = IDS.name("automaticDoorTriggers")
    leaf = child(door, "Leaf")
    leaf["id"] = IDS.name("automaticDoorLeaf")
    leaf["components"].append(KINEMATIC)
    for side, name in enumerate(["TriggerA", "TriggerB"]):
        volume = child(triggers, name)
        volume["id"] = IDS.name("automaticDoor" + name)
        volume["components"].append({"type": "DoorTrigger", "fields": {
            "triggerID": side, "m_automaticDoor": ref(door["id"])}})
    door["components"] = [
        {"type": "Animation", "fields": {"clipNames": ["OpenA", "OpenB", "CloseA", "CloseB"],
                                         "clipLengths": [1, 1, 1, 1]}},
        {"type": "AutomaticDoor", "fields": {
            "m_doorAnimation": ref(door["id"]), "m_triggerA": ref("automaticDoorTriggerA"),
            "m_triggerB": ref("automaticDoorTriggerB"), "m_triggersParent": ref(triggers["id"]),
            "m_open_A_Name": "OpenA", "m_open_B_Name": "OpenB", "m_close_A_Name": "CloseA",
            "m_close_B_Name": "CloseB", "m_openSound": "door_creak", "m_closeSound": "door_creak"}},
        {"type": "DoorSlide", "fields": {
            "anim": ref(door["id"]), "openClips": ["OpenA", "OpenB"], "closeClips": ["CloseA", "CloseB"],
            "leaf": ref(leaf["id"]), "openOffset": [1.45, 0, 0]}},
    ]


def working_elevator(objects):
    """The elevator's buttons call the cabin up and down, only while the building has
    electricity (the generator switches it on)."""
    elevator = next(o for o in every_object(objects) if o["name"] == "Elevator")
    cabin = child(elevator, "ElevatorCabin")
    cabin["id"] = IDS.name("elevatorCabin")
    stops = child(elevator, "Stops")
    for stop in stops["children"]:
        stop["id"] = IDS.name(object_id(stop["name"]))
    cabin["components"].append({"type": "ElevatorCabin", "fields": {
        "stops": [ref(stop["id"]) for stop in stops["children"]], "speed": 1}})
    presses = {"ButtonUp": call("elevatorCabin", "ElevatorCabin", "Up"),
               "ButtonDown": call("elevatorCabin", "ElevatorCabin", "Down"),
               "CallButtonGround": call("elevatorCabin", "ElevatorCabin", "GoTo", 0),
               "CallButtonUpper": call("elevatorCabin", "ElevatorCabin", "GoTo", 1)}
    for button in every_object([elevator]):
        if button["name"] in presses:
            button["components"].append({"type": "Elevatorbutton", "fields": {
                "Manager": ref("electricity"), "Event": [presses[button["name"]]]}})
    objects.append(obj("ElectricManager", id=IDS.name("electricity"),
                       components=[{"type": "ElectricManager", "fields": {"Electric": False}}]))


def usable_hiding_places(building):
    """Beds and wardrobes are used with a free hand; the HUD's get-out button shows while
    its player hides, and an occupied place refuses other players."""
    for place in every_object([building]):
        hideable = next((c for c in place.get("components", []) if c["type"] == "Hideable"), None)
        if not hideable:
            continue
        hideable["fields"].update({
            "_TipText": HIDING_TIP, "_UseHand": True, "button": ref("hideButton"),
            "_OnInteract": [call(place["id"], "Hideable", "ChangeInteract")],
            "OnHideIn": [call("canvas", "UIevent", "HideButton", True)],
            "OnHideOut": [call("canvas", "UIevent", "HideButton", False)]})


def item_spawner(objects):
    """The host puts the items the escape routes need at random free item points: each
    point has an id of its own, and each item lists the points of the floors it may lie on.
    The item records sit beside the spawner, whose children are its points."""
    spawner = next(o for o in objects if o["name"] == "ItemSpawner")
    points, by_floor = [], {"ground": [], "upper": []}
    for k, marker_obj in enumerate(spawner["children"], start=1):
        marker_obj["id"] = IDS.name("itemPoint%02d" % k)
        marker_obj["components"] = [{"type": "SpawnPoint", "fields": {
            "m_tranform": ref(marker_obj["id"]), "id": k}}]
        points.append(marker_obj["id"])
        by_floor["upper" if marker_obj["position"][1] >= UPPER else "ground"].append(k)
    items, records = [], []
    for name, floors in ITEMS:
        item_id = IDS.name("item" + name)
        ids = sorted(k for floor in floors for k in by_floor[floor])
        records.append(obj("Item_" + name, id=item_id, components=[
            {"type": "Item", "fields": {"itemName": name, "id": ids}}]))
        items.append(item_id)
    objects.append(obj("ItemSpawnerItems", children=records))
    spawner["components"] = [{"type": "ItemSpawner", "fields": {
        "Items": [ref(i) for i in items], "Points": [ref(p) for p in points]}}]


# ---- the escapes: the bike and the main door, and the bathroom's toys

BIKE_KEY = "Key"  # the item whose name the bike's key carries
BIKE_TOOL = "Wrench"  # mends the bike's parts
CHAIN_TOOL = "Cutter"
PLANK_TOOL = "Saw"
FUEL_SPEED = 6  # litres a second poured from the drum; the bike's tank holds 30
BIKE_HINT = "THE BIKE NEEDS ITS KEY, TWO REPAIRS WITH A WRENCH AND A FULL TANK"
DOOR_HINT = "CUT THE 3 CHAINS AND THE 2 PLANKS, START THE GENERATOR, THEN OPEN"
HINT_COLOR = (0.9, 0.8, 0.55)


def named(objects, name):
    """The one object called `name` under `objects`."""
    found = [o for o in every_object(objects) if o["name"] == name]
    assert len(found) == 1, "%d objects called %s" % (len(found), name)
    return found[0]


def with_id(o, wanted):
    o["id"] = IDS.name(wanted)
    return o["id"]


def usable(fields):
    return {"type": "Interactable", "fields": fields}


def screen_hints(objects):
    """Texts the player reads while aiming at the bike or the main door: what each needs."""
    hud = find(objects, "Canvas")
    for name, hint in [("BikeHint", BIKE_HINT), ("MainDoorHint", DOOR_HINT)]:
        hud["children"].append(ui(name, [0.5, 0.5], position=(0, -230), size=(1500, 60), active=False,
                                  id=IDS.name(object_id(name)), components=[text(hint, 30, HINT_COLOR)]))


def hint_on_aim(fields, hint_id):
    fields.update({"_InteractWhenEnter": True, "_OnPointerEnter": [show(hint_id)],
                   "_OnPointerExit": [show(hint_id, False)]})
    return fields


def bike_escape(objects):
    """The garage's bike: the key in hand, both parts mended with the wrench and a tank
    filled from the drum (it pours while the player aims at it) let its rider drive and
    ride out through the garage, which wins the match with finish state 1."""
    hud = find(objects, "Canvas")
    drop = find(objects, "Canvas/PlayablePanel/DropButton")
    drop.setdefault("id", IDS.name("dropButton"))
    panel = find(objects, "Canvas/PlayablePanel")
    panel["children"].append(ui("FuelBar", [1, 1], position=(-230, -60), size=(300, 26), components=[
        image([0.1, 0.09, 0.08, 0.7], raycast=False)], children=[
            ui("Level", [0, 0.5], pivot=[0, 0.5], position=(0, 0), size=(300, 26), id=IDS.name("fuelLevel"),
               components=[{"type": "Image", "fields": {"color": [0.8, 0.55, 0.1, 0.9],
                                                        "raycastTarget": False, "fillAmount": 0}}]),
            ui("Label", [0.5, 0.5], size=(300, 26), components=[text("FUEL", 22)])]))
    hud["children"] += [
        ui("BikeError", [0.5, 0.5], position=(0, 120), size=(1100, 80), active=False,
           id=IDS.name("bikeError"), components=[text("", 48, (0.85, 0.25, 0.2))]),
        button("BikeDriveButton", [0.5, 0], (-200, 200), (320, 130), "DRIVE", id=IDS.name("bikeDrive"),
               active=False, on_click=[call("bike", "Bike", "StartEngine")]),
        button("BikeGasButton", [0.5, 0], (200, 200), (320, 130), "GAS", id=IDS.name("bikeGas"),
               active=False, on_click=[call("bike", "Bike", "StartGas")]),
        button("BikeGetOffButton", [0.5, 0], (0, 360), (300, 110), "GET OFF", id=IDS.name("bikeGetOff"),
               active=False),
    ]
    bike = named(objects, "Bike")
    with_id(bike, "bike")
    seat, out = named([bike], "SitPosition"), child(bike, "OutPosition")
    with_id(seat, "bikeSeat")
    with_id(out, "bikeOut")
    tank = named([bike], "BikeTank")
    with_id(tank, "bikeTank")
    tank["components"].append({"type": "Fuel", "fields": {
        "maxFuel": 30, "fuelingSpeed": FUEL_SPEED, "PV": ref("bikeTank"), "ımage": ref("fuelLevel")}})
    parts = []
    for part_obj in named([bike], "BikeParts")["children"]:
        part_id = with_id(part_obj, object_id(part_obj["name"]))
        part_obj["components"].append(usable({
            "_Classname": BIKE_TOOL, "_TipText": "It needs mending: a wrench would do.",
            "_OnInteract": [call(part_id, "Interactable", "CantInteract")]}))
        parts.append(ref(part_id))
    bike["components"] += [
        {"type": "Animator"},
        {"type": "EscapeRide", "fields": {"animator": ref("bike"), "travel": [0, 0, 14], "duration": 3,
                                          "onRideEnd": [call("bike", "Bike", "FinishGame")]}},
        {"type": "Bike", "fields": hint_on_aim({
            "_UseHand": True, "_Classname": BIKE_KEY, "_UIevents": ref("canvas"),
            "GetOutButton": ref("bikeGetOff"), "DropButton": ref(drop["id"]), "bikeParts": parts,
            "sitPos": ref("bikeSeat"), "outPos": ref("bikeOut"), "PV": ref("bike"),
            "errorText": ref("bikeError"), "driveButton": ref("bikeDrive"), "gasButton": ref("bikeGas"),
            "source": ref("bike"), "startEngine": "engine", "engineLoop": "engine",
            "animator": ref("bike"), "_fuel": ref("bikeTank")}, "bikeHint")}]
    drum = named(objects, "FuelTank")
    with_id(drum, "fuelDrum")
    drum["components"] += [
        {"type": "FuelTank", "fields": {"src": ref("fuelDrum"), "currentFuel": ref("bikeTank")}},
        usable({"_UseHand": True, "_InteractWhenEnter": True, "_TipText": "",
                "_OnPointerEnter": [call("fuelDrum", "FuelTank", "SetCurrentFuel", True)],
                "_OnPointerExit": [call("fuelDrum", "FuelTank", "SetCurrentFuel", False)]})]


def main_door_escape(objects):
    """The front door: its three chains cut with the cutter, its two planks with the saw
    and the generator started, opening it wins the match with finish state 0. Every use
    replays on every client, so the door counts alike everywhere."""
    door = named(objects, "MainDoor")
    with_id(door, "mainDoor")
    door.setdefault("components", []).append({"type": "MainDoor", "fields": {"chainCount": 3, "woodCount": 2}})
    for group, tool, cut, tip in [("Chains", CHAIN_TOOL, "CutChain", "A heavy chain: it needs a cutter."),
                                  ("Planks", PLANK_TOOL, "CutWood", "Nailed across: a saw would cut it.")]:
        for piece in child(door, group)["children"]:
            piece_id = with_id(piece, "mainDoor" + piece["name"])
            piece["components"].append(usable({"_Classname": tool, "_TipText": tip, "_OnInteract": [
                call("mainDoor", "MainDoor", cut), call(piece_id, "Interactable", "CantInteract"),
                show(piece_id, False)]}))
    leaf = child(child(door, "Hinge"), "Leaf")
    with_id(leaf, "mainDoorLeaf")
    leaf["components"].append(usable(hint_on_aim({
        "_UseHand": True, "_OnInteract": [call("mainDoor", "MainDoor", "OpenDoor")]}, "mainDoorHint")))
    generator_obj = named(objects, "Generator")
    gen_id = with_id(generator_obj, "generator")
    generator_obj["components"].append(usable({
        "_UseHand": True, "source": ref(gen_id), "openClip": ["engine"], "_OnInteract": [
            call("mainDoor", "MainDoor", "SetGenerator"),
            call("electricity", "ElectricManager", "SetElectric", True),
            call(gen_id, "Interactable", "PlayOpeningSound"), call(gen_id, "Interactable", "CantInteract")]}))


def bathroom(objects):
    """The toilet explodes 3 seconds after it is flushed, for everybody; the mirror
    shatters when it is touched."""
    toilet_obj = named(objects, "Toilet")
    toilet_id = with_id(toilet_obj, "toilet")
    normal = child(toilet_obj, "Normal")
    wreck = child(toilet_obj, "Explosion")
    with_id(normal, "toiletNormal")
    with_id(wreck, "toiletWreck")
    toilet_obj["components"] += [
        {"type": "Toilet", "fields": {
            "PV": ref(toilet_id), "Explosion": [ref("toiletWreck")], "Normal": [ref("toiletNormal")],
            "OnExplosionEvent": [show("toiletNormal", False), show("toiletWreck")],
            "source": ref(toilet_id), "clip": "explosion"}},
        usable({"_UseHand": True, "_OnInteract": [call(toilet_id, "Toilet", "StartFireVoid"),
                                                  call(toilet_id, "Interactable", "CantInteract")]})]
    mirror_obj = named(objects, "Mirror")
    mirror_id = with_id(mirror_obj, "mirror")
    shards = []
    for shard in child(mirror_obj, "Shards")["children"]:
        shards.append(ref(with_id(shard, "mirror" + shard["name"]), "Rigidbody"))
    mirror_obj["components"] += [
        {"type": "Mirror", "fields": {"allParts": shards}},
        usable({"_UseHand": True, "_OnInteract": [call(mirror_id, "Mirror", "Broke"),
                                                  call(mirror_id, "Interactable", "CantInteract")]})]


def puzzle_start_button(objects):
    """The pedestal's button starts the puzzle (on every client, as any use does; only
    the presser's cubes take hits)."""
    start = named(objects, "StartButton")
    start["components"].append(usable({"_UseHand": True, "_OnInteract": [
        call("puzzle", "PuzzleMemory", "StartGame")]}))


def navigation_surface(objects):
    """Bake settings for the monster's agent: slim enough (0.3 m) for the 1 m doorways and
    short enough (1.9 m) for their 2.2 m lintels."""
    objects.append(obj("NavigationSurface", components=[{"type": "NavMeshSurface", "fields": {
        "agentRadius": 0.3, "agentHeight": 1.9, "cellSize": 0.15}}]))


# ---- the garage's chaser


# Round the bike, clear of the workbench and the fuel tank.
CHASER_POINTS = [(13.2, GROUND, -6.9), (19.0, GROUND, -6.9), (19.0, GROUND, -1.6),
                 (13.2, GROUND, -0.6)]


def garage_chaser(objects):
    """A shadow that keeps watch over the bike: it walks round it and runs at whoever it
    sees, taunts and backs off. Each client has its own, after its own character."""
    points = [marker("ChaserPoint%d" % k, p, id="chaser_point%d" % k)
              for k, p in enumerate(CHASER_POINTS)]
    dark = [0.02, 0.018, 0.02]
    glow = [0.9, 0.75, 0.35]
    body = obj("Body", children=[
        part("Legs", [0, 0.5, 0], [0.36, 1.0, 0.22], dark, static=False),
        part("Torso", [0, 1.3, 0], [0.44, 0.8, 0.26], dark, static=False),
        part("Head", [0, 1.95, 0.04], [0.26, 0.3, 0.26], dark, mesh="sphere", static=False),
        part("EyeLeft", [-0.06, 1.99, 0.17], [0.045, 0.03, 0.03], [0.9, 0.85, 0.6],
             mesh="sphere", static=False, emission=glow, shadows=False),
        part("EyeRight", [0.06, 1.99, 0.17], [0.045, 0.03, 0.03], [0.9, 0.85, 0.6],
             mesh="sphere", static=False, emission=glow, shadows=False)])
    # The cone's rays start ahead of the body, so they never meet the chaser itself.
    eyes = obj("Eyes", [0, 1.6, 0.3], id=IDS.name("chaser_eyes"), components=[
        {"type": "Eyes", "fields": {"AI": ref("chaser", "EnemyAI"), "VisionRange": 7,
                                    "VisionAngle": 80, "VisionConeResolution": 60}}])
    chaser = obj("GarageChaser", CHASER_POINTS[0], 90, id=IDS.name("chaser"), children=[body, eyes],
                 components=[
        {"type": "NavMeshAgent", "fields": {"speed": 3.2, "angularSpeed": 240,
                                            "acceleration": 10, "stoppingDistance": 0.6}},
        {"type": "AudioSource", "fields": {"volume": 0.8, "playOnAwake": False,
                                           "spatialBlend": 1, "maxDistance": 15}},
        {"type": "Animator", "fields": {"controller": "Enemy"}},
        {"type": "EnemyAI", "fields": {
            "Agent": ref("chaser", "NavMeshAgent"), "anim": ref("chaser", "Animator"),
            "Targets": [ref("chaser_point%d" % k) for k in range(len(points))],
            "src": ref("chaser", "AudioSource"), "clips": ["footstep"],
            "Eyes": ref("chaser_eyes"), "_MaxChaseDist": 14, "_ChaseDelay": 6}},
        {"type": "NavmeshAnimator", "fields": {
            "agent": ref("chaser", "NavMeshAgent"), "animator": ref("chaser", "Animator"),
            "clip": ["footstep"], "source": ref("chaser", "AudioSource")}}])
    objects.append(obj("GarageChaserPoints", children=points))
    objects.append(chaser)


# ---- the whole scene


# Screens meant to lie over the rest: what they cover waits until they close.
MODAL_PANELS = ["Canvas/PauseMenu", "Canvas/Settings/SettingsPanel", "Canvas/LoadingPage",
                "Canvas/LoseUI", "Canvas/WinUI", "Canvas/Jumpscare"]
# Images that still want a picture: not plain colours on purpose.
WANTS_ART = ["Canvas/Jumpscare/Face"]


def screen_images(objects):
    """Marks the screen's picture-less images as plain colours on purpose, and the modal panels."""
    def walk(items, path):
        for o in items:
            here = path + "/" + o["name"] if path else o["name"]
            for c in o.get("components", []):
                if c["type"] != "Image":
                    continue
                if not c["fields"].get("sprite") and here not in WANTS_ART:
                    c["fields"]["flat"] = True
                if here in MODAL_PANELS:
                    c["fields"]["modal"] = True
            walk(o.get("children", []), here)
    walk([o for o in objects if o["name"] in ("Canvas", "EmoteCanvas")], "")


def house():
    rooms_ground = obj("GroundFloor", children=[r.build() for r in ground_rooms()])
    rooms_upper = obj("UpperFloor", children=[r.build() for r in upper_rooms()])
    return obj("House", children=[structure(), rooms_ground, rooms_upper, doors(), elevator(),
                                  exterior()])


def scene():
    for reserved in ["director", "judge", "enemies", "cinematic"]:
        IDS.name(reserved)
    building = house()  # first: it fills the director's list of hiding places
    objects = director_objects()
    objects.append(building)
    objects.append(light_sets())
    objects.append(spawn_data())
    objects += monster_points()
    objects.append(item_points())
    memory_puzzle(objects)  # before the spawner: its stash is one of the item points
    puzzle_lighting(objects)
    item_spawner(objects)
    working_doors(building)
    working_automatic_door(building)
    usable_hiding_places(building)
    working_elevator(objects)
    navigation_surface(objects)
    objects.append(canvas())
    leave_button(objects)
    newcomer_screens(objects)
    screen_hints(objects)
    bike_escape(objects)
    main_door_escape(objects)
    bathroom(objects)
    puzzle_start_button(objects)
    objects.append(level_triggers())
    objects.append(emotes(objects))
    garage_chaser(objects)
    screen_images(objects)
    return {"objects": objects}


def main():
    text_out = dump(scene()) + "\n"
    if "--check" in sys.argv[1:]:
        # CI: the committed scene must be what this script writes.
        with open(OUT, encoding="utf-8") as f:
            if f.read() != text_out:
                sys.exit("%s is not what scripts/make_house.py writes: run it and commit both"
                         % os.path.normpath(OUT))
        return
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text_out)
    print("wrote %s (%d bytes)" % (os.path.normpath(OUT), len(text_out)))


if __name__ == "__main__":
    main()
