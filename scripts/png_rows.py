"""PNG files from rows of pixels, for the scripts that draw the game's pictures."""
import struct
import zlib


def encode(rows):
    """A PNG of rows top to bottom, each a list of (r, g, b) or (r, g, b, a) tuples of 0..255:
    8 bits a channel, RGB or RGBA as the pixels are, no filters, deflated at level 9."""
    height, width = len(rows), len(rows[0])
    channels = len(rows[0][0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data +
                struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    colour_type = {3: 2, 4: 6}[channels]
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
