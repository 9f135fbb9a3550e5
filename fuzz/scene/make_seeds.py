#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_project: project files of a plain room, a room with elements of
the sample catalogue (with texture entries), one with tiles on the floor, on wall bands and single
tiles, one with a thumbnail trailer, and an early-version file without the optional sections."""
import os
import struct

ROOM = [(150, 150), (4650, 150), (4650, 4650), (150, 4650)]
LSHAPE = [(150, 150), (2650, 150), (2650, 2150), (4650, 2150), (4650, 4650), (150, 4650)]
# Elements of the sample catalogue: ID, name, angle, width, depth, height, x, y, elevation.
ELEMENTS = [
    (154, "Brodzik 80 z kabiną", 90.0, 800.0, 800.0, 1950.0, 362.0, 262.0, 0.0),
    (174, "Drzwi 100", 0.0, 1080.0, 100.0, 2050.0, 462.0, 57.0, 0.0),
]


def string(text):
    data = text.encode("cp1250")
    return struct.pack("<i", len(data)) + data


def sized(tag, body):
    return string(tag) + struct.pack("<i", len(body)) + body


def header(version=101, scale=0.1666, ox=65.0, oy=20.0):
    return (string("VORLANEPROJECT") + string("(c)QOR SOFTWARE") + struct.pack("<d", 46000.5)
            + struct.pack("<iIfff", version, 0, scale, ox, oy))


def walls(corners, sections=True, textures=()):
    out = struct.pack("<i", len(corners))
    for i, (x, y) in enumerate(corners):
        nx, ny = corners[(i + 1) % len(corners)]
        out += struct.pack("<6d", x, y, 0, nx, ny, 0)
        if sections:
            out += sized("SEGMENT_TEXTURES", b"".join(string(l) + struct.pack("<i", t) for l, t in textures))
            out += string("SEGMENT_DIVIDE") + struct.pack("<2f", 1200.0, 100.0)
    return out


def texture_entry(layer, texture, width, height):
    return string(layer) + string(texture) + struct.pack("<2i", width, height)


def element(eid, name, angle, width, depth, height, x, y, elevation, colours=b""):
    return (struct.pack("<i", eid) + string(name) + struct.pack("<8f", angle, angle, width, depth, height, x, y,
                                                                 elevation) + sized("COLOURS_SECTION", colours))


def elements(records):
    return string("ELEMS_DATA") + struct.pack("<i", len(records)) + b"".join(records)


def variant(tile, rotation=0, grout=0, colour=0xFFFFFF):
    return string(tile) + struct.pack("<3i", rotation, grout, colour)


def tiles(floor=(), walls_=(), singles=()):
    body = string("TILESONTHEFLOOR") + struct.pack("<i", len(floor))
    body += b"".join(string(layer) + variant(*v) for layer, v in floor)
    body += string("TILESONTHEWALLS") + struct.pack("<i", len(walls_))
    for index, bands in walls_:
        body += struct.pack("<2i", index, 4)
        for band in ("SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR", "SCIANA_FRAMUGA"):
            body += string(band)
            if band in bands:
                body += b"\x01" + variant(*bands[band])
            else:
                body += b"\x00"
    body += string("INSERTTILESONTHEWALLS") + struct.pack("<i", len(singles))
    for index, band, row, column, tile in singles:
        body += struct.pack("<i", index) + string(band) + struct.pack("<2i", row, column) + string(tile)
    return sized("TILES_SECTION", body)


def tail(floor_textures=b"", reflection=0.94):
    return sized("FLOOR_TEXTURES", floor_textures) + string("REFLECTION_FACTOR") + struct.pack("<f", reflection)


def project(corners, records, tile_section=b"", floor_textures=b"", thumbnail=b""):
    out = header() + string("WALLS_DATA") + walls(corners) + elements(records) + tail(floor_textures)
    out += tile_section
    if thumbnail:
        out += string("THUMBNAIL")
        start = len(out)
        out += thumbnail + b"THUMBNAIL" + struct.pack("<i", start)
    return out


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus_project")
    os.makedirs(folder, exist_ok=True)
    wall_tile = "Bianco Classic Biała 250x400"
    floor_tile = "Bianco Classic Podłoga Szara 330x330"
    decor = "Bianco Classic Narożnik 100x100"
    records = [element(*e) for e in ELEMENTS]
    coloured = [element(*ELEMENTS[0], colours=texture_entry("Drzwi", "bialy_polysk", 500, 500))]
    seeds = {
        "plain.npf": project(ROOM, [], tiles()),
        "elements.npf": project(ROOM, records + coloured, tiles(),
                                floor_textures=texture_entry("PODLOGA", "parkiet", 600, 600)),
        "tiles.npf": project(ROOM, records, tiles(
            floor=[("PODLOGA", (floor_tile, 0, 2, 0xA4A0A0))],
            walls_=[(0, {"SCIANA_PLYTKI": (wall_tile, 90, 2, 0xFFFFFF)}),
                    (2, {"SCIANA_PLYTKI": (wall_tile, 0, 0, 0), "SCIANA_DECOR": (decor, 0, 0, 0)})],
            singles=[(0, "SCIANA_PLYTKI", 1, 2, decor), (2, "SCIANA_DECOR", 0, 3, decor)])),
        "lshape-thumbnail.npf": project(LSHAPE, records[:1], tiles(),
                                        thumbnail=b"\xff\xd8\xff\xe0" + bytes(60) + b"\xff\xd9"),
        "old.npf": header(100) + string("WALLS_DATA") + walls(ROOM, sections=False) + elements(records),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
