#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_dwx: small valid model files of every version, plain and gzip."""
import gzip, os, struct, sys

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus_dwx")


def layer(name, colour, vertices, faces, masks):
    b = name.encode("cp1250").ljust(32, b"\0")[:32] + bytes(colour) + bytes(61)
    b += struct.pack("<H", len(vertices)) + b"".join(struct.pack("<hhh", *v) for v in vertices)
    b += struct.pack("<H", len(faces))
    if masks is not None:
        b += bytes(masks)
    b += b"".join(struct.pack("<HHHH", *f) for f in faces)
    return b


def model(version, layers, divisor=1.0, blocks=b""):
    b = b"DWX" + bytes([version]) + bytes(6)
    b += blocks if version >= 202 else struct.pack("<i", 1) + bytes(12)
    b += struct.pack("<f", divisor) + bytes(12) + bytes([len(layers)])
    return b + b"".join(layers)


cube_v = [(0, 0, 0), (600, 0, 0), (600, 500, 0), (0, 500, 0), (0, 0, 850), (600, 0, 850), (600, 500, 850), (0, 500, 850)]
cube_f = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
quad = [(0, 0, 0), (100, 0, 0), (100, 100, 0), (0, 100, 0)]
blocks = struct.pack("<i", 1) + bytes(36) + struct.pack("<i", 1) + bytes(56)
blocks += struct.pack("<i", 1) + bytes(36) + struct.pack("<i", 0)
blocks += struct.pack("<i", 1) + bytes(36) + struct.pack("<i", 1) + struct.pack("<i", 1) + bytes(25) + bytes(32)
blocks += struct.pack("<i", 0)

seeds = {
    "v200_quad.dwx": model(200, [layer("blat", [200, 100, 50, 0], quad, [(0, 1, 2, 3)], None)]),
    "v201_cube.dwx": model(201, [layer("korpus", [255, 255, 255, 0], cube_v, cube_f, [0, 1, 2, 5, 15, 0])]),
    "v201_two_layers.dwx": model(201, [layer("drzwi", [10, 20, 30, 0], quad, [(0, 1, 2, 3)], [5]),
                                       layer("szyba-S", [1, 2, 3, 0], quad, [(0, 1, 2, 2)], [0])], divisor=10.0),
    "v202_blocks.dwx": model(202, [layer("lustro", [9, 9, 9, 0], quad, [(3, 2, 1, 0)], [8])], blocks=blocks),
}
seeds["v201_cube_gzip.dwx"] = gzip.compress(seeds["v201_cube.dwx"], mtime=0)
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
print("wrote", len(seeds), "seeds to", out, file=sys.stderr)
