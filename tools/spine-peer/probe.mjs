import * as spine from '@pixi-spine/runtime-3.8';
import { poseSkeleton, loadAtlas, loadSkeleton, dumpPose } from './peer.mjs';
const F='../../tests/spine/runtime/fixtures/';
const atlas = loadAtlas(F+'showcase.atlas'); const data = loadSkeleton(F+'showcase.json', atlas);
for (const mode of [0,1,2]) { data.pathConstraints[1].rotateMode = mode; data.pathConstraints[1].offsetRotation = 0;
const sk = poseSkeleton(data, {edits: [], skin: null});
console.log(mode, dumpPose(sk).split('\n').filter(l=>l.includes('ring')).join('\n')); }
