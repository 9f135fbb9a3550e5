#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_walls: walls blocks of the editor's four room shapes (inner
outlines before normalising), one with band textures and heights, one of an older version
without the optional sections."""
import os
import struct

SHAPES = {
    "rectangle": [(0, 0), (4500, 0), (4500, 4500), (0, 4500)],
    "cut": [(500, 0), (4500, 0), (4500, 4500), (0, 4500), (0, 500)],
    "lshape": [(0, 0), (2500, 0), (2500, 2000), (4500, 2000), (4500, 4500), (0, 4500)],
    "bay": [(0, 0), (5000, 0), (5000, 3000), (3500, 3000), (3500, 4000), (1500, 4000), (1500, 3000), (0, 3000)],
}


def string(text):
    data = text.encode("cp1250")
    return struct.pack("<i", len(data)) + data


def block(corners, textures=(), heights=(1200.0, 100.0), sections=True):
    out = struct.pack("<i", len(corners))
    for i, (x, y) in enumerate(corners):
        nx, ny = corners[(i + 1) % len(corners)]
        out += struct.pack("<6d", x, y, 0, nx, ny, 0)
        if not sections:
            continue
        entries = b"".join(string(layer) + struct.pack("<i", texture) for layer, texture in textures)
        out += string("SEGMENT_TEXTURES") + struct.pack("<i", len(entries)) + entries
        out += string("SEGMENT_DIVIDE") + struct.pack("<2f", *heights)
    return out


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus_walls")
    os.makedirs(folder, exist_ok=True)
    seeds = {name: block(corners) for name, corners in SHAPES.items()}
    seeds["textured"] = block(SHAPES["rectangle"], [("SCIANA_PLYTKI", 12), ("SCIANA_KOLOR", 3)], (900.0, 0.0))
    seeds["older"] = block(SHAPES["lshape"], sections=False)
    for name, data in seeds.items():
        with open(os.path.join(folder, name + ".walls"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
