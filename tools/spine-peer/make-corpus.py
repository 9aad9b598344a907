#!/usr/bin/env python3
"""Writes the Spine corpus rows (skeleton file|atlas|sequence|frames|bone indexes the reference
runtime poses wrongly): for each generated or hand-made skeleton, as JSON and as its binary
twins, every animation looping for 60 frames, and for two animations or more a cross-fade
from the first to the second and the second on track 1 at alpha 0.5 over the first."""
import json
import os
import sys

fixtures = sys.argv[1]
# skeleton, atlas, binary twins, bones the reference runtime poses wrongly (path chains)
skeletons = [
    ('showcase', 'showcase', True, '17,18,19,20,21'),
    ('generated', 'showcase', True, '13,14'),
    ('benchmark', 'benchmark', True, ''),
    ('holds', 'showcase', False, ''),
    ('keyed', 'showcase', False, ''),
    ('paths', 'showcase', True, ''),
]
for name, atlas, twins, faults in skeletons:
    with open(os.path.join(fixtures, name + '.json'), encoding='utf-8') as f:
        animations = list(json.load(f).get('animations', {}).keys())
    files = [name + '.json'] + ([name + '.skel', name + '-essential.skel'] if twins else [])
    for file in files:
        rows = [f'0:{animation}:loop' for animation in animations]
        if len(animations) >= 2:
            first, second = animations[0], animations[1]
            rows.append(f'0:{first}:loop; +0.33 0:{second}:loop mix=0.25')
            rows.append(f'0:{first}:loop; 1:{second}:loop alpha=0.5')
        for sequence in rows:
            print(f'{file}|{atlas}|{sequence}|60|{faults}')
