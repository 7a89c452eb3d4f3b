#!/usr/bin/env python3
"""Writes the garment pictures the game loads (content/kits/*.png): one per stock garment and
team kit, and one template per paintable garment type for the kit designer.

A garment picture wraps onto the rider model's garment parts by bands of rows (see GARMENTS in
make-rider-model.py): around each tube the picture runs left to right once, and each tube shows
its own band of rows, counted from the top of the picture.

Usage: make-kit-pictures.py [OUT_DIR]   (default content/kits)
"""
import os
import struct
import sys
import zlib

SIZE = 64            # stock pictures: flat colours, small
TEMPLATE_SIZE = 512  # the kit designer's paint surface

# Bands of rows (fractions from the top) per garment type, as the rider model maps them.
BANDS = {
    "Jerseys": [(0.0, 0.4), (0.4, 0.8), (0.8, 0.9), (0.9, 1.0)],
    "Skinsuits": [(0.0, 0.2), (0.2, 0.4), (0.4, 0.55), (0.55, 0.65), (0.65, 0.75), (0.75, 0.875),
                  (0.875, 1.0)],
    "Shorts": [(0.0, 0.4), (0.4, 0.7), (0.7, 1.0)],
    "Socks": [(0.0, 0.5), (0.5, 1.0)],
    "Gloves": [(0.0, 0.5), (0.5, 1.0)],
}

WHITE, BLACK, SLATE = (245, 245, 245), (25, 25, 30), (70, 85, 105)

# Team kits: main colour and accent (the chest band, collar and cuffs).
TEAMS = {
    "ArdenneCycling": ((200, 30, 40), WHITE),
    "CoteSud": ((245, 200, 30), (20, 50, 150)),
    "FjordRiders": ((90, 180, 230), WHITE),
    "LagoBlu": ((20, 40, 110), (110, 190, 240)),
    "PolderVelo": ((240, 120, 20), BLACK),
    "SierraNorte": ((30, 140, 60), WHITE),
}


def png(width, height, rows):
    """rows: top to bottom, each a list of (r, g, b) or, for a picture with see-through parts,
    (r, g, b, a)."""
    alpha = len(rows[0][0]) == 4
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    head = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def picture(size, colour_at):
    """colour_at(row fraction from the top) -> colour; the same along each row."""
    rows = []
    for y in range(size):
        colour = colour_at((y + 0.5) / size)
        rows.append([colour] * size)
    return png(size, size, rows)


def jersey(main, accent):
    def at(v):
        if v < 0.03 or 0.22 < v < 0.5 or 0.885 < v < 0.9 or v > 0.985:
            return accent
        return main
    return at


def skinsuit(main, accent):
    def at(v):
        if v < 0.015 or 0.1 < v < 0.26:
            return accent
        return BLACK if 0.4 <= v < 0.55 or v >= 0.75 else main
    return at


# The leader's jerseys are white for their material to colour; the collar and cuffs a shade
# darker so the jersey reads as one. The mountains leader's dots lie over it on a see-through
# ground, white for the competition's colour.
POLKA_SIZE = 128


def leader_jersey(v):
    return (215, 215, 215) if v < 0.03 or 0.885 < v < 0.9 or v > 0.985 else (255, 255, 255)


def polka():
    rows = []
    spacing = POLKA_SIZE // 8
    for y in range(POLKA_SIZE):
        row = []
        for x in range(POLKA_SIZE):
            # Every other row of dots shifted by half a step.
            shift = spacing // 2 if (y // spacing) % 2 else 0
            dx = (x + shift) % spacing - spacing / 2 + 0.5
            dy = y % spacing - spacing / 2 + 0.5
            row.append((255, 255, 255, 255) if dx * dx + dy * dy <= 9.5 else (255, 255, 255, 0))
        rows.append(row)
    return png(POLKA_SIZE, POLKA_SIZE, rows)


def template(kind):
    """White with grey lines where one band meets the next, so the painter sees the parts."""
    edges = sorted({round(b * TEMPLATE_SIZE) for band in BANDS[kind] for b in band})

    def at(v):
        row = v * TEMPLATE_SIZE
        # The ground is the paint surface's own white.
        return (200, 200, 205) if any(abs(row - e) < 1.5 for e in edges) else (255, 255, 255)
    return at


def pictures():
    out = {
        # The default kit: slate with a white band, unlike any team's.
        "KitJerseys_Brac": picture(SIZE, jersey(SLATE, WHITE)),
        "KitSkinsuits_Brac": picture(SIZE, skinsuit(SLATE, WHITE)),
        "KitShorts_Brac": picture(SIZE, lambda v: BLACK),
        "KitSocks_Brac": picture(SIZE, lambda v: WHITE),
        "KitGloves_Kelm": picture(SIZE, lambda v: BLACK),
        # The world champion's white jersey with its chest bands.
        "KitJerseys_WCI": picture(SIZE, lambda v: [(20, 60, 170), (200, 30, 40), BLACK,
                                                   (245, 200, 30), (30, 140, 60)][
            int((v - 0.22) / 0.056)] if 0.22 < v < 0.5 else WHITE),
    }
    out["KitJerseys_CompetitionJersey"] = picture(SIZE, leader_jersey)
    out["KitJerseys_CompetitionJerseyPolka"] = polka()
    for team, (main, accent) in TEAMS.items():
        out["KitJerseys_" + team] = picture(SIZE, jersey(main, accent))
        out["KitSkinsuits_" + team] = picture(SIZE, skinsuit(main, accent))
    for kind in BANDS:
        out["Template_" + kind] = picture(TEMPLATE_SIZE, template(kind))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "kits")
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(pictures().items()):
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(data)
    print("wrote %d pictures to %s" % (len(pictures()), folder))


if __name__ == "__main__":
    main()
