#!/usr/bin/env python3
"""Writes the Spine corpus rows (skeleton file|atlas|sequence|frames|bone indexes the reference
runtime poses wrongly): for each generated or hand-made skeleton, as JSON and as its binary
twins, every animation looping for 60 frames, and for two animations or more a cross-fade
from the first to the second and the second on track 1 at alpha 0.5 over the first; for the
skeletons whose keys sit on sampled frames, also the first at alpha 0.5 on track 1 over the
second and the first mixed out to the empty animation."""
import json
import os
import sys

fixtures = sys.argv[1]
# skeleton, atlas, binary twins, bones the reference runtime poses wrongly (path chains),
# whether keys sit on sampled frames (a rotate key at 0.5 s, frame 29, which a track at
# alpha 0.5 or one mixing out must give exactly)
skeletons = [
    ('showcase', 'showcase', True, '17,18,19,20,21', False),
    ('generated', 'showcase', True, '13,14', False),
    ('benchmark', 'benchmark', True, '', False),
    ('holds', 'showcase', False, '', False),
    ('keyed', 'showcase', True, '', True),
    ('paths', 'showcase', True, '', False),
]
for name, atlas, twins, faults, keyedOnFrames in skeletons:
    with open(os.path.join(fixtures, name + '.json'), encoding='utf-8') as f:
        animations = list(json.load(f).get('animations', {}).keys())
    files = [name + '.json'] + ([name + '.skel', name + '-essential.skel'] if twins else [])
    for file in files:
        rows = [f'0:{animation}:loop' for animation in animations]
        if len(animations) >= 2:
            first, second = animations[0], animations[1]
            rows.append(f'0:{first}:loop; +0.33 0:{second}:loop mix=0.25')
            rows.append(f'0:{first}:loop; 1:{second}:loop alpha=0.5')
            if keyedOnFrames:
                rows.append(f'0:{second}:loop; 1:{first}:loop alpha=0.5')
        if keyedOnFrames and animations:
            rows.append(f'0:{animations[0]}:loop; +0.4 empty 0 mix=0.3')
        for sequence in rows:
            print(f'{file}|{atlas}|{sequence}|60|{faults}')
