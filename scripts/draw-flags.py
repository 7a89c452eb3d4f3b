#!/usr/bin/env python3
"""Draws simple flags for the countries of content/data/countries.json as PNG files.

    scripts/draw-flags.py content          # writes content/flags/<code>.png
    scripts/draw-flags.py content --check  # compares the files with the table of designs

Each flag is a simple design of stripes, crosses, triangles and discs in the flag's colours,
drawn at 60 x 40 pixels (the game shows them small). Codes come from the country list and
are looked up in the table below; a code the table does not know is an error, never a file
name of its own.
"""
import json
import pathlib
import re
import struct
import sys
import zlib

from png_rows import encode as png

W, H = 60, 40

RED = (206, 17, 38)
WHITE = (255, 255, 255)
BLUE = (0, 56, 147)
NAVY = (1, 33, 105)
GREEN = (0, 122, 61)
YELLOW = (252, 209, 22)
BLACK = (0, 0, 0)
ORANGE = (255, 136, 62)
SKY = (0, 175, 202)
LIGHTBLUE = (117, 170, 219)
MAROON = (158, 48, 57)


def horizontal(*colours, weights=None):
    weights = weights or [1] * len(colours)
    return [("hstripes", list(colours), list(weights))]


def vertical(*colours, weights=None):
    weights = weights or [1] * len(colours)
    return [("vstripes", list(colours), list(weights))]


def nordic(field, cross, inner=None):
    shapes = [("fill", field), ("nordic", cross, 8)]
    if inner:
        shapes.append(("nordic", inner, 4))
    return shapes


UNION = [("fill", NAVY), ("saltire", WHITE, 6), ("saltire", RED, 2), ("cross", WHITE, 10),
         ("cross", RED, 6)]

# Simple designs: what each flag is made of, from the back to the front.
DESIGNS = {
    "AU": [("fill", NAVY), ("canton", UNION), ("disc", WHITE, 0.25, 0.75, 0.12),
           ("disc", WHITE, 0.75, 0.5, 0.07)],
    "AT": horizontal(RED, WHITE, RED),
    "BE": vertical(BLACK, YELLOW, RED),
    "BR": [("fill", GREEN), ("rhombus", YELLOW, 0.06), ("disc", BLUE, 0.5, 0.5, 0.22)],
    "CA": vertical(RED, WHITE, RED, weights=[1, 2, 1]) + [("square", RED, 0.5, 0.5, 0.2)],
    "CO": horizontal(YELLOW, BLUE, RED, weights=[2, 1, 1]),
    "CZ": horizontal(WHITE, RED) + [("hoist", BLUE, 0.5)],
    "DK": nordic(RED, WHITE),
    "EC": horizontal(YELLOW, BLUE, RED, weights=[2, 1, 1]),
    "ER": horizontal(GREEN, SKY) + [("hoist", RED, 1.0)],
    "EE": horizontal(SKY, BLACK, WHITE),
    "FI": nordic(WHITE, BLUE),
    "FR": vertical(BLUE, WHITE, RED),
    "DE": horizontal(BLACK, RED, YELLOW),
    "GB": UNION,
    "UK": UNION,
    "IE": vertical(GREEN, WHITE, ORANGE),
    "IT": vertical(GREEN, WHITE, RED),
    "JP": [("fill", WHITE), ("disc", RED, 0.5, 0.5, 0.3)],
    "KZ": [("fill", SKY), ("disc", YELLOW, 0.5, 0.5, 0.2)],
    "LV": horizontal(MAROON, WHITE, MAROON, weights=[2, 1, 2]),
    "LT": horizontal(YELLOW, GREEN, RED),
    "LU": horizontal(RED, WHITE, LIGHTBLUE),
    "MX": vertical(GREEN, WHITE, RED),
    "NL": horizontal(RED, WHITE, BLUE),
    "NZ": [("fill", NAVY), ("canton", UNION), ("disc", RED, 0.75, 0.3, 0.06),
           ("disc", RED, 0.85, 0.6, 0.06), ("disc", RED, 0.7, 0.75, 0.06)],
    "NO": nordic(RED, WHITE, NAVY),
    "PL": horizontal(WHITE, RED),
    "PT": vertical(GREEN, RED, weights=[2, 3]) + [("disc", YELLOW, 0.4, 0.5, 0.18)],
    "RW": horizontal(SKY, YELLOW, GREEN, weights=[2, 1, 1]) + [("disc", YELLOW, 0.8, 0.25, 0.1)],
    "SK": horizontal(WHITE, BLUE, RED) + [("shield", RED, 0.33, 0.5, 0.16)],
    "SI": horizontal(WHITE, BLUE, RED) + [("shield", BLUE, 0.3, 0.4, 0.14)],
    "ZA": horizontal(RED, WHITE, BLUE) + [("band", GREEN, 0.12), ("hoist", BLACK, 0.45)],
    "ES": horizontal(RED, YELLOW, RED, weights=[1, 2, 1]),
    "SE": nordic(BLUE, YELLOW),
    "CH": [("fill", RED), ("plus", WHITE)],
    "US": [("hstripes", [RED, WHITE] * 6 + [RED], [1] * 13), ("usacanton", NAVY)],
    "VE": horizontal(YELLOW, BLUE, RED),
}


def draw(design):
    px = [[WHITE] * W for _ in range(H)]

    def paint(shapes, x0, y0, w, h):
        for shape in shapes:
            kind = shape[0]
            for y in range(y0, y0 + h):
                for x in range(x0, x0 + w):
                    u, v = (x - x0 + 0.5) / w, (y - y0 + 0.5) / h  # v: 0 at the top
                    c = cover(kind, shape, u, v, w, h)
                    if c is not None:
                        px[y][x] = c

    def stripe(colours, weights, t):
        total, at = sum(weights), 0
        for colour, weight in zip(colours, weights):
            at += weight
            if t * total < at:
                return colour
        return colours[-1]

    def cover(kind, shape, u, v, w, h):
        if kind == "fill":
            return shape[1]
        if kind == "hstripes":
            return stripe(shape[1], shape[2], v)
        if kind == "vstripes":
            return stripe(shape[1], shape[2], u)
        if kind == "nordic":  # the cross sits towards the hoist
            half = shape[2] / 2 / h
            if abs(v - 0.5) < half or abs(u - 0.375) < half * h / w:
                return shape[1]
            return None
        if kind == "cross":
            half = shape[2] / 2 / h
            if abs(v - 0.5) < half or abs(u - 0.5) < half * h / w:
                return shape[1]
            return None
        if kind == "saltire":
            x, y = (u - 0.5) * w, (v - 0.5) * h
            for slope in (h / w, -h / w):
                if abs(y - slope * x) / (1 + slope * slope) ** 0.5 < shape[2] / 2:
                    return shape[1]
            return None
        if kind == "plus":
            arm, length = 0.12, 0.3
            x, y = abs(u - 0.5) * w / h, abs(v - 0.5)
            if (x < arm and y < length) or (y < arm and x < length):
                return shape[1]
            return None
        if kind == "disc":
            _, colour, cu, cv, r = shape
            if ((u - cu) * w / h) ** 2 + (v - cv) ** 2 < r * r:
                return colour
            return None
        if kind == "square":
            _, colour, cu, cv, r = shape
            if abs(u - cu) * w / h < r and abs(v - cv) < r:
                return colour
            return None
        if kind == "shield":
            _, colour, cu, cv, r = shape
            x, y = abs(u - cu) * w / h, v - cv
            if -r < y < r * 0.5 and x < r * 0.8 or r * 0.5 <= y < r * 1.2 and x < (r * 1.2 - y):
                return colour
            return None
        if kind == "rhombus":
            margin = shape[2]
            if abs(u - 0.5) / (0.5 - margin) + abs(v - 0.5) / (0.5 - margin * w / h) < 1:
                return shape[1]
            return None
        if kind == "hoist":  # a triangle from the hoist, reaching `depth` of the width
            depth = shape[2]
            if u < depth * (1 - abs(v - 0.5) * 2):
                return shape[1]
            return None
        if kind == "band":  # the Y's band from the hoist's corners to the fly's middle
            half = shape[2] / 2
            if abs(v - 0.5) < half and u > 0.4:
                return shape[1]
            if u <= 0.4 and min(abs(v - u * 0.5 / 0.4 * 1.0 * 0.8 - 0.1 + 0.1),
                                abs(1 - v - u * 0.5 / 0.4 * 0.8)) < half * 1.2:
                return shape[1]
            return None
        return None

    for shape in design:
        if shape[0] == "canton":
            paint(shape[1], 0, 0, W // 2, H // 2)
        elif shape[0] == "usacanton":
            paint([("fill", shape[1])], 0, 0, W * 2 // 5, H * 7 // 13)
        else:
            paint([shape], 0, 0, W, H)
    return px


def read_png(data):
    """The pixels of a PNG this script wrote (8-bit RGB, no filters)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, size = 8, b"", None
    while at < len(data):
        length, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if tag == b"IHDR":
            size = struct.unpack(">II", body[:8])
        elif tag == b"IDAT":
            idat += body
        at += 12 + length
    w, h = size
    raw = zlib.decompress(idat)
    stride = 1 + 3 * w
    return [[tuple(raw[y * stride + 1 + 3 * x:y * stride + 4 + 3 * x]) for x in range(w)]
            for y in range(h)], w, h


def country_codes(content):
    countries = json.loads((content / "data" / "countries.json").read_text())
    codes = []
    for entry in countries:
        code = entry.get("code", "")
        if not re.fullmatch(r"[A-Z]{2}", code):
            raise SystemExit(f"country {entry.get('name')!r} has no two-letter code")
        codes.append(code)
    return codes


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0 if len(argv) >= 2 else 2
    content = pathlib.Path(argv[1])
    folder = content / "flags"
    missing = [c for c in country_codes(content) if c not in DESIGNS]
    if missing:
        raise SystemExit("no design for " + ", ".join(missing))
    if "--check" in argv[2:]:
        return check(folder, country_codes(content))
    folder.mkdir(exist_ok=True)
    for code in country_codes(content):
        (folder / f"{code.lower()}.png").write_bytes(png(draw(DESIGNS[code])))
    return 0


# What the real flags look like at a few points (fractions of the width and of the height
# from the top), written down from the flags themselves rather than from the designs above.
EXPECTED = {
    "AT": [((0.5, 0.15), RED), ((0.5, 0.5), WHITE), ((0.5, 0.85), RED)],
    "BE": [((0.15, 0.5), BLACK), ((0.5, 0.5), YELLOW), ((0.85, 0.5), RED)],
    "BR": [((0.03, 0.1), GREEN), ((0.5, 0.15), YELLOW), ((0.5, 0.5), BLUE)],
    "CA": [((0.1, 0.5), RED), ((0.35, 0.2), WHITE), ((0.5, 0.5), RED), ((0.9, 0.5), RED)],
    "CH": [((0.1, 0.1), RED), ((0.5, 0.5), WHITE), ((0.5, 0.3), WHITE), ((0.3, 0.5), WHITE)],
    "CO": [((0.5, 0.2), YELLOW), ((0.5, 0.4), YELLOW), ((0.5, 0.62), BLUE), ((0.5, 0.9), RED)],
    "CZ": [((0.8, 0.2), WHITE), ((0.8, 0.8), RED), ((0.1, 0.5), BLUE)],
    "DE": [((0.5, 0.15), BLACK), ((0.5, 0.5), RED), ((0.5, 0.85), YELLOW)],
    "DK": [((0.1, 0.1), RED), ((0.375, 0.1), WHITE), ((0.8, 0.5), WHITE), ((0.8, 0.85), RED)],
    "EC": [((0.9, 0.2), YELLOW), ((0.9, 0.62), BLUE), ((0.9, 0.9), RED)],
    "EE": [((0.5, 0.15), SKY), ((0.5, 0.5), BLACK), ((0.5, 0.85), WHITE)],
    "ER": [((0.1, 0.5), RED), ((0.9, 0.15), GREEN), ((0.9, 0.85), SKY)],
    "ES": [((0.5, 0.1), RED), ((0.5, 0.5), YELLOW), ((0.5, 0.9), RED)],
    "FI": [((0.1, 0.1), WHITE), ((0.375, 0.1), BLUE), ((0.8, 0.5), BLUE), ((0.8, 0.85), WHITE)],
    "FR": [((0.15, 0.5), BLUE), ((0.5, 0.5), WHITE), ((0.85, 0.5), RED)],
    "GB": [((0.5, 0.5), RED), ((0.5, 0.1), RED), ((0.1, 0.5), RED), ((0.3, 0.1), NAVY)],
    "UK": [((0.5, 0.5), RED), ((0.5, 0.1), RED), ((0.1, 0.5), RED), ((0.3, 0.1), NAVY)],
    "IE": [((0.15, 0.5), GREEN), ((0.5, 0.5), WHITE), ((0.85, 0.5), ORANGE)],
    "IT": [((0.15, 0.5), GREEN), ((0.5, 0.5), WHITE), ((0.85, 0.5), RED)],
    "JP": [((0.1, 0.1), WHITE), ((0.5, 0.5), RED), ((0.9, 0.9), WHITE)],
    "KZ": [((0.1, 0.1), SKY), ((0.5, 0.5), YELLOW)],
    "LT": [((0.5, 0.15), YELLOW), ((0.5, 0.5), GREEN), ((0.5, 0.85), RED)],
    "LU": [((0.5, 0.15), RED), ((0.5, 0.5), WHITE), ((0.5, 0.85), LIGHTBLUE)],
    "LV": [((0.5, 0.15), MAROON), ((0.5, 0.5), WHITE), ((0.5, 0.85), MAROON)],
    "MX": [((0.15, 0.5), GREEN), ((0.5, 0.2), WHITE), ((0.85, 0.5), RED)],
    "NL": [((0.5, 0.15), RED), ((0.5, 0.5), WHITE), ((0.5, 0.85), BLUE)],
    "NO": [((0.1, 0.1), RED), ((0.375, 0.5), NAVY), ((0.375, 0.1), NAVY), ((0.8, 0.9), RED)],
    "PL": [((0.5, 0.25), WHITE), ((0.5, 0.75), RED)],
    "PT": [((0.1, 0.5), GREEN), ((0.9, 0.5), RED)],
    "RW": [((0.3, 0.3), SKY), ((0.5, 0.62), YELLOW), ((0.5, 0.9), GREEN)],
    "SE": [((0.1, 0.1), BLUE), ((0.375, 0.1), YELLOW), ((0.8, 0.5), YELLOW), ((0.8, 0.9), BLUE)],
    "SI": [((0.8, 0.15), WHITE), ((0.8, 0.5), BLUE), ((0.8, 0.85), RED)],
    "SK": [((0.8, 0.15), WHITE), ((0.8, 0.5), BLUE), ((0.8, 0.85), RED)],
    "US": [((0.9, 0.03), RED), ((0.9, 0.11), WHITE), ((0.1, 0.1), NAVY), ((0.9, 0.97), RED)],
    "VE": [((0.5, 0.15), YELLOW), ((0.5, 0.5), BLUE), ((0.5, 0.85), RED)],
    "ZA": [((0.9, 0.1), RED), ((0.9, 0.5), GREEN), ((0.9, 0.9), BLUE), ((0.05, 0.5), BLACK)],
    "AU": [((0.15, 0.05), NAVY), ((0.25, 0.25), RED), ((0.9, 0.9), NAVY)],
    "NZ": [((0.15, 0.05), NAVY), ((0.25, 0.25), RED), ((0.6, 0.9), NAVY)],
}


def check(folder, codes):
    faults = []
    for code in codes:
        path = folder / f"{code.lower()}.png"
        if not path.is_file():
            faults.append(f"{code}: no {path}")
            continue
        try:
            pixels, w, h = read_png(path.read_bytes())
        except (ValueError, struct.error, zlib.error, TypeError) as e:
            faults.append(f"{code}: {path} is not a flag picture ({e})")
            continue
        if (w, h) != (W, H):
            faults.append(f"{code}: {w} x {h}, not {W} x {H}")
            continue
        if code not in EXPECTED:
            faults.append(f"{code}: not in the table of real flags")
            continue
        for (u, v), colour in EXPECTED[code]:
            got = pixels[min(h - 1, int(v * h))][min(w - 1, int(u * w))]
            if got != colour:
                faults.append(f"{code} at ({u}, {v}): {got}, the flag has {colour}")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
