#!/usr/bin/env python3
"""Draws the map pictures the map picker and the set-up screens show, as PNG files.

    scripts/draw-map-pictures.py content   # writes content/ui/Map_<map id>.png and Map_Unknown.png

Each picture is the map seen from above: every route of the map (content/records/routes) drawn
as a line on the ground colour, the start of each route as a dot. A map without routes gets
the ground alone; Map_Unknown is the picture of a map that has none of its own.
"""
import json
import pathlib
import sys

from png_rows import encode as png

W, H = 320, 200
GROUND = (46, 74, 52)
UNKNOWN = (40, 44, 52)
ROAD = (232, 226, 206)
START = (220, 60, 50)


def dot(pixels, x, y, radius, colour):
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            if dx * dx + dy * dy <= radius * radius and 0 <= x + dx < W and 0 <= y + dy < H:
                pixels[y + dy][x + dx] = colour


def picture(routes):
    pixels = [[GROUND] * W for _ in range(H)]
    points = [p for route in routes for p in route]
    if not points:
        return pixels
    xs = [p[0] for p in points]
    zs = [p[1] for p in points]
    span = max(max(xs) - min(xs), max(zs) - min(zs), 1.0)
    scale = min((W - 40) / span, (H - 40) / span)
    cx, cz = (max(xs) + min(xs)) / 2, (max(zs) + min(zs)) / 2

    def at(p):
        return int(W / 2 + (p[0] - cx) * scale), int(H / 2 - (p[1] - cz) * scale)

    for route in routes:
        for a, b in zip(route, route[1:]):
            (x0, y0), (x1, y1) = at(a), at(b)
            steps = max(abs(x1 - x0), abs(y1 - y0), 1)
            for i in range(steps + 1):
                dot(pixels, x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps, 1, ROAD)
    for route in routes:
        if route:
            dot(pixels, *at(route[0]), 4, START)
    return pixels


def main():
    content = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "content")
    routes = {}
    for file in sorted((content / "records" / "routes").glob("*.json")):
        record = json.loads(file.read_text())
        path = [(p["x"], p["z"]) for p in record.get("vectorPath", [])]
        routes.setdefault(record.get("mapId", ""), []).append(path)
    out = content / "ui"
    for file in sorted((content / "records" / "maps").glob("*.json")):
        (out / f"Map_{file.stem}.png").write_bytes(png(picture(routes.get(file.stem, []))))
    (out / "Map_Unknown.png").write_bytes(png([[UNKNOWN] * W for _ in range(H)]))


if __name__ == "__main__":
    main()
