#!/usr/bin/env python3
"""Writes the player skins: the catalogue content/skins.json, one body template per
skin under content/templates/Skins/, and one portrait per skin under
content/textures/portraits/ (for the store and the lobby's player list); and the
monster's face of the jumpscare, content/textures/jumpscare/Monster.png.

    python3 scripts/make_skins.py          (--check: only compare, exit 1 if they differ)

Every body is a ragdoll of eleven parts (pelvis, chest, head, upper and lower arms,
thighs and shins) on the ragdoll layer, each with a kinematic rigid body, a collider
that stays off while the character lives, and joints to its parent part; the parts
do not touch at rest.
A skin differs from the others by its build (shoulder width, height, girth), its
colours and a piece of its own (a hood, a cap, a helmet with a lamp, an apron, a
wide hat and a pack, a long cassock). Lengths are metres; the body's origin is the
middle of the character's 2 m capsule, so the feet end at y = -0.98; the head is
centred at y = 0.72, just behind the character's camera (0, 0.7, 0.17), so that
nothing of the own head lies before the lens (its hand camera draws the camera
layer, where the own head parts are).
"""

import json
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")

# ---- the skins

SKIN_FIELDS = ["ID", "characterName", "characterTag", "portrait", "realMoney", "realMoneyCount",
               "coinPrice", "watchAdsCount", "pelvisOffset", "pelvisRotation", "avatar",
               "skinPlayer"]


def skin(id, name, tag, build, colours, piece, coin=0, ads=0, real=False):
    return {"ID": id, "characterName": name, "characterTag": tag, "build": build,
            "colours": colours, "piece": piece, "coinPrice": coin, "watchAdsCount": ads,
            "realMoney": real}


# build: shoulder half-width, chest height, girth (depth and width factor), leg length
SKINS = [
    skin(0, "Drifter", "Sleeps in the bus station", (0.25, 0.44, 1.0, 0.40),
         {"skin": (0.80, 0.62, 0.50), "top": (0.36, 0.37, 0.38), "legs": (0.16, 0.22, 0.36),
          "shoes": (0.12, 0.10, 0.09), "hair": (0.20, 0.14, 0.10)}, "hood"),
    skin(1, "Nurse", "Night shift, ward C", (0.22, 0.42, 0.9, 0.40),
         {"skin": (0.86, 0.70, 0.60), "top": (0.90, 0.90, 0.86), "legs": (0.86, 0.86, 0.82),
          "shoes": (0.85, 0.85, 0.85), "hair": (0.55, 0.32, 0.14), "mark": (0.75, 0.05, 0.05)},
         "cap", coin=150, ads=3),
    skin(2, "Miner", "Came up from shaft nine", (0.27, 0.44, 1.1, 0.40),
         {"skin": (0.62, 0.45, 0.34), "top": (0.85, 0.42, 0.08), "legs": (0.80, 0.38, 0.07),
          "shoes": (0.18, 0.14, 0.10), "hair": (0.10, 0.08, 0.07), "mark": (0.95, 0.80, 0.10)},
         "helmet", coin=300, ads=5),
    skin(3, "Butcher", "Closed the shop for good", (0.31, 0.46, 1.35, 0.38),
         {"skin": (0.84, 0.58, 0.50), "top": (0.70, 0.68, 0.62), "legs": (0.22, 0.20, 0.20),
          "shoes": (0.10, 0.08, 0.08), "hair": (0.84, 0.58, 0.50), "mark": (0.42, 0.26, 0.16)},
         "apron", coin=500, ads=8),
    skin(4, "Scout", "Lost the troop at dusk", (0.22, 0.40, 0.85, 0.42),
         {"skin": (0.90, 0.74, 0.62), "top": (0.30, 0.42, 0.20), "legs": (0.50, 0.42, 0.28),
          "shoes": (0.26, 0.18, 0.10), "hair": (0.80, 0.62, 0.26), "mark": (0.36, 0.30, 0.16)},
         "ranger", coin=200, ads=3),
    skin(5, "Priest", "Still hears the bells", (0.24, 0.48, 1.0, 0.42),
         {"skin": (0.78, 0.64, 0.56), "top": (0.07, 0.07, 0.08), "legs": (0.07, 0.07, 0.08),
          "shoes": (0.05, 0.05, 0.05), "hair": (0.62, 0.62, 0.60), "mark": (0.95, 0.95, 0.95)},
         "cassock", real=True),
]

RAGDOLL_LAYER = 9  # a dead character's capsule (layer 10) does not meet it
FOOT = -0.98
HEAD_Y = 0.72
HEAD_R = 0.15


def r3(v):
    return [round(float(x), 4) for x in v]


def renderer(color, mesh="box", emission=None):
    fields = {"mesh": mesh, "color": r3(color)}
    if emission:
        fields["emission"] = r3(emission)
    return {"type": "MeshRenderer", "fields": fields}


def look(name, position, scale, color, mesh="box", layer=None, emission=None):
    """A visible piece without physics."""
    o = {"name": name, "position": r3(position), "scale": r3(scale),
         "components": [renderer(color, mesh, emission)]}
    if layer is not None:
        o["layer"] = layer
    return o


class Body:
    """The parts of one ragdoll and the lists its SkinObject names."""

    def __init__(self):
        self.joints, self.bodies, self.colliders, self.head_parts = [], [], [], []

    def part(self, id, position, collider, mass, looks, parent=None, joint=None, children=()):
        comps = [{"type": "Rigidbody", "fields": {"mass": mass, "isKinematic": True,
                                                  "angularDrag": 0.5}}]
        comps.append(collider)
        if parent:
            fields = {"connectedBody": {"ref": parent, "component": "Rigidbody"}}
            fields.update(joint or {})
            comps.append({"type": "CharacterJoint", "fields": fields})
            self.joints.append({"ref": id, "component": "CharacterJoint"})
        self.bodies.append({"ref": id, "component": "Rigidbody"})
        self.colliders.append({"ref": id, "component": collider["type"]})
        return {"name": id[0].upper() + id[1:], "id": id, "position": r3(position),
                "layer": RAGDOLL_LAYER, "components": comps,
                "children": list(looks) + list(children)}


def box(size):
    return {"type": "BoxCollider", "fields": {"size": r3(size)}}


def capsule(radius, height):
    return {"type": "CapsuleCollider", "fields": {"radius": radius, "height": height}}


def sphere(radius):
    return {"type": "SphereCollider", "fields": {"radius": radius}}


def body_template(s):
    shoulder, chest_h, girth, leg = s["build"]
    c = s["colours"]
    name = s["characterName"]
    b = Body()
    hips_w = 0.30 * girth
    depth = 0.22 * girth
    pelvis_y = FOOT + 2 * leg + 0.12  # top of the legs, then the pelvis block
    # The head holds the camera at a fixed height: a tall build gets a shorter chest.
    chest_h = min(chest_h, HEAD_Y - HEAD_R - 0.04 - (pelvis_y + 0.15))
    chest_y = pelvis_y + 0.12 + 0.03 + chest_h / 2
    neck_top = chest_y + chest_h / 2
    arm = 0.30
    limb_r = 0.055 * min(girth, 1.2)
    spine = {"axis": [0, 1, 0], "swingAxis": [1, 0, 0], "lowTwistLimit": -15, "highTwistLimit": 15,
             "swing1Limit": 25, "swing2Limit": 15}
    hinge = {"axis": [1, 0, 0], "swingAxis": [0, 0, 1], "lowTwistLimit": -5, "highTwistLimit": 100,
             "swing1Limit": 5, "swing2Limit": 5}
    knee = dict(hinge, lowTwistLimit=-100, highTwistLimit=5)
    ball = {"axis": [0, -1, 0], "swingAxis": [1, 0, 0], "lowTwistLimit": -30, "highTwistLimit": 30,
            "swing1Limit": 70, "swing2Limit": 50}

    # Head: a sphere holding the camera, its pieces on the parts a camera inside it must
    # not draw.
    head_looks = [look("Skull", [0, 0, 0], [2 * HEAD_R] * 3, c["skin"], "sphere"),
                  look("Eyes", [0, 0.02, HEAD_R * 0.92], [0.12, 0.025, 0.01], (0.05, 0.05, 0.05))]
    b.head_parts += ["skull_" + name, "eyes_" + name]
    piece = s["piece"]
    if piece != "apron":  # the butcher is bald
        head_looks.append(look("Hair", [0, 0.05, -0.02], [0.31, 0.2, 0.31], c["hair"], "sphere"))
        b.head_parts.append("hair_" + name)
    extra_chest, extra_pelvis, extra_arm = [], [], []
    if piece == "hood":
        head_looks.append(look("Hood", [0, 0.02, -0.05], [0.36, 0.36, 0.34], c["top"], "sphere"))
        b.head_parts.append("hood_" + name)
        extra_chest.append(look("HoodieFront", [0, -0.05, depth / 2 + 0.01],
                                [0.18, 0.14, 0.02], (0.25, 0.26, 0.27)))
    elif piece == "cap":
        head_looks.append(look("Cap", [0, HEAD_R + 0.03, 0.01], [0.22, 0.07, 0.2], c["top"]))
        head_looks.append(look("CapCross", [0, HEAD_R + 0.04, 0.112], [0.05, 0.05, 0.005], c["mark"]))
        b.head_parts += ["cap_" + name, "capCross_" + name]
        extra_chest.append(look("Cross", [0.09, 0.08, depth / 2 + 0.005], [0.07, 0.02, 0.01],
                                c["mark"]))
        extra_chest.append(look("CrossUp", [0.09, 0.08, depth / 2 + 0.005], [0.02, 0.07, 0.01],
                                c["mark"]))
        # A skirt over the thighs.
        extra_pelvis.append(look("Skirt", [0, -0.2, 0], [hips_w + 0.12, 0.36, depth + 0.1], c["top"],
                                 "cylinder"))
    elif piece == "helmet":
        head_looks.append(look("Helmet", [0, 0.08, -0.01], [0.34, 0.18, 0.3], c["mark"], "sphere"))
        head_looks.append(look("Brim", [0, 0.03, -0.02], [0.38, 0.03, 0.3], c["mark"], "cylinder"))
        head_looks.append(look("Lamp", [0, 0.13, 0.15], [0.07, 0.07, 0.04], (1.0, 0.95, 0.7),
                               "cylinder", emission=(1.0, 0.9, 0.55)))
        b.head_parts += ["helmet_" + name, "brim_" + name, "lamp_" + name]
        extra_chest.append(look("Strap", [0, 0, depth / 2 + 0.005], [0.06, chest_h, 0.01],
                                (0.3, 0.3, 0.3)))
    elif piece == "apron":
        extra_chest.append(look("Apron", [0, -0.05, depth / 2 + 0.012],
                                [shoulder * 1.1, chest_h * 0.9, 0.015], c["mark"]))
        extra_pelvis.append(look("ApronSkirt", [0, -0.22, depth / 2 + 0.03], [hips_w * 1.1, 0.45, 0.015],
                                 c["mark"]))
        extra_arm.append(look("Cleaver", [0, -0.2, 0.12], [0.02, 0.14, 0.22], (0.7, 0.72, 0.75)))
    elif piece == "ranger":
        head_looks.append(look("HatBrim", [0, HEAD_R - 0.01, 0], [0.5, 0.02, 0.5], c["mark"],
                               "cylinder"))
        head_looks.append(look("HatCrown", [0, HEAD_R + 0.06, 0], [0.22, 0.13, 0.22], c["mark"],
                               "cone"))
        b.head_parts += ["hatBrim_" + name, "hatCrown_" + name]
        extra_chest.append(look("Pack", [0, 0.02, -depth / 2 - 0.09], [0.3, 0.36, 0.16],
                                (0.45, 0.30, 0.14)))
        extra_chest.append(look("Scarf", [0, chest_h / 2 - 0.03, 0.02], [0.24, 0.05, depth + 0.02],
                                (0.85, 0.55, 0.10)))
    elif piece == "cassock":
        extra_chest.append(look("Collar", [0, chest_h / 2 - 0.02, depth / 2 - 0.02],
                                [0.08, 0.035, 0.02], c["mark"]))
        extra_chest.append(look("Cross", [0, 0.02, depth / 2 + 0.01], [0.015, 0.12, 0.01],
                                (0.75, 0.62, 0.2)))
        extra_chest.append(look("CrossBar", [0, 0.05, depth / 2 + 0.01], [0.07, 0.015, 0.01],
                                (0.75, 0.62, 0.2)))
        extra_pelvis.append(look("Cassock", [0, -0.42, 0], [hips_w + 0.2, 0.84, depth + 0.16], c["top"],
                                 "cone"))

    # Name the head pieces by id so the SkinObject can list them.
    ids = iter(b.head_parts)
    for piece_obj in head_looks:
        piece_obj["id"] = next(ids)

    head = b.part("head_" + name, [0, HEAD_Y - chest_y, 0], sphere(HEAD_R - 0.01), 4, head_looks,
                  parent="chest_" + name,
                  joint=dict(spine, anchor=[0, -HEAD_R, 0], swing1Limit=35, swing2Limit=35))

    def arm_chain(side):
        sx = 1 if side == "R" else -1
        x = sx * (shoulder + limb_r + 0.03)
        upper_y = chest_h / 2 - 0.04 - arm / 2
        lower = b.part("forearm%s_%s" % (side, name), [0, -arm - 0.03, 0],
                       capsule(limb_r, arm - 0.02), 1.5,
                       [look("Sleeve", [0, 0.04, 0], [2 * limb_r + 0.01, arm * 0.7, 2 * limb_r + 0.01],
                             c["top"], "cylinder"),
                        look("Hand", [0, -arm / 2 + 0.02, 0], [0.09, 0.1, 0.06], c["skin"])]
                       + (extra_arm if side == "R" else []),
                       parent="upperArm%s_%s" % (side, name),
                       joint=dict(hinge, anchor=[0, arm / 2 + 0.015, 0]),
                       children=[{"name": "Holder", "id": "holder_" + name,
                                  "position": [0, -arm / 2, 0.05],
                                  "components": [{"type": "NetView"}]}] if side == "R" else [])
        return b.part("upperArm%s_%s" % (side, name), [x, upper_y, 0], capsule(limb_r, arm - 0.02),
                      2, [look("Sleeve", [0, 0, 0], [2 * limb_r + 0.02, arm, 2 * limb_r + 0.02],
                               c["top"], "cylinder")],
                      parent="chest_" + name, joint=dict(ball, anchor=[0, arm / 2, 0]),
                      children=[lower])

    chest_w = 2 * shoulder
    chest = b.part("chest_" + name, [0, chest_y - pelvis_y, 0], box([chest_w, chest_h, depth]), 12,
                   [look("Torso", [0, 0, 0], [chest_w, chest_h, depth], c["top"]),
                    look("Neck", [0, chest_h / 2 + 0.03, 0], [0.1, 0.06, 0.1], c["skin"],
                         "cylinder")] + extra_chest,
                   parent="pelvis_" + name, joint=dict(spine, anchor=[0, -chest_h / 2, 0]),
                   children=[head, arm_chain("L"), arm_chain("R")])

    def leg_chain(side):
        sx = 1 if side == "R" else -1
        x = sx * (hips_w / 2 - limb_r * 1.2)
        shin = b.part("shin%s_%s" % (side, name), [0, -leg - 0.02, 0],
                      capsule(limb_r * 1.15, leg - 0.03), 3,
                      [look("Trouser", [0, 0.03, 0], [2.3 * limb_r, leg - 0.06, 2.3 * limb_r], c["legs"],
                            "cylinder"),
                       look("Shoe", [0, -leg / 2 + 0.03, 0.04], [0.11, 0.06, 0.22], c["shoes"])],
                      parent="thigh%s_%s" % (side, name), joint=dict(knee, anchor=[0, leg / 2, 0]))
        return b.part("thigh%s_%s" % (side, name), [x, -0.12 - 0.02 - leg / 2, 0],
                      capsule(limb_r * 1.3, leg - 0.03), 5,
                      [look("Trouser", [0, 0, 0], [2.6 * limb_r, leg, 2.6 * limb_r], c["legs"],
                            "cylinder")],
                      parent="pelvis_" + name, joint=dict(ball, anchor=[0, leg / 2, 0]),
                      children=[shin])

    pelvis = b.part("pelvis_" + name, [0, pelvis_y, 0], box([hips_w, 0.2, depth]), 10,
                    [look("Hips", [0, 0, 0], [hips_w, 0.2, depth], c["legs"])] + extra_pelvis,
                    children=[chest, leg_chain("L"), leg_chain("R")])

    root = {
        "name": name,
        "id": "root_" + name,
        "components": [
            {"type": "NetView"},
            {"type": "SkinObject", "fields": {
                "_skin": s["ID"],
                "cameraExaption": [{"ref": h} for h in b.head_parts],
                "Holder": {"ref": "holder_" + name},
                "PV": {"ref": "root_" + name},
                "allJoints": b.joints,
                "allRigidbodyParts": b.bodies,
                "allColliders": b.colliders}},
            {"type": "AudioSource", "fields": {"playOnAwake": False, "spatialBlend": 1,
                                               "maxDistance": 15, "volume": 0.6}},
            {"type": "FootStep", "fields": {"clip": ["footstep"],
                                            "source": {"ref": "root_" + name}}},
        ],
        "children": [pelvis],
    }
    return {"objects": [root]}


# ---- portraits: a front view of the skin on a dim backdrop, 128 x 128 RGBA


class Picture:
    def __init__(self, w, h, backdrop):
        self.w, self.h = w, h
        self.px = []
        for y in range(h):
            t = y / (h - 1)
            row = [tuple(int(255 * min(1, c * (1.4 - 0.8 * t))) for c in backdrop) + (255,)] * w
            self.px.append(list(row))

    def put(self, x, y, color):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = tuple(int(255 * min(1, max(0, c))) for c in color) + (255,)

    def rect(self, cx, cy, w, h, color):
        for y in range(int(round(cy - h / 2)), int(round(cy + h / 2))):
            for x in range(int(round(cx - w / 2)), int(round(cx + w / 2))):
                self.put(x, y, color)

    def ellipse(self, cx, cy, rx, ry, color):
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1:
                    self.put(x, y, color)

    def trapezoid(self, cx, top, bottom, top_w, bottom_w, color):
        for y in range(int(top), int(bottom)):
            t = (y - top) / max(1, bottom - top)
            half = (top_w + (bottom_w - top_w) * t) / 2
            for x in range(int(round(cx - half)), int(round(cx + half))):
                self.put(x, y, color)

    def png(self):
        raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in self.px)

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def portrait(s):
    shoulder, chest_h, girth, leg = s["build"]
    c = s["colours"]
    backdrop = tuple(0.12 + 0.25 * v for v in c["top"])
    p = Picture(128, 128, backdrop)
    k = 95  # pixels per metre: head and chest fill the frame
    cx = 64
    head_y = 40
    chest_top = head_y + HEAD_R * k + 6
    chest_w = 2 * shoulder * k
    piece = s["piece"]
    # Shoulders and chest, arms at the sides.
    p.rect(cx - chest_w / 2 - 6, chest_top + 22, 11, 44, c["top"])
    p.rect(cx + chest_w / 2 + 6, chest_top + 22, 11, 44, c["top"])
    p.rect(cx, chest_top + chest_h * k / 2, chest_w, chest_h * k, c["top"])
    p.rect(cx, chest_top - 3, 10, 8, c["skin"])
    if piece == "hood":
        p.ellipse(cx, head_y + 2, HEAD_R * k + 8, HEAD_R * k + 8, c["top"])
        p.rect(cx, chest_top + 16, 18, 14, (0.25, 0.26, 0.27))
    if piece == "apron":
        p.rect(cx, chest_top + chest_h * k / 2 + 4, chest_w * 0.6, chest_h * k - 4, c["mark"])
    if piece == "cassock":
        p.rect(cx, chest_top + 2, 10, 4, c["mark"])
        p.rect(cx, chest_top + 18, 3, 16, (0.75, 0.62, 0.2))
        p.rect(cx, chest_top + 14, 10, 3, (0.75, 0.62, 0.2))
    if piece == "cap":
        p.rect(cx + 10, chest_top + 10, 8, 2, c["mark"])
        p.rect(cx + 10, chest_top + 10, 2, 8, c["mark"])
    if piece == "helmet":
        p.rect(cx, chest_top + chest_h * k / 2, 6, chest_h * k, (0.3, 0.3, 0.3))
    if piece == "ranger":
        p.rect(cx, chest_top + 2, chest_w * 0.7, 5, (0.85, 0.55, 0.10))
    # Head.
    if piece != "apron":
        p.ellipse(cx, head_y - 3, HEAD_R * k + 1, HEAD_R * k - 2, c["hair"])
    p.ellipse(cx, head_y + 2, HEAD_R * k - 1, HEAD_R * k, c["skin"])
    p.rect(cx - 5, head_y + 1, 4, 2, (0.05, 0.05, 0.05))
    p.rect(cx + 5, head_y + 1, 4, 2, (0.05, 0.05, 0.05))
    if piece == "cap":
        p.rect(cx, head_y - HEAD_R * k - 1, 22, 7, c["top"])
        p.rect(cx, head_y - HEAD_R * k - 1, 5, 5, c["mark"])
    if piece == "helmet":
        p.ellipse(cx, head_y - 9, HEAD_R * k + 3, 11, c["mark"])
        p.rect(cx, head_y - 4, 2 * HEAD_R * k + 12, 3, c["mark"])
        p.ellipse(cx, head_y - 13, 4, 4, (1.0, 0.95, 0.7))
    if piece == "ranger":
        p.rect(cx, head_y - HEAD_R * k + 1, 46, 3, c["mark"])
        p.trapezoid(cx, head_y - HEAD_R * k - 14, head_y - HEAD_R * k, 4, 22, c["mark"])
    return p.png()


# ---- the monster's face, as the jumpscare shows it: the model's black head and its two
# glowing eye slits (content/templates/Enemy.json), close up, with a maw torn open


MONSTER_SKIN = (0.035, 0.03, 0.032)
MONSTER_EYE = (0.9, 0.85, 0.6)
MONSTER_GLOW = (0.9, 0.75, 0.35)


def grain(x, y):
    """A fixed speckle in -1..1, the same on every run."""
    h = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h >> 8) & 0xFFFF) / 32767.5 - 1


def monster_face():
    size = 256
    c = size / 2
    p = Picture(size, size, (0.22, 0.02, 0.02))
    px = p.px

    def paint(x, y, color, alpha=1.0):
        old = px[y][x]
        px[y][x] = tuple(int(round(old[i] * (1 - alpha) + 255 * min(1, max(0, color[i])) * alpha))
                         for i in range(3)) + (255,)

    for y in range(size):
        for x in range(size):
            # A blood-dark vignette behind the head.
            d = ((x - c) ** 2 + (y - c * 0.9) ** 2) ** 0.5 / c
            shade = max(0.0, 1 - 0.75 * d) + 0.04 * grain(x, y)
            paint(x, y, (0.35 * shade, 0.02 * shade, 0.02 * shade))
            # The head, taller than wide as the model's, lit red from the edge; the neck and
            # shoulders below it.
            hx, hy = (x - c) / 92, (y - 112) / 118
            head = hx * hx + hy * hy
            body = y > 200 and abs(x - c) < 40 + (y - 200) * 2.4
            if head <= 1 or body:
                rim = max(0.0, head - 0.7) / 0.3 if head <= 1 else 0.08
                tone = 1 + 0.35 * grain(x, y)
                paint(x, y, (MONSTER_SKIN[0] * tone + 0.28 * rim, MONSTER_SKIN[1] * tone + 0.02 * rim,
                             MONSTER_SKIN[2] * tone + 0.02 * rim))
    # The maw: a dark red hole with jagged teeth at its top and bottom edges.
    mx, my, mw, mh = c, 165, 46, 26
    for y in range(my - mh, my + mh + 1):
        for x in range(int(mx - mw), int(mx + mw) + 1):
            dx, dy = (x - mx) / mw, (y - my) / mh
            if dx * dx + dy * dy > 1:
                continue
            throat = 1 - (dx * dx + dy * dy)  # the maw is black deep inside
            paint(x, y, (0.34 * (1 - throat) ** 1.5 + 0.02, 0.01, 0.015))
            tooth = abs(((x - mx) % 11) - 5.5) / 5.5  # 0 at a tooth's point, 1 between teeth
            edge = (1 - dx * dx) ** 0.5
            if dy < 0 and (y - (my - mh * edge)) < 10 * (1 - tooth) * edge:
                paint(x, y, (0.85, 0.8, 0.66))
            if dy > 0 and ((my + mh * edge) - y) < 8 * (1 - tooth) * edge:
                paint(x, y, (0.78, 0.72, 0.58))
    # The eyes: narrow slits that glow into the dark around them.
    for ex in (c - 34, c + 34):
        ey = 104
        for y in range(ey - 30, ey + 31):
            for x in range(int(ex - 50), int(ex + 51)):
                # Slanted down towards the nose: a glare.
                tilt = 0.3 if ex < c else -0.3
                dx, dy = (x - ex) / 26, (y - ey - tilt * (x - ex)) / 7
                core = dx * dx + dy * dy
                if core <= 1:
                    paint(x, y, tuple(MONSTER_EYE[i] + 0.1 * (1 - core) for i in range(3)))
                else:
                    glow = max(0.0, 1 - ((dx / 1.9) ** 2 + (dy / 4.0) ** 2) ** 0.5)
                    if glow > 0:
                        paint(x, y, MONSTER_GLOW, 0.75 * glow * glow)
        # A pupil: a black pinprick in each slit.
        p.ellipse(ex + (4 if ex < c else -4), ey, 3, 5, (0.02, 0.0, 0.0))
    # The edges fade out, so the picture melts into the red of the screen behind it.
    for y in range(size):
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y) / 40
            if edge < 1:
                px[y][x] = px[y][x][:3] + (int(round(255 * edge * edge)),)
    return p.png()


# ---- the House map's picture, for the map buttons, the room showcases and the room list:
# the menu backdrop's house (content/scenes/Menu.json) alone under the moon, one window lit


def house_picture():
    w, h = 320, 180
    p = Picture(w, h, (0, 0, 0))
    px = p.px
    horizon = 138

    def paint(x, y, color, alpha=1.0):
        if 0 <= x < w and 0 <= y < h and alpha > 0:
            alpha = min(1.0, alpha)
            old = px[y][x]
            px[y][x] = tuple(int(round(old[i] * (1 - alpha) + 255 * min(1, max(0, color[i])) * alpha))
                             for i in range(3)) + (255,)

    def fill(x0, y0, x1, y1, color):
        for y in range(y0, y1):
            for x in range(x0, x1):
                paint(x, y, color)

    moon_x, moon_y, moon_r = 252, 36, 15
    for y in range(h):
        for x in range(w):
            # The sky, lightest in the haze over the land; the ground below it.
            if y < horizon:
                t = y / horizon
                sky = (0.018 + 0.07 * t * t, 0.022 + 0.075 * t * t, 0.04 + 0.1 * t * t)
                d = ((x - moon_x) ** 2 + (y - moon_y) ** 2) ** 0.5
                halo = max(0.0, 1 - d / 90) ** 2 * 0.16
                paint(x, y, (sky[0] + halo * 0.75, sky[1] + halo * 0.85, sky[2] + halo))
                if grain(x, y) > 0.994 and d > moon_r + 6:
                    paint(x, y, (0.75, 0.78, 0.85), 0.25 + 0.5 * (1 - t))
            else:
                t = (y - horizon) / (h - horizon)
                tone = 1 + 0.25 * grain(x, y)
                paint(x, y, ((0.05 + 0.03 * t) * tone, (0.047 + 0.027 * t) * tone,
                             (0.04 + 0.018 * t) * tone))
    # The moon: pale, soft-edged, its seas a little darker.
    for y in range(moon_y - moon_r - 2, moon_y + moon_r + 3):
        for x in range(moon_x - moon_r - 2, moon_x + moon_r + 3):
            d = ((x + 0.5 - moon_x) ** 2 + (y + 0.5 - moon_y) ** 2) ** 0.5
            cover = max(0.0, min(1.0, moon_r + 0.5 - d))
            sea = 0
            for sx, sy, sr in ((-5, -3, 5), (4, 5, 4), (6, -6, 3)):
                ds = ((x + 0.5 - moon_x - sx) ** 2 + (y + 0.5 - moon_y - sy) ** 2) ** 0.5
                sea = max(sea, 0.12 * max(0.0, min(1.0, sr - ds)))
            paint(x, y, (0.86 - sea, 0.87 - sea, 0.8 - sea), cover)
    # Low hills far off, a shade darker than the sky behind them.
    for x in range(w):
        top = horizon - 10 - 7 * ((x / 53.0) % 2 - 1) ** 2 - 4 * ((x / 31.0 + 0.4) % 2 - 1) ** 2
        for y in range(int(top), horizon):
            paint(x, y, (0.035, 0.04, 0.055))

    def line(x0, y0, x1, y1, width, color):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        r = width / 2
        for i in range(steps + 1):
            t = i / steps
            cx, cy = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            rr = r * (1 - 0.35 * t)
            for y in range(int(cy - rr) - 1, int(cy + rr) + 2):
                for x in range(int(cx - rr) - 1, int(cx + rr) + 2):
                    d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
                    paint(x, y, color, rr + 0.5 - d)

    bark = (0.022, 0.02, 0.018)

    def branch(x, y, angle, length, width, depth, seed):
        dx = length * math.sin(angle)
        ex, ey = x + dx, y - length * math.cos(angle)
        line(x, y, ex, ey, width, bark)
        if depth == 0:
            return
        for k, side in enumerate((-1, 1)):
            bend = 0.35 + 0.25 * abs(grain(seed, k))
            grow = 0.62 + 0.12 * grain(k, seed)
            branch(ex, ey, angle + side * bend + 0.12 * grain(seed, k + 7), length * grow,
                   max(0.8, width * 0.62), depth - 1, seed * 3 + k + 1)

    # Dead trees: two on the left, one at the right, leaning, bare.
    branch(46, 150, -0.06, 34, 6.0, 5, 11)
    branch(86, 143, 0.1, 20, 3.6, 4, 29)
    branch(288, 152, 0.08, 30, 5.4, 5, 47)
    # The house: two storeys, a steep roof, a chimney; moonlight on its right side.
    left, right, eaves, base = 118, 206, 76, 144
    ridge = 44
    wall = (0.13, 0.12, 0.115)
    for y in range(eaves, base):
        for x in range(left, right):
            lit = 0.02 * (x - left) / (right - left)
            tone = 1 + 0.12 * grain(x // 2, y)
            paint(x, y, ((wall[0] + lit) * tone, (wall[1] + lit) * tone, (wall[2] + lit * 1.3) * tone))
    # Clapboards: a faint dark line every few pixels.
    for y in range(eaves + 3, base, 4):
        for x in range(left, right):
            paint(x, y, (0.06, 0.055, 0.055), 0.45)
    fill(184, 38, 193, 62, (0.08, 0.065, 0.06))
    fill(183, 36, 194, 39, (0.05, 0.045, 0.045))
    for y in range(ridge, eaves + 3):
        t = (y - ridge) / (eaves - ridge)
        half = 6 + (right - left + 14 - 6) / 2 * min(1.0, t)
        mid = (left + right) / 2
        for x in range(int(mid - half), int(mid + half) + 1):
            edge = min(x - (mid - half), mid + half - x)
            paint(x, y, (0.05, 0.046, 0.048), edge + 0.5)
    fill(left - 7, eaves, right + 7, eaves + 3, (0.035, 0.032, 0.034))
    # Windows: three upstairs (the left one lit), two down either side of the door.
    win_w, win_h = 15, 17
    upper, lower = 86, 116
    columns = (left + 10, (left + right) // 2 - win_w // 2, right - 10 - win_w)
    lit_x, lit_y = columns[0], upper
    for wx, wy in ((columns[1], upper), (columns[2], upper), (columns[0], lower), (columns[2], lower)):
        fill(wx - 1, wy - 1, wx + win_w + 1, wy + win_h + 1, (0.06, 0.05, 0.045))
        fill(wx, wy, wx + win_w, wy + win_h, (0.03, 0.035, 0.05))
        # A cold glint of moon on the glass.
        for i in range(5):
            paint(wx + win_w - 3 - i, wy + 2 + i, (0.2, 0.23, 0.3), 0.6)
    # The lit window's glow spills onto the wall and the night around it.
    gx, gy = lit_x + win_w / 2, lit_y + win_h / 2
    for y in range(int(gy - 40), int(gy + 40)):
        for x in range(int(gx - 48), int(gx + 48)):
            d = (((x - gx) / 1.2) ** 2 + (y - gy) ** 2) ** 0.5
            glow = max(0.0, 1 - d / 40) ** 2
            paint(x, y, (1.0, 0.62, 0.28), 0.35 * glow)
    fill(lit_x - 1, lit_y - 1, lit_x + win_w + 1, lit_y + win_h + 1, (0.1, 0.06, 0.03))
    for y in range(lit_y, lit_y + win_h):
        for x in range(lit_x, lit_x + win_w):
            d = ((x - gx) ** 2 + (y - gy) ** 2) ** 0.5 / 11
            paint(x, y, (1.0 - 0.2 * d, 0.78 - 0.3 * d, 0.42 - 0.25 * d))
    fill(lit_x + win_w // 2, lit_y, lit_x + win_w // 2 + 1, lit_y + win_h, (0.16, 0.08, 0.03))
    fill(lit_x, lit_y + win_h // 2, lit_x + win_w, lit_y + win_h // 2 + 1, (0.16, 0.08, 0.03))
    # Someone at the lit window.
    for y in range(lit_y + 5, lit_y + win_h):
        for x in range(lit_x + 2, lit_x + 7):
            dx, dy = (x + 0.5 - (lit_x + 4.5)) / 2.3, (y + 0.5 - (lit_y + 8)) / 2.8
            if dx * dx + dy * dy <= 1 or (y >= lit_y + 11 and abs(x + 0.5 - (lit_x + 4.5)) < 2.6):
                paint(x, y, (0.12, 0.06, 0.03), 0.9)
    # The door, the porch and the path to them.
    door_x = (left + right) // 2 - 7
    fill(door_x - 1, 119, door_x + 15, base, (0.05, 0.035, 0.025))
    fill(door_x, 120, door_x + 14, base, (0.08, 0.05, 0.03))
    paint(door_x + 11, 132, (0.5, 0.42, 0.25))
    fill(door_x - 8, base, door_x + 22, base + 3, (0.1, 0.07, 0.045))
    for y in range(base + 3, h):
        t = (y - base - 3) / (h - base - 3)
        half = 5 + 14 * t
        mid = door_x + 7 - 26 * t * t
        for x in range(int(mid - half), int(mid + half)):
            paint(x, y, (0.12, 0.11, 0.1), 0.8 * (1 - 0.3 * abs(grain(x, y))))
    # A crooked fence, broken near the path.
    for i, fx in enumerate(range(4, w, 15)):
        if abs(fx - 150) < 26:
            continue
        lean = 0.9 * grain(i, 3)
        line(fx, 168, fx + lean, 154 + 2 * grain(i, 5), 2.2, (0.15, 0.135, 0.12))
    for y0 in (158, 163):
        for x in range(0, w):
            if abs(x - 150) >= 30 and not (60 <= x < 76 and y0 == 158):
                paint(x, y0, (0.15, 0.135, 0.12), 0.9)
    # Mist low over the ground, and the corners sink into the dark.
    for y in range(h):
        for x in range(w):
            mist = max(0.0, 1 - abs(y - horizon - 4) / 16) * (0.5 + 0.5 * grain(x // 6, y // 3))
            paint(x, y, (0.14, 0.15, 0.19), 0.18 * mist)
            dx, dy = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
            paint(x, y, (0, 0, 0), 0.5 * max(0.0, (dx * dx + dy * dy) / 2) ** 1.5)
    return p.png()


# ---- output


def catalogue():
    entries = []
    for s in SKINS:
        e = {
            "ID": s["ID"], "characterName": s["characterName"], "characterTag": s["characterTag"],
            "portrait": "portraits/%s.png" % s["characterName"], "realMoney": s["realMoney"],
            "realMoneyCount": 1 if s["realMoney"] else 0, "coinPrice": s["coinPrice"],
            "watchAdsCount": s["watchAdsCount"], "pelvisOffset": [0, 0, 0],
            "pelvisRotation": [0, 0, 0], "avatar": "Humanoid", "skinPlayer": ""}
        entries.append({k: e[k] for k in SKIN_FIELDS})
    return {"allSkins": entries}


def files():
    out = {os.path.join("skins.json"): (json.dumps(catalogue(), indent=2, ensure_ascii=False) + "\n")
           .encode("utf-8")}
    for s in SKINS:
        name = s["characterName"]
        out[os.path.join("templates", "Skins", name + ".json")] = (
            json.dumps(body_template(s), indent=1, ensure_ascii=False) + "\n").encode("utf-8")
        out[os.path.join("textures", "portraits", name + ".png")] = portrait(s)
    out[os.path.join("textures", "jumpscare", "Monster.png")] = monster_face()
    out[os.path.join("textures", "maps", "House.png")] = house_picture()
    return out


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for relative, data in files().items():
        path = os.path.join(CONTENT, relative)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(relative)
            except OSError:
                stale.append(relative)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote content/%s (%d bytes)" % (relative, len(data)))
    if stale:
        sys.exit("not what scripts/make_skins.py writes: %s; run it and commit them"
                 % ", ".join("content/" + s for s in stale))


if __name__ == "__main__":
    main()
