#!/usr/bin/env python3
"""Writes the rider and bike model (binary glTF 2.0) that the game loads.

The rider is a skinned body of tapered tubes around a skeleton; each vertex follows one bone
(or two at a joint). Blend shapes carry the body morphs; three levels of detail use fewer
sides per tube. Clips pose the skeleton: the pedal stroke is solved from the crank circle, so
feet stay on the pedals. The bike is a rigid mesh (frame and fittings) with two hub nodes;
the wheel and the race-number patch (with texture coordinates) are meshes of their own.

Usage: make-rider-model.py [OUT.glb]   (default content/models/rider.glb)
"""
import json
import math
import os
import struct
import sys

# glTF is right-handed with +X the model's left; the game flips x on loading.
# Bones: name, parent, head position (metres, rider seated on the bike, facing +Z).
SADDLE = (0.0, 0.95, -0.25)
BONES = [
    ("root", None, SADDLE),
    ("spine05", "root", (0.0, 1.00, -0.22)),
    ("spine04", "spine05", (0.0, 1.10, -0.15)),
    ("spine03", "spine04", (0.0, 1.20, -0.07)),
    ("spine02", "spine03", (0.0, 1.28, 0.01)),
    ("spine01", "spine02", (0.0, 1.35, 0.08)),
    ("neck01", "spine01", (0.0, 1.42, 0.15)),
    ("head", "neck01", (0.0, 1.50, 0.20)),
    ("clavicle.L", "spine01", (0.05, 1.36, 0.10)),
    ("shoulder01.L", "clavicle.L", (0.19, 1.35, 0.11)),
    ("lowerarm01.L", "shoulder01.L", (0.21, 1.12, 0.28)),
    ("wrist.L", "lowerarm01.L", (0.21, 0.98, 0.50)),
    ("clavicle.R", "spine01", (-0.05, 1.36, 0.10)),
    ("shoulder01.R", "clavicle.R", (-0.19, 1.35, 0.11)),
    ("lowerarm01.R", "shoulder01.R", (-0.21, 1.12, 0.28)),
    ("wrist.R", "lowerarm01.R", (-0.21, 0.98, 0.50)),
    # Each leg: the pelvis joint (still), the thigh turning at the hip, a mid-thigh joint that
    # follows it, the shin turning at the knee, the foot. The rider template mounts the shoes
    # on this chain.
    ("pelvis.L", "root", (0.09, 0.88, -0.22)),
    ("upperleg01.L", "pelvis.L", (0.09, 0.88, -0.22)),
    ("upperleg02.L", "upperleg01.L", (0.095, 0.715, -0.085)),
    ("lowerleg02.L", "upperleg02.L", (0.10, 0.55, 0.05)),
    ("foot.L", "lowerleg02.L", (0.11, 0.16, 0.02)),
    ("pelvis.R", "root", (-0.09, 0.88, -0.22)),
    ("upperleg01.R", "pelvis.R", (-0.09, 0.88, -0.22)),
    ("upperleg02.R", "upperleg01.R", (-0.095, 0.715, -0.085)),
    ("lowerleg02.R", "upperleg02.R", (-0.10, 0.55, 0.05)),
    ("foot.R", "lowerleg02.R", (-0.11, 0.16, 0.02)),
]
BONE_INDEX = {name: i for i, (name, _, _) in enumerate(BONES)}
HEADS = {name: head for name, _, head in BONES}

# Tubes of the body: bone, from-point, to-point, radius at each end, colour.
JERSEY, SKIN, SHORTS, SHOE = (
    (0.85, 0.15, 0.1), (0.93, 0.75, 0.62), (0.08, 0.08, 0.1), (0.95, 0.95, 0.95))


TUBES = [
    ("root", HEADS["root"], HEADS["spine04"], 0.15, 0.14, SHORTS),
    ("spine04", HEADS["spine04"], HEADS["spine02"], 0.14, 0.15, JERSEY),
    ("spine02", HEADS["spine02"], HEADS["neck01"], 0.15, 0.12, JERSEY),
    ("neck01", HEADS["neck01"], HEADS["head"], 0.05, 0.05, SKIN),
    ("head", HEADS["head"], (0.0, 1.62, 0.25), 0.10, 0.11, SKIN),
    ("shoulder01.L", HEADS["shoulder01.L"], HEADS["lowerarm01.L"], 0.055, 0.045, JERSEY),
    ("lowerarm01.L", HEADS["lowerarm01.L"], HEADS["wrist.L"], 0.042, 0.035, SKIN),
    ("wrist.L", HEADS["wrist.L"], (0.21, 0.97, 0.58), 0.035, 0.03, SHORTS),
    ("shoulder01.R", HEADS["shoulder01.R"], HEADS["lowerarm01.R"], 0.055, 0.045, JERSEY),
    ("lowerarm01.R", HEADS["lowerarm01.R"], HEADS["wrist.R"], 0.042, 0.035, SKIN),
    ("wrist.R", HEADS["wrist.R"], (-0.21, 0.97, 0.58), 0.035, 0.03, SHORTS),
    ("upperleg01.L", HEADS["upperleg01.L"], HEADS["lowerleg02.L"], 0.08, 0.06, SHORTS),
    ("lowerleg02.L", HEADS["lowerleg02.L"], HEADS["foot.L"], 0.055, 0.04, SKIN),
    ("foot.L", HEADS["foot.L"], (0.11, 0.13, 0.15), 0.04, 0.035, SHOE),
    ("upperleg01.R", HEADS["upperleg01.R"], HEADS["lowerleg02.R"], 0.08, 0.06, SHORTS),
    ("lowerleg02.R", HEADS["lowerleg02.R"], HEADS["foot.R"], 0.055, 0.04, SKIN),
    ("foot.R", HEADS["foot.R"], (-0.11, 0.13, 0.15), 0.04, 0.035, SHOE),
]

# Body morphs (blend shapes, in this order) and how each moves a vertex.
MORPHS = ["female", "height", "weight", "muscle", "shoulders", "belly"]
LOD_SIDES = [10, 6, 4]
LOD_NAMES = ["Rider", "RiderLOD2", "RiderLOD3"]
FRONT_HUB, REAR_HUB = (0, 0.34, 0.60), (0, 0.34, -0.41)


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def scale(a, s):
    return tuple(x * s for x in a)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    length = math.sqrt(sum(x * x for x in a))
    return scale(a, 1.0 / length) if length > 1e-9 else (0.0, 0.0, 0.0)


def morph_delta(morph, p, outward, bone):
    """The offset of a body point at full weight of a morph."""
    x, y, z = p
    if morph == "female":
        width = -0.15 if bone.startswith(("spine02", "shoulder", "lowerarm", "wrist")) else 0.08
        return (x * width, -0.04 * (y - 0.25), 0.0)
    if morph == "height":
        return (0.0, 0.08 * max(y - 0.2, 0.0), 0.04 * z)
    if morph == "weight":
        return scale(outward, 0.035)
    if morph == "muscle":
        grow = 0.025 if bone.startswith(("upperleg", "lowerleg", "shoulder")) else 0.005
        return scale(outward, grow)
    if morph == "shoulders":
        return (0.25 * x, 0.0, 0.0) if y > 1.2 else (0.0, 0.0, 0.0)
    if morph == "belly":
        front = max(0.0, outward[2])
        return (0.0, 0.0, 0.06 * front) if 0.95 < y < 1.25 and bone.startswith(("root", "spine")) \
            else (0.0, 0.0, 0.0)
    raise ValueError(morph)


# Garments: each is a part of its own drawn over the body (slightly larger), white so that its
# material's texture shows; the rider's material slots 2..6 carry them in this order. Each
# piece is (bone of the body tube it covers, share of that tube from its upper end, band of the
# garment picture it shows: rows from the top, as fractions). Around the tube the picture runs
# left to right once.
GARMENT_INFLATE = 0.006
GARMENTS = [
    ("Skinsuits", [("spine02", (0, 1), (0.0, 0.2)), ("spine04", (0, 1), (0.2, 0.4)),
                   ("root", (0, 1), (0.4, 0.55)), ("shoulder01.L", (0, 1), (0.55, 0.65)),
                   ("shoulder01.R", (0, 1), (0.65, 0.75)), ("upperleg01.L", (0, 1), (0.75, 0.875)),
                   ("upperleg01.R", (0, 1), (0.875, 1.0))]),
    ("Jerseys", [("spine02", (0, 1), (0.0, 0.4)), ("spine04", (0, 1), (0.4, 0.8)),
                 ("shoulder01.L", (0, 1), (0.8, 0.9)), ("shoulder01.R", (0, 1), (0.9, 1.0))]),
    ("Shorts", [("root", (0, 1), (0.0, 0.4)), ("upperleg01.L", (0, 1), (0.4, 0.7)),
                ("upperleg01.R", (0, 1), (0.7, 1.0))]),
    ("Socks", [("lowerleg02.L", (0.6, 1), (0.0, 0.5)), ("lowerleg02.R", (0.6, 1), (0.5, 1.0))]),
    ("Gloves", [("wrist.L", (0, 1), (0.0, 0.5)), ("wrist.R", (0, 1), (0.5, 1.0))]),
]
# The leader's jersey (slot 7) and its pattern (slot 8, the mountains leader's dots) are worn
# over the jersey: the jersey's tubes and picture bands, each layer a little wider than the one
# under it, so they cover it without fighting over depth.
LEADER_LAYERS = ["CompetitionJersey", "CompetitionJerseyPolka"]
JERSEY_PIECES = next(pieces for name, pieces in GARMENTS if name == "Jerseys")


def garment_tubes(pieces, inflate=GARMENT_INFLATE):
    """The body tubes a garment covers, cut to its share and widened, each with the picture
    rows of its two rings. A tube keeps the body's direction, so its rings bend as the body's
    do."""
    out = []
    for bone, (t0, t1), (top, bottom) in pieces:
        _, a, b, ra, rb, _ = next(t for t in TUBES if t[0] == bone)
        upper_first = a[1] >= b[1]
        # The share counts from the tube's upper end.
        if not upper_first:
            t0, t1 = 1 - t1, 1 - t0
        at_head = t0 == 0
        # A garment's end at the body tube's end stands a little past it, so the two caps do
        # not lie in one plane.
        past = inflate / math.sqrt(sum(c * c for c in sub(b, a)))
        t0, t1 = (-past if t0 == 0 else t0), (1 + past if t1 == 1 else t1)
        lerp = lambda t: (add(a, scale(sub(b, a), t)), ra + (rb - ra) * t)
        (pa, qa), (pb, qb) = lerp(t0), lerp(t1)
        rows = (top, bottom) if upper_first else (bottom, top)
        out.append((bone, pa, pb, qa + inflate, qb + inflate, None, rows, at_head))
    return out


def tube_mesh(sides, tubes):
    """Tubes of (bone, a, b, radius a, radius b, colour) make body parts: capped, vertex
    coloured. Tubes with picture rows (and whether ring a sits at the bone's head) make a
    garment: white, with texture coordinates, one seam column more per ring."""
    pos, nrm, col, joints, weights, idx, morphs = [], [], [], [], [], [], [[] for _ in MORPHS]
    uv = []
    for tube in tubes:
        bone, a, b, ra, rb, colour = tube[:6]
        band = tube[6] if len(tube) > 6 else None
        at_head = tube[7] if len(tube) > 7 else True
        # Skin takes the rider's skin colour from its material, so its vertices are white.
        colour = (1.0, 1.0, 1.0) if colour in (SKIN, None) else colour
        ring_size = sides + 1 if band else sides
        axis = norm(sub(b, a))
        side = norm(cross(axis, (0.0, 0.0, 1.0)) if abs(axis[2]) < 0.9 else cross(axis, (1, 0, 0)))
        up = cross(side, axis)
        bone_i = BONE_INDEX[bone]
        parent = BONES[bone_i][1]
        base = len(pos)
        for ring, (centre, radius) in enumerate(((a, ra), (b, rb))):
            for s in range(ring_size):
                t = 2 * math.pi * s / sides
                uv.append((s / sides, band[ring]) if band else (0.0, 0.0))
                outward = add(scale(side, math.cos(t)), scale(up, math.sin(t)))
                p = add(centre, scale(outward, radius))
                pos.append(p)
                nrm.append(outward)
                col.append(colour)
                # The start ring of a limb bends with its parent half way, so joints do not tear.
                if ring == 0 and at_head and parent is not None and bone not in ("root",):
                    joints.append((bone_i, BONE_INDEX[parent], 0, 0))
                    weights.append((0.5, 0.5, 0.0, 0.0))
                else:
                    joints.append((bone_i, 0, 0, 0))
                    weights.append((1.0, 0.0, 0.0, 0.0))
                for m, morph in enumerate(MORPHS):
                    morphs[m].append(morph_delta(morph, p, outward, bone))
        for s in range(sides):
            n = (s + 1) % ring_size
            a0, a1, b0, b1 = base + s, base + n, base + ring_size + s, base + ring_size + n
            idx += [a0, b0, a1, a1, b0, b1]
        # Caps close the tube, facing out of its ends like its sides face out of it, so a
        # renderer may leave out the faces turned away from the eye (a garment's in its end
        # rows' colour, covering the body's own caps).
        for ring in (0, 1):
            c = base + ring * ring_size
            for s in range(1, sides - 1):
                idx += [c, c + s, c + s + 1] if ring == 0 else [c, c + s + 1, c + s]
    return pos, nrm, col, joints, weights, idx, morphs, uv


def prism(part, a, b, r, colour, sides, r_b=None):
    """A closed bar of `sides` flat faces from a to b, `r` from its axis (`r_b` at b when it
    tapers), wound outwards."""
    pos, nrm, col, idx = part
    r_b = r if r_b is None else r_b
    axis = norm(sub(b, a))
    side = norm(cross(axis, (1.0, 0.0, 0.0))) if abs(axis[0]) < 0.9 else (0.0, 1.0, 0.0)
    up = cross(side, axis)
    base = len(pos)
    for centre, radius in ((a, r), (b, r_b)):
        for s in range(sides):
            t = 2 * math.pi * (s + 0.5) / sides
            corner = add(centre, add(scale(side, radius * math.cos(t)),
                                     scale(up, radius * math.sin(t))))
            pos.append(corner)
            nrm.append(norm(sub(corner, centre)))
            col.append(colour)
    for s in range(sides):
        n = (s + 1) % sides
        idx.extend([base + s, base + sides + s, base + n, base + n, base + sides + s,
                    base + sides + n])
    for s in range(1, sides - 1):
        idx.extend([base, base + s, base + s + 1])
        end = base + sides
        idx.extend([end, end + s + 1, end + s])


# The bike's levels of detail: the sides of each bar and whether the crank axle shows.
BIKE_LODS = [("Bike", 4, True), ("BikeLOD2", 3, False)]


def bike_mesh(sides=4, axle=True):
    """The bike without its wheels, in the bike's own space, as two parts: the frame (white, so
    its material's colour paints it) and the fittings (bars, saddle, crank axle)."""
    frame_part, fittings = ([], [], [], []), ([], [], [], [])
    bb, seat, head_top, head_low = (0, 0.3, 0), (0, 0.85, -0.2), (0, 0.82, 0.42), (0, 0.65, 0.46)
    rear, front = REAR_HUB, FRONT_HUB
    for a, b in ((bb, seat), (seat, head_top), (bb, head_low), (head_top, head_low),
                 (bb, rear), (seat, rear), (head_low, front)):
        prism(frame_part, a, b, 0.018 * math.sqrt(2), (1.0, 1.0, 1.0), sides)
    prism(fittings, (0.21, 0.98, 0.5), (-0.21, 0.98, 0.5), 0.017, (0.15, 0.15, 0.15), sides)
    prism(fittings, (0, 0.92, -0.35), (0, 0.92, -0.12), 0.042, (0.1, 0.1, 0.1), sides)
    if axle:
        prism(fittings, (0.12, 0.3, 0.0), (-0.12, 0.3, 0.0), 0.017, (0.6, 0.6, 0.6), sides)
    return [frame_part, fittings]


def number_panel(width=0.13, height=0.1):
    """A race-number patch facing backwards (-Z), texture coordinates across it, seen the right
    way round from behind. Both faces are drawn so its side never matters."""
    pos, nrm, col, uv = [], [], [], []
    for u, v in ((0, 0), (1, 0), (1, 1), (0, 1)):
        # glTF +X is the rider's left, the viewer's left from behind: u runs the other way.
        pos.append(((0.5 - u) * width, (v - 0.5) * height, 0.0))
        nrm.append((0.0, 0.0, -1.0))
        col.append((1.0, 1.0, 1.0))
        uv.append((u, 1.0 - v))  # glTF puts v = 0 at the top of the image
    idx = [0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2]
    return pos, nrm, col, uv, idx


# ---- items worn on the body -----------------------------------------------------------------
# Helmets, eyewear and shoes are rigid meshes that the rider's item mounts carry: the head item
# and eyewear mounts sit at the head bone, the shoe mounts at the feet, unturned in the rest
# pose, so each mesh is written in its bone's space. White, so that the item's material paints
# it; closed and wound outwards like the body.

def ellipsoid(part, centre, radii, rings, segments, colour, tail=0.0, cut=-1.0):
    """A closed egg round `centre` with semi-axes `radii`, its lower pole at height `cut` (-1:
    the whole egg, 0: a dome on a flat floor); `tail` draws the back (-z) out to a point, as
    an aerodynamic helmet's."""
    pos, nrm, col, idx = part
    base = len(pos)
    lowest = math.asin(max(-1.0, min(1.0, cut)))
    for ring in range(rings + 1):
        # From the top pole (ring 0) down to the floor ring.
        lat = math.pi / 2 - (math.pi / 2 - lowest) * ring / rings
        for seg in range(segments):
            lon = 2 * math.pi * seg / segments
            d = (math.cos(lat) * math.sin(lon), math.sin(lat), math.cos(lat) * math.cos(lon))
            stretch = 1.0 + tail * max(0.0, -d[2]) ** 2
            p = (centre[0] + radii[0] * d[0] / (1 + 0.6 * tail * max(0.0, -d[2])),
                 centre[1] + radii[1] * d[1], centre[2] + radii[2] * d[2] * stretch)
            pos.append(p)
            nrm.append(norm(d))
            col.append(colour)
    for ring in range(rings):
        for seg in range(segments):
            n = (seg + 1) % segments
            a0, a1 = base + ring * segments + seg, base + ring * segments + n
            b0, b1 = a0 + segments, a1 + segments
            idx += [a0, b0, a1, a1, b0, b1]
    # The floor closes it (the top ring is one point many times over, its faces empty).
    floor = base + rings * segments
    for seg in range(1, segments - 1):
        idx += [floor, floor + seg + 1, floor + seg]


WHITE = (1.0, 1.0, 1.0)


def helmet_mesh(aero=False):
    """A shell over the top of the head; the time-trial helmet runs out to a tail."""
    part = ([], [], [], [])
    ellipsoid(part, (0.0, 0.085, 0.0), (0.12, 0.085, 0.155), 6, 12, WHITE,
              tail=0.9 if aero else 0.0, cut=-0.1)
    return [part]


def eyewear_lenses():
    """Two lenses meeting at the bridge of the nose, each a flat bar bent back to the temple."""
    lenses = []
    for side in (1.0, -1.0):
        lens = ([], [], [], [])
        prism(lens, (0.0, 0.055, 0.14), (side * 0.095, 0.055, 0.07), 0.014, WHITE, 4)
        lenses.append(lens)
    return lenses


def eyewear_mesh():
    """Both lenses in one part, so they take the item's one material."""
    pos, nrm, col, idx = [], [], [], []
    for lens in eyewear_lenses():
        base = len(pos)
        pos, nrm, col = pos + lens[0], nrm + lens[1], col + lens[2]
        idx += [base + i for i in lens[3]]
    return [(pos, nrm, col, idx)]


def shoe_mesh():
    """A shoe round the foot, from the heel to the toe."""
    part = ([], [], [], [])
    prism(part, (0.0, -0.005, -0.045), (0.0, -0.035, 0.15), 0.052, WHITE, 8, r_b=0.044)
    return [part]


# The convex pieces each item is made of, for the winding check.
ITEM_CHECKS = {"Eyewear": eyewear_lenses()}


ITEM_MESHES = [("HelmetRoad", helmet_mesh()), ("HelmetAero", helmet_mesh(aero=True)),
               ("Eyewear", eyewear_mesh()), ("Shoe", shoe_mesh())]


def outward_share(part):
    """The share of a closed convex part's faces wound anticlockwise seen from outside (its
    centre behind them): 1.0 for a part a renderer may draw front faces of only."""
    pos, idx = part[0], part[-1]
    centre = scale(tuple(map(sum, zip(*pos))), 1.0 / len(pos))
    out = total = 0
    for i in range(0, len(idx), 3):
        a, b, c = (pos[k] for k in idx[i:i + 3])
        n = cross(sub(b, a), sub(c, a))
        if sum(x * x for x in n) < 1e-14:
            continue
        total += 1
        mid = scale(add(add(a, b), c), 1.0 / 3)
        out += sum(x * y for x, y in zip(n, sub(mid, centre))) > 0
    return out / max(total, 1)


# The wheel's levels of detail: segments round the rim.
WHEEL_LODS = [("Wheel", 24), ("WheelLOD2", 12), ("WheelLOD3", 8)]


def wheel_mesh(radius=0.34, sides=24):
    """A rim of square section round the hub's x axis, its faces wound outwards, and a hub disc
    seen from both sides, so a spin shows."""
    pos, nrm, col, idx = [], [], [], []
    inner, half = radius - 0.04, 0.012
    # The section's corners in (x, r), anticlockwise seen along the rim's direction of turn.
    corners = ((half, radius), (-half, radius), (-half, inner), (half, inner))
    for s in range(sides):
        t = 2 * math.pi * s / sides
        for x, r in corners:
            pos.append((x, r * math.sin(t), r * math.cos(t)))
            out = r - (radius + inner) / 2
            nrm.append(norm((x, out * math.sin(t), out * math.cos(t))))
            col.append((0.05, 0.05, 0.05))
    for s in range(sides):
        a, b = 4 * s, 4 * ((s + 1) % sides)
        for i in range(4):
            j = (i + 1) % 4
            idx += [a + i, b + i, a + j, a + j, b + i, b + j]
    hub = len(pos)
    pos.append((0.0, 0.0, 0.0)); nrm.append((1.0, 0.0, 0.0)); col.append((0.7, 0.7, 0.7))
    step = 3 if sides >= 24 else 2
    for s in range(0, sides, step):
        p, q = 4 * s + 3, 4 * ((s + 1) % sides) + 3
        idx += [hub, p, q, hub, q, p]
    return pos, nrm, col, idx


# ---- poses and clips ---------------------------------------------------------------------

def quat_axis_angle(axis, degrees):
    h = math.radians(degrees) / 2
    ax = norm(axis)
    return (ax[0] * math.sin(h), ax[1] * math.sin(h), ax[2] * math.sin(h), math.cos(h))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


IDENTITY = (0.0, 0.0, 0.0, 1.0)
X_AXIS = (1.0, 0.0, 0.0)
CRANK_CENTRE, CRANK_LEN = (0.3, 0.0), 0.17  # (y, z) of the bottom bracket


def leg_angles(phase, side):
    """Hip and knee turns (degrees about x) that put the foot on the pedal at `phase` (0..1)."""
    t = 2 * math.pi * (phase + (0.5 if side == "R" else 0.0))
    pedal = (CRANK_CENTRE[0] + CRANK_LEN * math.cos(t), CRANK_CENTRE[1] + CRANK_LEN * math.sin(t))
    hip, knee, foot = (HEADS[b + "." + side][1:] for b in ("upperleg01", "lowerleg02", "foot"))
    thigh, shin = math.dist(hip, knee), math.dist(knee, foot)
    dy, dz = pedal[0] - hip[0], pedal[1] - hip[1]
    reach = max(abs(thigh - shin) + 1e-4, min(math.hypot(dy, dz), thigh + shin - 1e-4))
    # Angle at the hip between the hip-pedal line and the thigh; the knee bends forwards (+z).
    inner = math.acos((thigh ** 2 + reach ** 2 - shin ** 2) / (2 * thigh * reach))
    along = math.atan2(dz, dy)
    thigh_dir = along - inner
    knee_at = (hip[0] + thigh * math.cos(thigh_dir), hip[1] + thigh * math.sin(thigh_dir))
    shin_dir = math.atan2(pedal[1] - knee_at[1], pedal[0] - knee_at[0])
    rest_thigh = math.atan2(knee[1] - hip[1], knee[0] - hip[0])
    rest_shin = math.atan2(foot[1] - knee[1], foot[0] - knee[0])
    hip_turn = thigh_dir - rest_thigh
    knee_turn = shin_dir - rest_shin - hip_turn
    wrap = lambda a: (a + math.pi) % (2 * math.pi) - math.pi  # noqa: E731
    return math.degrees(wrap(hip_turn)), math.degrees(wrap(knee_turn))


def pose_pedal(phase):
    rot = {}
    for side in ("L", "R"):
        hip_deg, knee_deg = leg_angles(phase, side)
        rot["upperleg01." + side] = quat_axis_angle(X_AXIS, hip_deg)
        rot["lowerleg02." + side] = quat_axis_angle(X_AXIS, knee_deg)
    return rot


def clip(name, length, frames, pose_at, translate_root=None):
    """A clip sampled at `frames` evenly spaced keys over `length` seconds (last = first)."""
    times = [length * i / frames for i in range(frames + 1)]
    poses = [pose_at(i / frames) for i in range(frames + 1)]
    bones = sorted({b for p in poses for b in p})
    tracks = {b: [p.get(b, IDENTITY) for p in poses] for b in bones}
    roots = [translate_root(i / frames) for i in range(frames + 1)] if translate_root else None
    return {"name": name, "times": times, "rotations": tracks, "root": roots}


def spine_lean(deg):
    return {b: quat_axis_angle(X_AXIS, deg / 4) for b in ("spine04", "spine03", "spine02", "spine01")}


def expression(lean, bob, head_nod):
    def at(u):
        pose = spine_lean(lean + bob * math.sin(4 * math.pi * u))
        pose["neck01"] = quat_axis_angle(X_AXIS, -lean * 0.6 + head_nod * math.sin(2 * math.pi * u))
        return pose
    return at


def merge(*parts):
    def at(u):
        out = {}
        for part in parts:
            out.update(part(u))
        return out
    return at


def standing(u):
    pose = pose_pedal(u)
    sway = 6 * math.sin(2 * math.pi * u)
    pose["root"] = quat_axis_angle((0.0, 0.0, 1.0), sway)
    pose.update(spine_lean(10))
    return pose


def salute(u):
    lift = math.sin(math.pi * min(u / 0.8, 1.0)) * 150
    pose = spine_lean(-10)
    for side in ("L", "R"):
        pose["shoulder01." + side] = quat_axis_angle(X_AXIS, -lift)
    return pose


def clips():
    out = [
        clip("Pedalling", 1.0, 24, pose_pedal),
        clip("PedallingLegs", 1.0, 24, pose_pedal),
        clip("BaseExpression", 1.0, 2, lambda u: {"head": IDENTITY}),
    ]
    moods = {"Casual": (0, 1, 2), "Effort": (8, 2, 3), "Suffer": (14, 4, 6), "Sprint": (20, 5, 4),
             "Aero": (30, 0.5, 0), "OOS": (0, 0, 3)}
    for mood, (lean, bob, nod) in moods.items():
        body = standing if mood in ("OOS", "Sprint") else expression(lean, bob, nod)
        out.append(clip("Pex%s1" % mood, 1.0, 12, body))
        out.append(clip("Pex%s1Head" % mood, 2.0, 8, lambda u, n=nod: {
            "head": quat_axis_angle((0.0, 1.0, 0.0), n * math.sin(2 * math.pi * u))}))
    out.append(clip("PexVictory1", 3.0, 12, salute))
    out.append(clip("PexVictory1Head", 3.0, 6, lambda u: {"head": quat_axis_angle(X_AXIS, -15 * u)}))
    step_off = lambda u: (0.0, -0.1 * u, -0.35 * u)  # noqa: E731
    out.append(clip("SideUnmount", 1.0, 8, lambda u: spine_lean(-5 * u), step_off))
    out.append(clip("SideMount", 1.0, 8, lambda u: spine_lean(-5 * (1 - u)),
                    lambda u: step_off(1 - u)))
    out.append(clip("UnmountedIdle", 2.0, 8, lambda u: spine_lean(-5 + math.sin(2 * math.pi * u)),
                    lambda u: step_off(1)))
    out.append(clip("TTPoseTribars", 1.0, 2, lambda u: merge(
        lambda _: spine_lean(28),
        lambda _: {"lowerarm01.L": quat_axis_angle(X_AXIS, -40),
                   "lowerarm01.R": quat_axis_angle(X_AXIS, -40)})(u)))
    out.append(clip("TTPoseHoods", 1.0, 2, lambda u: spine_lean(6)))
    out.append(clip("TTOutOfSaddle", 1.0, 12, standing))
    return out


# ---- glTF writer -------------------------------------------------------------------------

class Writer:
    def __init__(self):
        self.blob = bytearray()
        self.views, self.accessors = [], []

    def add(self, values, kind, component=5126, target=None, minmax=False):
        """Appends a list of tuples (or scalars) and returns its accessor index."""
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        fmt = {5126: "f", 5123: "H", 5125: "I", 5121: "B"}[component]
        while len(self.blob) % 4:
            self.blob.append(0)
        start = len(self.blob)
        flat = [v for item in values for v in (item if width > 1 else (item,))]
        self.blob += struct.pack("<%d%s" % (len(flat), fmt), *flat)
        view = {"buffer": 0, "byteOffset": start, "byteLength": len(self.blob) - start}
        if target:
            view["target"] = target
        self.views.append(view)
        acc = {"bufferView": len(self.views) - 1, "componentType": component,
               "count": len(values), "type": kind}
        if minmax:
            acc["min"] = [min(v[i] for v in values) for i in range(width)]
            acc["max"] = [max(v[i] for v in values) for i in range(width)]
        self.accessors.append(acc)
        return len(self.accessors) - 1


def build():
    w = Writer()
    nodes, meshes = [], []
    # Skeleton nodes: local translation = head minus parent's head.
    bone_nodes = []
    for name, parent, head in BONES:
        local = head if parent is None else sub(head, HEADS[parent])
        bone_nodes.append(len(nodes))
        nodes.append({"name": name, "translation": list(local), "children": []})
    for i, (name, parent, _) in enumerate(BONES):
        if parent is not None:
            nodes[bone_nodes[BONE_INDEX[parent]]]["children"].append(bone_nodes[i])
    for n in nodes:
        if not n["children"]:
            del n["children"]
    inverse_bind = []
    for name, _, head in BONES:
        m = [1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, -head[0], -head[1], -head[2], 1.0]
        inverse_bind.append(m)
    skin = {"name": "RiderSkin", "joints": bone_nodes, "skeleton": bone_nodes[0],
            "inverseBindMatrices": w.add(inverse_bind, "MAT4")}
    armature = len(nodes)
    nodes.append({"name": "Armature", "children": [bone_nodes[0]]})

    lod_nodes = []
    # Part 0 is the skin (the renderer's first material carries the rider's skin colour), part
    # 1 the body under the kit, parts 2 to 6 the garments, 7 and 8 the leader's jersey layers.
    parts = [[t for t in TUBES if t[5] == SKIN], [t for t in TUBES if t[5] != SKIN]]
    parts += [garment_tubes(pieces) for _, pieces in GARMENTS]
    parts += [garment_tubes(JERSEY_PIECES, GARMENT_INFLATE * (1.5 + 0.5 * layer))
              for layer in range(len(LEADER_LAYERS))]
    for lod, sides in enumerate(LOD_SIDES):
        primitives = []
        for part in parts:
            pos, nrm, col, joints, weights, idx, morphs, uv = tube_mesh(sides, part)
            attributes = {
                "POSITION": w.add(pos, "VEC3", target=34962, minmax=True),
                "NORMAL": w.add(nrm, "VEC3", target=34962),
                "COLOR_0": w.add(col, "VEC3", target=34962),
                "TEXCOORD_0": w.add(uv, "VEC2", target=34962),
                "JOINTS_0": w.add(joints, "VEC4", component=5123, target=34962),
                "WEIGHTS_0": w.add(weights, "VEC4", target=34962),
            }
            targets = [{"POSITION": w.add(m, "VEC3", minmax=True)} for m in morphs]
            primitives.append({"attributes": attributes, "targets": targets, "material": 0,
                               "indices": w.add(idx, "SCALAR", 5125, target=34963)})
        meshes.append({"name": LOD_NAMES[lod], "primitives": primitives,
                       "weights": [0.0] * len(MORPHS), "extras": {"targetNames": MORPHS}})
        lod_nodes.append(len(nodes))
        nodes.append({"name": LOD_NAMES[lod], "mesh": len(meshes) - 1, "skin": 0})

    def rigid(name, parts):
        primitives = []
        for part in parts:
            pos, nrm, col, idx = part[0], part[1], part[2], part[-1]
            attributes = {"POSITION": w.add(pos, "VEC3", target=34962, minmax=True),
                          "NORMAL": w.add(nrm, "VEC3", target=34962),
                          "COLOR_0": w.add(col, "VEC3", target=34962)}
            if len(part) == 5:
                attributes["TEXCOORD_0"] = w.add(part[3], "VEC2", target=34962)
            primitives.append({"attributes": attributes, "material": 0,
                               "indices": w.add(idx, "SCALAR", 5125, target=34963)})
        meshes.append({"name": name, "primitives": primitives})
        return len(meshes) - 1

    # The bike's frame and fittings; the wheels are a mesh of their own that the game hangs at
    # the hubs (the nodes WheelFront and WheelRear) and spins.
    front = len(nodes)
    nodes.append({"name": "WheelFront", "translation": list(FRONT_HUB)})
    rear = len(nodes)
    nodes.append({"name": "WheelRear", "translation": list(REAR_HUB)})
    bike = len(nodes)
    nodes.append({"name": "Bike", "mesh": rigid("Bike", bike_mesh()), "children": [front, rear]})
    # The coarser bikes and wheels stand alone: the game shows one level at a time.
    extra = []
    for name, sides, axle in BIKE_LODS[1:]:
        extra.append(len(nodes))
        nodes.append({"name": name, "mesh": rigid(name, bike_mesh(sides, axle))})
    wheel = len(nodes)
    nodes.append({"name": "Wheel", "mesh": rigid("Wheel", [wheel_mesh()])})
    for name, sides in WHEEL_LODS[1:]:
        extra.append(len(nodes))
        nodes.append({"name": name, "mesh": rigid(name, [wheel_mesh(sides=sides)])})
    panel = len(nodes)
    nodes.append({"name": "RaceNumberPanel", "mesh": rigid("RaceNumberPanel", [number_panel()])})
    for name, parts in ITEM_MESHES:
        for part in ITEM_CHECKS.get(name, parts):
            if outward_share(part) < 1.0:
                raise SystemExit("%s: faces wound inwards" % name)
        extra.append(len(nodes))
        nodes.append({"name": name, "mesh": rigid(name, parts)})

    animations = []
    for c in clips():
        samplers, channels = [], []
        times = w.add(c["times"], "SCALAR", minmax=False)
        w.accessors[times]["min"] = [c["times"][0]]
        w.accessors[times]["max"] = [c["times"][-1]]
        for bone, track in c["rotations"].items():
            samplers.append({"input": times, "output": w.add(track, "VEC4")})
            channels.append({"sampler": len(samplers) - 1,
                             "target": {"node": bone_nodes[BONE_INDEX[bone]], "path": "rotation"}})
        if c["root"]:
            local = [add(SADDLE, r) for r in c["root"]]
            samplers.append({"input": times, "output": w.add(local, "VEC3")})
            channels.append({"sampler": len(samplers) - 1,
                             "target": {"node": bone_nodes[0], "path": "translation"}})
        animations.append({"name": c["name"], "samplers": samplers, "channels": channels})

    while len(w.blob) % 4:
        w.blob.append(0)
    doc = {
        "asset": {"version": "2.0", "generator": "Tavrin make-rider-model.py"},
        "scene": 0,
        "scenes": [{"name": "RiderModel", "nodes": [armature] + lod_nodes + [bike, wheel, panel] + extra}],
        "nodes": nodes, "meshes": meshes, "skins": [skin], "animations": animations,
        "materials": [{"name": "Vertex colour", "pbrMetallicRoughness": {
            "baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0, "roughnessFactor": 0.8}}],
        "buffers": [{"byteLength": len(w.blob)}],
        "bufferViews": w.views, "accessors": w.accessors,
    }
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * ((4 - len(text) % 4) % 4)
    out = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + 8 + len(w.blob))
    out += struct.pack("<II", len(text), 0x4E4F534A) + text
    out += struct.pack("<II", len(w.blob), 0x004E4942) + bytes(w.blob)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "models",
                                                                 "rider.glb")
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    data = build()
    with open(target, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes)" % (target, len(data)))


if __name__ == "__main__":
    main()
