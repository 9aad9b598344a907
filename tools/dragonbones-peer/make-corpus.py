#!/usr/bin/env python3
"""Writes the corpus rows (plays.txt syntax) for every real export under fixtures/real: each
animation of each armature looping for 60 frames, and per armature of two animations or more
a cross-fade from the first to the second and the second on a layer above the first at
weight 0.5."""
import glob
import json
import os
import struct
import sys

fixtures = sys.argv[1]


def armatures(path):
    if path.endswith('.json'):
        with open(path, encoding='utf-8') as f:
            return json.load(f)['armature']
    # The binary form: "DBDT", version, then the length of its JSON head.
    with open(path, 'rb') as f:
        data = f.read()
    length = struct.unpack('<I', data[8:12])[0]
    return json.loads(data[12:12 + length].decode('utf-8'))['armature']


for path in sorted(glob.glob(os.path.join(fixtures, 'real', '*_ske.*'))):
    name = 'real/' + os.path.basename(path)
    for armature in armatures(path):
        animations = [a['name'] for a in armature.get('animation', [])]
        for animation in animations:
            print(f"{name} {armature['name']} 60 | 0:play {animation} 0")
        if len(animations) >= 2:
            first, second = animations[0], animations[1]
            print(f"{name} {armature['name']} 60 | 0:play {first} 0;20:fadeIn {second} 0.25 0")
            print(f"{name} {armature['name']} 60 | 0:play {first} 0;0:fadeIn {second} 0 0 1 top 0;0:weight {second} 0.5")
