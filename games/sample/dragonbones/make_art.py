#!/usr/bin/env python3
"""Writes the sample's DragonBones kite: its atlas image (three flat-coloured regions),
the atlas JSON, the armature JSON and its binary export (kite_ske.dbbin, through
`kite-dragonbones tobinary`; the tool's path as the first argument, build/bin/kite-dragonbones
by default). Run from anywhere; the files land beside this script."""
import json
import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# name: (x, y, width, height, colour)
REGIONS = {
    "body": (0, 0, 64, 64, (230, 60, 50)),
    "wing": (64, 0, 32, 64, (50, 120, 230)),
    "tail": (96, 0, 32, 32, (240, 200, 40)),
}
WIDTH, HEIGHT = 128, 64


def png(path):
    rows = []
    for y in range(HEIGHT):
        row = bytearray([0])
        for x in range(WIDTH):
            pixel = (0, 0, 0, 0)
            for rx, ry, rw, rh, colour in REGIONS.values():
                if rx <= x < rx + rw and ry <= y < ry + rh:
                    pixel = colour + (255,)
            row.extend(pixel)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows)))
                  + chunk(b"IEND", b""))


def atlas():
    return {"name": "kite", "imagePath": "kite_tex.png", "width": WIDTH, "height": HEIGHT,
            "SubTexture": [{"name": n, "x": r[0], "y": r[1], "width": r[2], "height": r[3]}
                           for n, r in REGIONS.items()]}


def skeleton():
    return {
        "version": "5.5", "compatibleVersion": "5.5", "name": "kite", "frameRate": 30,
        "armature": [{
            "type": "Armature", "name": "kite", "frameRate": 30,
            "bone": [{"name": "root"},
                     {"name": "body", "parent": "root"},
                     {"name": "wing", "parent": "body", "transform": {"x": 48}},
                     {"name": "tail", "parent": "body", "transform": {"y": -56}}],
            "slot": [{"name": "wing", "parent": "wing"}, {"name": "body", "parent": "body"},
                     {"name": "tail", "parent": "tail"}],
            "skin": [{"slot": [{"name": n, "display": [{"name": n}]} for n in ("wing", "body", "tail")]}],
            "animation": [{
                "name": "fly", "duration": 30, "playTimes": 0,
                "frame": [{"duration": 15, "events": [{"name": "flap"}]}, {"duration": 15}],
                "bone": [{"name": "wing", "rotateFrame": [{"duration": 15, "tweenEasing": 0, "rotate": -30},
                                                          {"duration": 15, "tweenEasing": 0, "rotate": 30},
                                                          {"duration": 0, "rotate": -30}]},
                         {"name": "body", "translateFrame": [{"duration": 15, "tweenEasing": 0, "y": 0},
                                                             {"duration": 15, "tweenEasing": 0, "y": 12},
                                                             {"duration": 0, "y": 0}]}],
            }],
        }],
    }


if __name__ == "__main__":
    png(os.path.join(HERE, "kite_tex.png"))
    for name, data in (("kite_tex.json", atlas()), ("kite_ske.json", skeleton())):
        with open(os.path.join(HERE, name), "w") as out:
            json.dump(data, out, separators=(",", ":"))
            out.write("\n")
    tool = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "..", "build", "bin", "kite-dragonbones")
    subprocess.run([tool, "tobinary", os.path.join(HERE, "kite_ske.json"), os.path.join(HERE, "kite_ske.dbbin")],
                   check=True)
