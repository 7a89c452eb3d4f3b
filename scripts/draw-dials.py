#!/usr/bin/env python3
"""Draws the round interface pictures of the in-race readouts as PNG files with alpha.

    scripts/draw-dials.py content          # writes content/ui/<name>.png
    scripts/draw-dials.py content --check  # compares the files with what this script draws
                                           # and with the table of probe points below

- Ring: a white ring, for a name tag's energy ring and the dim track behind it. The screen
  tints it and shows the share of it that a radial fill covers.
- Disc: a faint white disc with a bright rim, behind the compass and the wind arrow.
- PowerDial: the power gauge, an arc swept clockwise from upper left (no power) over the top
  and the right to lower left (the most), coloured from blue through green and yellow to red,
  on a faint disc. Its gap faces left, where the needle never points.

Edges are smoothed by sampling each pixel 4 x 4 times. Pictures are 128 x 128 pixels: the
game shows them from about 20 to 120 pixels wide.
"""
import math
import pathlib
import sys

from png_rows import encode as png

SIZE = 128
SAMPLES = 4

# The gauge's sweep in degrees, counter-clockwise from the right: the needle stands at 118
# for no power and turns clockwise through 236 degrees.
DIAL_START = 118.0
DIAL_SWEEP = 236.0
DIAL_COLOURS = [(0.0, (66, 165, 245)), (0.35, (102, 187, 106)), (0.6, (255, 202, 40)),
                (0.8, (255, 112, 67)), (1.0, (229, 57, 53))]


def ring(u, v):
    """White inside the band between 0.68 and 0.96 of the radius."""
    r = math.hypot(u, v)
    return (255, 255, 255, 255) if 0.68 <= r <= 0.96 else (0, 0, 0, 0)


def disc(u, v):
    r = math.hypot(u, v)
    if r > 0.96:
        return (0, 0, 0, 0)
    return (255, 255, 255, 255) if r >= 0.86 else (255, 255, 255, 60)


def dial_colour(share):
    for (t0, c0), (t1, c1) in zip(DIAL_COLOURS, DIAL_COLOURS[1:]):
        if share <= t1:
            k = (share - t0) / (t1 - t0)
            return tuple(round(a + (b - a) * k) for a, b in zip(c0, c1))
    return DIAL_COLOURS[-1][1]


def power_dial(u, v):
    r = math.hypot(u, v)
    if r > 0.96:
        return (0, 0, 0, 0)
    if r >= 0.76:
        # How far clockwise from the start this point lies.
        turned = (DIAL_START - math.degrees(math.atan2(v, u))) % 360.0
        if turned <= DIAL_SWEEP:
            return dial_colour(turned / DIAL_SWEEP) + (255,)
    return (255, 255, 255, 28)


PICTURES = {"Ring": ring, "Disc": disc, "PowerDial": power_dial}

# Probe points (x, y from the top left) and the pixel each picture has there.
PROBES = {
    "Ring": [((64, 64), (0, 0, 0, 0)), ((64, 6), (255, 255, 255, 255)),
             ((122, 64), (255, 255, 255, 255)), ((1, 1), (0, 0, 0, 0))],
    "Disc": [((64, 64), (255, 255, 255, 60)), ((64, 6), (255, 255, 255, 255)),
             ((1, 1), (0, 0, 0, 0))],
    # The top is blue turning green, the right between green and yellow, lower left red;
    # the left, where the gap is, shows only the faint disc.
    "PowerDial": [((64, 64), (255, 255, 255, 28)), ((6, 64), (255, 255, 255, 28)),
                  ((64, 9), (78, 172, 196, 255)), ((119, 64), (194, 196, 66, 255)),
                  ((45, 115), (233, 66, 55, 255))],
}


def draw(shape):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            total = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = ((x + (sx + 0.5) / SAMPLES) / SIZE) * 2.0 - 1.0
                    v = 1.0 - ((y + (sy + 0.5) / SAMPLES) / SIZE) * 2.0
                    r, g, b, a = shape(u, v)
                    # Colours weighted by their cover, so edges do not darken.
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            n = SAMPLES * SAMPLES
            a = total[3] / n
            if a <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(c / total[3]) for c in total[:3]) + (round(a),))
        rows.append(row)
    return rows


def near(a, b, tolerance=24):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def check(folder):
    problems = []
    for name, shape in PICTURES.items():
        file = folder / f"{name}.png"
        rows = draw(shape)
        if not file.is_file():
            problems.append(f"{file} is missing")
        elif file.read_bytes() != png(rows):
            problems.append(f"{file} is not what this script draws")
        for (x, y), expected in PROBES[name]:
            if not near(rows[y][x], expected):
                problems.append(f"{name} at ({x}, {y}) is {rows[y][x]}, not {expected}")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0 if len(argv) >= 2 else 2
    folder = pathlib.Path(argv[1]) / "ui"
    if "--check" in argv[2:]:
        return check(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for name, shape in PICTURES.items():
        (folder / f"{name}.png").write_bytes(png(draw(shape)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
