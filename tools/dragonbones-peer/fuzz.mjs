// Differential fuzzer of the DragonBones animation: seeded random armatures (bone translate,
// rotate and scale frames, slot colour, display and deform frames, z-order and action frames;
// no tween, linear, eased and curved; inherit flags, mirrored parents, weighted meshes, IK
// chains, some stretched a hair short of their reach, flips)
// and random play scripts (layers, groups, weights, fades of every length, fade-outs, time
// scales, seeks, stops, play() with no name on states stopped in their fades), played by `kite-dragonbones play` and by the oracle (peer.mjs, a black
// box), compared bone by bone, slot by slot and event by event each frame. A mismatch is
// shrunk to its smallest script and armature and written out.
//   node fuzz.mjs [--cases N] [--seed S] [--first K] [--without fadeOut,stop,...] [--tool build/bin/kite-dragonbones]
//                 [--out DIR] [--jobs J] [--quiet] [--shrink-limit N]
//                 [--baseline FILE] [--write-baseline FILE]
// Exit status: 0 when every mismatch is of a class listed in knownDifferences, 1 otherwise,
// 77 when the oracle is not installed (npm ci here).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { Random, caseSeed, compare, clone, drive, Shrinker, parseArgs as parseCommonArgs } from '../peer-fuzz/fuzz-common.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
if (!fs.existsSync(path.join(here, 'node_modules/@eva/plugin-renderer-dragonbone'))) {
  process.stderr.write(`fuzz: the oracle is not installed (npm ci in ${here})\n`);
  process.exit(process.env.CI ? 1 : 77);
}
// The oracle plays in this process: a process of its own for each play would cost more than
// the play.
const peer = await import('./peer.mjs');

// Mismatch classes kept on purpose, each with its argument. A shrunk case a test accepts is
// counted as known, not as a failure.
export const knownDifferences = [
  {
    name: 'colour offsets between keys',
    // Not a mismatch the comparison reports: the format keys colour offsets as whole numbers
    // (-255 to 255) and ours keeps them whole between keys, the oracle keeps the tween's
    // fraction; offsetMismatch() holds them within one unit.
    test: () => false,
  },
  {
    name: 'deform timelines of a hidden mesh',
    // Two deform (ffd) timelines on one slot, one for the mesh it shows and one for another of
    // its meshes, hidden: the reference runtime adds the key's offsets again each frame (twice,
    // three times, ...) into the shown mesh. The format names each deform timeline's mesh, whose
    // offsets they are; ours gives each mesh only its own and holds the key. Told apart by the
    // case playing alike once the hidden meshes' timelines are dropped.
    test: (m, c) => m.kind === 'deform' && hiddenMeshDeforms(c.json) && !mismatchOf(withoutHiddenMeshDeforms(c)).mismatch,
  },
  {
    name: 'child armature a frame behind',
    // A child armature a key shows: the reference runtime shows it in its set-up pose in that
    // frame and plays its inherited animation from the next, a frame behind the parent all
    // along. The published documentation has a child armature that inherits animation play the
    // animation of the parent's name as the parent plays it, and says nothing of a frame's
    // delay; ours shows it playing in the frame it is shown, with the parent's frame, rather
    // than popping the set-up pose in for one frame. Shown again, it starts over, as when it
    // was added, a frame behind in the same way (standing where it was left in that frame).
    // Told apart by our child armature lines, each put a frame later, matching.
    test: (m, c) => childLine(m.oracle || m.ours) && shownByKey(c.json) && !mismatchOf(c, childFrameLater).mismatch,
  },
  {
    name: 'IK re-applied to a still pose',
    // The oracle keeps a bone nothing moved at the pose its constraint gave it last frame and
    // applies the constraint to that pose again: under a weight below 1 a resting chain creeps
    // on toward its target frame after frame, and a chain folded back on a target at its
    // parent's origin turns half a turn each frame. The format's weight is the share of the
    // constraint in the pose (the editor's "IK weight"), so ours solves from the bones' own
    // pose each frame. A case is of this class when the oracle, told to pose every bone
    // afresh each frame, plays as ours.
    test: (m, c) => (c.json.armature[0].ik || []).length > 0 && !mismatchOf(c, undefined, { poseEveryBone: true }).mismatch,
  },
  {
    name: 'rotate timeline opening on a key of no duration',
    // A key of no duration is shown for no time: the format has a key last the frames until the
    // next one, and ours goes straight on to the key after it. The reference runtime gives such
    // an opening key a frame of its own and every later key starts a frame late, its tweens
    // cut at the end; where that leaves the last tween without a next key its poses are not
    // numbers. Told apart by the case playing alike once those opening keys are dropped.
    test: (m, c) => m.kind === 'bone' && opensOnKeyOfNoDuration(c.json) && !mismatchOf(withoutOpeningKeysOfNoDuration(c)).mismatch,
  },
  {
    name: 'IK aim through half a turn',
    // A target on the line of the bone it turns (on the chain's parent's origin, which the
    // generator likes, or straight behind the bone) asks for half a turn, or for an aim from a
    // point onto itself (a target on its chain's parent's origin, its distance and direction
    // made of roundings): which way round the bone turns is decided by the last bit of a
    // rounding, which our single and the oracle's double precision take differently, and under
    // a weight below 1 that gives a pose half a turn apart. Nothing in the format picks a side.
    // A case is of this class when it plays alike once each target stands a hair off its place.
    test: (m, c) => m.kind === 'bone' && (c.json.armature[0].ik || []).length > 0 && !mismatchOf(withTargetsNudged(c)).mismatch,
  },
  // Decided: a bone with inheritScale false under a parent whose scale on its x axis is exactly
  // 0. The documentation has such a bone take nothing of its parent's scale and still inherit
  // its rotation; the reference runtime's pose there is not a number, ours keeps the parent's
  // turn, read from the parent's other axis (the runtime's tests hold it). No class is kept
  // for it: a generated parent's scale is 0 only by chance.
];

const opensOnKeyOfNoDuration = (json) => json.armature[0].animation.some((a) => (a.bone || []).some((t) => t.rotateFrame && t.rotateFrame.length > 1 && t.rotateFrame[0].duration === 0));
function withoutOpeningKeysOfNoDuration(c) {
  const copy = clone(c);
  for (const a of copy.json.armature[0].animation) {
    for (const t of a.bone || []) if (t.rotateFrame && t.rotateFrame.length > 1 && t.rotateFrame[0].duration === 0) t.rotateFrame.shift();
  }
  return copy;
}

// Each IK target moved a hundredth of a pixel off its set-up place, which no rounding reaches.
function withTargetsNudged(c) {
  const copy = clone(c);
  const armature = copy.json.armature[0];
  for (const k of armature.ik || []) {
    const target = armature.bone.find((b) => b.name === k.target);
    if (!target) continue;
    target.transform = { ...target.transform, x: (target.transform?.x || 0) + 0.01, y: (target.transform?.y || 0) + 0.01 };
  }
  return copy;
}
const shownByKey = (json) => json.armature[0].animation.some((a) => (a.slot || []).some((t) => t.name === 'c' && t.displayFrame));
const hiddenMeshDeforms = (json) => json.armature[0].animation.some((a) => (a.ffd || []).some((f) => f.name === 'quad2'));
function withoutHiddenMeshDeforms(c) {
  const copy = clone(c);
  for (const a of copy.json.armature[0].animation) if (a.ffd) a.ffd = a.ffd.filter((f) => f.name !== 'quad2');
  return copy;
}
// Lines of a child armature's bones, slots and meshes: their names carry the slot's.
const childLine = (line) => /^(bone|slot|deform) [^ ]*\//.test(line || '');
// Our text with each frame's child armature lines those of the frame before; in the first
// frame a child is shown, the oracle's when they are the generated child's set-up pose (every
// bone where its parent is) or, shown again, our lines of the frame it was hidden after.
const setUpBone = / 1\.000000 0\.000000 0\.000000 1\.000000 0\.000000 0\.000000$/;
function childFrameLater(ours, oracle) {
  const framesOf = (text) => text.split(/(?=^frame )/m);
  const oracleFrames = framesOf(oracle);
  let before = null, left = [], behind = false;
  return framesOf(ours).map((frame, i) => {
    const lines = frame.split('\n');
    const own = lines.filter(childLine);
    const shown = (oracleFrames[i] || '').split('\n').filter(childLine);
    const setUp = shown.every((line) => !line.startsWith('bone ') || setUpBone.test(line));
    // Shown again, it stands where it was left when hidden.
    const asLeft = shown.length > 0 && shown.length === left.length && !compare(shown.join('\n'), left.join('\n'));
    const following = before && before.length === own.length;
    // Behind from the frame it is shown in its set-up pose, or where it was left.
    behind = behind || (!following && own.length > 0 && (setUp || asLeft));
    const given = following && behind ? before : !following && (setUp || asLeft) ? shown : own;
    before = own;
    if (own.length) left = own;
    let k = 0;
    return lines.map((line) => (childLine(line) && k < given.length ? given[k++] : line)).join('\n');
  }).join('');
}

// ---- armatures ----
const easing = (r, frame) => {
  const k = r.int(0, 3);
  if (k === 1) frame.tweenEasing = 0;
  // Easings within the format's range, -1 (in) to 2 (in and out); outside it the oracle
  // extrapolates its ease where ours holds the ends of the range.
  else if (k === 2) frame.tweenEasing = r.pick([-1, 0.5, 1, 2, r.round(-1, 2)]);
  else if (k === 3) { frame.tweenEasing = 0; frame.curve = [r.round(0, 1), r.round(-0.5, 1.5), r.round(0, 1), r.round(-0.5, 1.5)]; }
  return frame;
};
// Frames whose durations add up to the animation's (a last frame of no duration ends them).
function frames(r, duration, value) {
  const count = duration === 0 ? 1 : r.int(1, Math.min(4, duration));
  const cuts = new Set();
  while (cuts.size < count - 1) cuts.add(r.int(1, duration - 1));
  const points = [0, ...[...cuts].sort((a, b) => a - b), duration];
  const list = [];
  for (let i = 0; i + 1 < points.length; i++) list.push(easing(r, { duration: points[i + 1] - points[i], ...value() }));
  // An animation of no duration has its one frame; a longer one may end on a frame of none.
  if (duration > 0 && r.chance(0.5)) list.push({ duration: 0, ...value() });
  return list;
}

export function generateArmature(r) {
  const bones = [{ name: 'root' }];
  for (let i = 0, n = r.int(2, 4); i < n; i++) {
    bones.push({ name: `b${i}`, parent: r.pick(bones).name, length: r.int(5, 30),
      transform: { x: r.round(-20, 20), y: r.round(-20, 20), skX: r.round(-90, 90), skY: r.round(-90, 90) } });
  }
  const slots = [], skinSlots = [];
  for (let i = 0, n = r.int(1, 3); i < n; i++) {
    const slot = { name: `s${i}`, parent: r.pick(bones).name };
    if (r.chance(0.4)) slot.color = { aM: r.int(0, 100), rM: r.int(0, 100) };
    slots.push(slot);
    skinSlots.push({ name: slot.name, display: [{ name: 'a', type: 'image' }, { name: 'b', type: 'image' }] });
  }
  // A mesh slot, for deform (FFD) frames.
  const meshes = [];
  if (r.chance(0.5)) {
    const slot = { name: 'm', parent: r.pick(bones).name };
    slots.push(slot);
    skinSlots.push({ name: slot.name, display: [{ type: 'mesh', name: 'quad', path: 'quad',
      vertices: [-20, -20, 20, -20, 20, 20, -20, 20], uvs: [0, 0, 1, 0, 1, 1, 0, 1], triangles: [0, 1, 2, 0, 2, 3] }] });
    meshes.push({ slot: slot.name, name: 'quad', count: 8 });
  }
  const colour = () => (r.chance(0.2) ? {} : { value: { aM: r.int(0, 100), rM: r.int(0, 100), gM: r.int(0, 100), bO: r.int(-50, 50) } });
  const animations = [];
  for (let i = 0, n = r.int(2, 3); i < n; i++) {
    const duration = r.chance(0.15) ? 0 : r.int(1, 30);
    const a = { name: `a${i}`, duration, playTimes: r.pick([0, 0, 1, 2]) };
    if (r.chance(0.3)) a.fadeInTime = r.pick([0, 0.1, 0.3]);
    a.bone = bones.filter(() => r.chance(0.5)).map((b) => {
      const t = { name: b.name };
      if (r.chance(0.6)) t.translateFrame = frames(r, duration, () => ({ x: r.round(-30, 30), y: r.round(-30, 30) }));
      if (r.chance(0.6)) t.rotateFrame = frames(r, duration, () => ({ rotate: r.round(-400, 400) }));
      if (r.chance(0.4)) t.scaleFrame = frames(r, duration, () => ({ x: r.round(-2, 2), y: r.round(-2, 2) }));
      return t;
    });
    a.slot = slots.filter(() => r.chance(0.6)).map((s) => {
      const t = { name: s.name };
      if (r.chance(0.7)) t.colorFrame = frames(r, duration, colour);
      if (r.chance(0.4) && s.name !== 'm') t.displayFrame = frames(r, duration, () => ({ value: r.pick([0, 1, -1]) })).map(({ duration: d, value }) => ({ duration: d, value }));
      return t;
    });
    const ffd = meshes.filter(() => r.chance(0.6)).map((m) => ({ name: m.name, slot: m.slot, frame: frames(r, duration, () => {
      if (r.chance(0.2)) return {};
      const offset = r.int(0, m.count - 1);
      return { offset, vertices: Array.from({ length: r.int(1, m.count - offset) }, () => r.round(-8, 8)) };
    }) }));
    if (ffd.length) a.ffd = ffd;
    if (slots.length > 1 && r.chance(0.3)) {
      // Each z-order frame moves some slots by offsets within the list, or leaves the set-up order.
      a.zOrder = { frame: frames(r, duration, () => {
        if (r.chance(0.3)) return {};
        const index = r.int(0, slots.length - 2);
        return { zOrder: [index, r.int(1, slots.length - 1 - index)] };
      }).map(({ duration: d, zOrder }) => (zOrder ? { duration: d, zOrder } : { duration: d })) };
    }
    if (duration > 0 && r.chance(0.3)) {
      // Action frames: events, each at the start of a frame.
      a.frame = frames(r, duration, () => (r.chance(0.3) ? {} : { events: [{ name: r.pick(['hit', 'step']), bone: r.pick(bones).name }] }))
        .map(({ duration: d, events }) => (events ? { duration: d, events } : { duration: d }));
    }
    animations.push(a);
  }
  return { version: '5.5', name: 'fuzz', frameRate: 24,
    armature: [{ name: 'arm', frameRate: 24, bone: bones, slot: slots, skin: [{ name: '', slot: skinSlots }], animation: animations }] };
}

// ---- animation data and state shapes: rotate directions, animation scales, empty display and
// skin lists, display indices past the list, stepped last keys, several deform timelines on one
// slot, child armatures; seeks to exact ends and several states of one animation. Drawn after
// the armature and script above, so those keep their draws. ----
const pickIndexPastList = (r) => r.pick([2, 3, 5]);
function addRotateDirections(r, animation) {
  for (const t of animation.bone || []) {
    for (const frame of t.rotateFrame || []) if (r.chance(0.4)) frame.clockwise = r.pick([-2, -1, 0, 1, 2, 3]);
  }
}
// The last key before a closing key of no duration stepped, so a seek to the end shows which of
// the two it stands in.
function stepBeforeClosingKey(r, animation) {
  for (const t of animation.bone || []) {
    const list = t.translateFrame;
    if (!list || list.length < 2 || list[list.length - 1].duration !== 0 || !r.chance(0.5)) continue;
    delete list[list.length - 2].tweenEasing;
    delete list[list.length - 2].curve;
  }
}
function addEmptyLists(r, armature) {
  const skinSlots = armature.skin[0].slot;
  if (r.chance(0.15)) r.pick(skinSlots.filter((s) => s.name !== 'm').concat(skinSlots[0])).display = [];
  for (const slot of armature.slot) if (slot.name !== 'm' && r.chance(0.15)) slot.displayIndex = pickIndexPastList(r);
  for (const a of armature.animation) {
    for (const t of a.slot || []) for (const frame of t.displayFrame || []) if (r.chance(0.15)) frame.value = pickIndexPastList(r);
  }
  // (Not with deform timelines: ours refuses a file whose timelines deform a mesh it lacks.)
  if (r.chance(0.05) && !armature.animation.some((a) => a.ffd)) armature.skin = r.pick([[], undefined]);
}
// A second mesh on the mesh slot, hidden, with deform timelines of its own beside the shown one's.
function addHiddenMeshDeforms(r, armature) {
  const skinSlot = (armature.skin || [])[0]?.slot.find((s) => s.name === 'm');
  if (!skinSlot || skinSlot.display.length !== 1) return;
  skinSlot.display.push({ ...skinSlot.display[0], name: 'quad2', path: 'quad2' });
  for (const a of armature.animation) {
    const shown = (a.ffd || []).find((f) => f.name === 'quad');
    if (!shown || !r.chance(0.7)) continue;
    a.ffd.push({ name: 'quad2', slot: 'm', frame: shown.frame.map((f) => ({ ...f, vertices: f.vertices && f.vertices.map((v) => -v) })) });
  }
}
// A child armature shown by a slot of the root bone (sometimes only once a key shows it), with
// animations of the parent's names, which it plays as the parent plays them.
function addChildArmature(r, json) {
  const parent = json.armature[0];
  const names = parent.animation.map((a) => a.name);
  const kid = { name: 'kid', frameRate: 24, bone: [{ name: 'root' }, { name: 'k', parent: 'root', length: 10 }],
    slot: [{ name: 'ks', parent: 'k' }], skin: [{ name: '', slot: [{ name: 'ks', display: [{ name: 'a', type: 'image' }] }] }],
    animation: names.filter(() => r.chance(0.7)).map((name) => {
      const duration = r.int(1, 20);
      return { name, duration, playTimes: r.pick([0, 1]), bone: [{ name: 'k',
        rotateFrame: frames(r, duration, () => ({ rotate: r.round(-180, 180) })),
        translateFrame: frames(r, duration, () => ({ x: r.round(-20, 20) })) }] };
    }) };
  json.armature.push(kid);
  parent.slot.push({ name: 'c', parent: 'root' });
  (parent.skin ||= [{ name: '', slot: [] }])[0].slot.push({ name: 'c',
    display: r.chance(0.7) ? [{ type: 'armature', name: 'kid', path: 'kid' }] : [{ name: 'a', type: 'image' }, { type: 'armature', name: 'kid', path: 'kid' }] });
  const shows = parent.animation.find(() => r.chance(0.4));
  if (shows && shows.duration > 0) {
    (shows.slot ||= []).push({ name: 'c', displayFrame: frames(r, shows.duration, () => ({ value: r.pick([0, 1]) })).map(({ duration: d, value }) => ({ duration: d, value })) });
  }
}
// ---- key shapes: a rotate timeline opening on a key of no duration (the key shown before the
// first tween starts). Drawn after the shapes and state commands above, so those keep their draws. ----
function openOnKeyOfNoDuration(r, armature) {
  for (const a of armature.animation) {
    if (a.duration <= 0) continue;
    for (const t of a.bone || []) {
      if (t.rotateFrame && r.chance(0.1)) t.rotateFrame.unshift(easing(r, { duration: 0, rotate: r.round(-400, 400) }));
    }
  }
}
export function addAnimationShapes(r, json) {
  const armature = json.armature[0];
  for (const a of armature.animation) {
    addRotateDirections(r, a);
    stepBeforeClosingKey(r, a);
    // Speeds of an animation's own: above nothing (one of nothing has the reference runtime play at an infinite speed).
    if (r.chance(0.2)) a.scale = r.pick([0.5, 2, 0.25, 1.5, r.round(0.2, 3)]);
  }
  if (r.chance(0.3)) addHiddenMeshDeforms(r, armature);
  if (r.chance(0.2)) addChildArmature(r, json);
  addEmptyLists(r, armature);
}
// Seeks to the exact end (by frame, progress and time) and a second state of an animation in
// another group of the same layer, then stop(name).
export function addStateCommands(r, json, commands, without = []) {
  const animations = json.armature[0].animation;
  const more = [];
  if (r.chance(0.3)) {
    const a = r.pick(animations);
    const end = r.pick([['gotoAndStopByFrame', String(a.duration)], ['gotoAndStopByProgress', '1'], ['gotoAndStopByTime', String(a.duration / 24)],
      ['gotoAndPlayByFrame', String(a.duration), String(r.pick([-1, 0, 1, 2]))], ['gotoAndPlayByProgress', '1', String(r.pick([-1, 0, 1]))],
      ['gotoAndPlayByTime', String(a.duration / 24), String(r.pick([-1, 0, 1]))]]);
    const at = r.pick([0, 0, r.int(1, 40)]);
    more.push({ frame: at, words: [end[0], a.name, ...end.slice(1)] });
    // play() with no name: resumes a state stopped short of its end, else plays it again.
    if (r.chance(0.4)) more.push({ frame: at + r.int(0, 40), words: ['play'] });
  }
  if (r.chance(0.25)) {
    const a = r.pick(animations).name;
    const at = r.int(0, 30);
    more.push({ frame: at, words: ['play', a, String(r.pick([0, 1]))] });
    more.push({ frame: at + r.int(0, 10), words: ['fadeIn', a, String(r.pick([0, 0.1, 0.3])), '-1', '0', r.pick(['g', 'h']), r.pick(['0', '0', '1', '4'])] });
    if (r.chance(0.8)) more.push({ frame: at + r.int(0, 30), words: ['stop', a] });
  }
  for (const c of more) if (!without.includes(c.words[0])) commands.push(c);
}

// ---- pose shapes: inherit flags, negative scales, weighted meshes, constraints, flips ----
// Drawn from a stream of their own, so the armatures and scripts above stay as they were.
const hasPartialConstraint = (json) => (json.armature[0].ik || []).some((k) => k.weight !== undefined && k.weight < 1);
const inheritFlags = ['inheritTranslation', 'inheritRotation', 'inheritScale', 'inheritReflection'];
function addInheritFlags(r, bones) {
  for (const b of bones.slice(1)) {
    for (const flag of inheritFlags) if (r.chance(0.2)) b[flag] = false;
    // Mirrored parents: a scale of -1 on one axis, the other or both.
    if (r.chance(0.3)) Object.assign(b.transform, r.pick([{ scX: -1 }, { scY: -1 }, { scX: -1, scY: -1 }, { scX: r.round(-2, 2), scY: r.round(-2, 2) }]));
  }
}
// A chain: parent p under some bone, its children (a sibling and the chain's child) in
// either order, a tip on the child, and a target; lengths and places may be zero.
function addConstraint(r, bones, animations, n) {
  const p = { name: `ikp${n}`, parent: r.pick(bones).name, length: r.pick([0, 10, 30, r.int(0, 40)]),
    transform: { x: r.round(-20, 20), y: r.round(-20, 20), skX: r.round(-90, 90) } };
  p.transform.skY = p.transform.skX;
  const c = { name: `ikc${n}`, parent: p.name, length: r.pick([0, 10, 30, r.int(0, 40)]),
    transform: r.chance(0.3) ? {} : { x: r.chance(0.7) ? p.length : r.round(-20, 40), y: r.chance(0.7) ? 0 : r.round(-10, 10) } };
  // The editor does not let a constrained bone drop its rotation's inheritance.
  for (const flag of ['inheritTranslation', 'inheritScale', 'inheritReflection']) if (r.chance(0.25)) c[flag] = false;
  const sib = { name: `iks${n}`, parent: p.name, length: 5, transform: { x: r.round(0, 20), y: r.round(-5, 5) } };
  const tip = { name: `ikt${n}`, parent: c.name, transform: { x: c.length } };
  const target = { name: `ikg${n}`, parent: r.chance(0.7) ? 'root' : p.parent,
    transform: r.chance(0.2) ? { x: p.transform.x, y: p.transform.y } : { x: r.round(-40, 40), y: r.round(-40, 40) } };
  bones.push(...(r.chance(0.5) ? [p, sib, c, tip] : [p, c, sib, tip]), target);
  const chain = r.chance(0.7) ? 1 : 0;
  const ik = { name: `ik${n}`, bone: c.name, target: target.name, chain, bendPositive: r.chance(0.5) };
  if (r.chance(0.5)) ik.weight = r.pick([0.5, 0.25, r.round(0, 1)]);
  // The target and the chain's parent move in some animations; in others they stand still.
  for (const a of animations) {
    if (!a.duration || !r.chance(0.5)) continue;
    a.bone.push({ name: target.name, translateFrame: frames(r, a.duration, () => ({ x: r.round(-30, 30), y: r.round(-30, 30) })) });
    if (r.chance(0.5)) a.bone.push({ name: p.name, rotateFrame: frames(r, a.duration, () => ({ rotate: r.round(-180, 180) })) });
  }
  return ik;
}
// A mesh weighted to two or three bones: its vertices in the armature's space.
function addWeightedMesh(r, bones, slots, skinSlots) {
  const used = [...new Set(Array.from({ length: r.int(1, 3) }, () => r.int(0, bones.length - 1)))];
  const weights = [];
  for (let v = 0; v < 4; v++) {
    const share = r.round(0, 1);
    weights.push(...(used.length === 1 ? [1, used[0], 1] : [2, used[0], share, used[1], 1 - share]));
  }
  const bonePose = used.flatMap((i) => [i, 1, 0, 0, 1, r.round(-10, 10), r.round(-10, 10)]);
  const slot = { name: 'w', parent: r.pick(bones).name };
  slots.push(slot);
  skinSlots.push({ name: 'w', display: [
    ...(r.chance(0.5) ? [{ name: 'a', type: 'image' }] : []),
    { type: 'mesh', name: 'bent', path: 'bent', vertices: [-20, -20, 20, -20, 20, 20, -20, 20], uvs: [0, 0, 1, 0, 1, 1, 0, 1],
      triangles: [0, 1, 2, 0, 2, 3], weights, slotPose: [1, 0, 0, 1, 0, 0], bonePose }] });
}
export function addPoseShapes(r, json) {
  const armature = json.armature[0];
  const { bone: bones, slot: slots, animation: animations } = armature;
  const skinSlots = armature.skin[0].slot;
  if (r.chance(0.6)) addInheritFlags(r, bones);
  if (r.chance(0.5)) {
    const ik = Array.from({ length: r.int(1, 2) }, (_, n) => addConstraint(r, bones, animations, n));
    armature.ik = ik;
  }
  if (r.chance(0.4)) addWeightedMesh(r, bones, slots, skinSlots);
  for (const slot of slots) if (r.chance(0.2)) slot.parent = r.pick(bones).name;
}
// ---- reach shapes: a chain's target a hair short of the chain's full reach, where the bend
// is the angle of a cosine next to 1 and roundings show most. Drawn from a stream of their
// own, after the pose shapes. ----
function placeTargetAtReach(r, bones, ik) {
  const byName = (name) => bones.find((b) => b.name === name);
  const c = byName(ik.bone), p = c && byName(c.parent), target = byName(ik.target);
  if (!p || !target || !p.transform || p.transform.scX !== undefined || p.transform.scY !== undefined) return;
  const x = c.transform.x || 0, y = c.transform.y || 0;
  const upper = Math.hypot(x, y);
  // (A child of no length would aim from next to the target, a point onto itself.)
  if (upper === 0 || !c.length) return;
  const reach = upper + c.length - r.pick([0.001, 0.01, 0.02, 0.1]);
  const angle = (p.transform.skX || 0) * Math.PI / 180 + Math.atan2(y, x);
  target.parent = p.parent;
  target.transform = { x: p.transform.x + reach * Math.cos(angle), y: p.transform.y + reach * Math.sin(angle) };
}
export function addReachShapes(r, json) {
  const armature = json.armature[0];
  for (const ik of armature.ik || []) {
    if (!r.chance(0.3) || ik.chain !== 1) continue;
    placeTargetAtReach(r, armature.bone, ik);
    // The target stays where it is; the chain's parent may still turn about its origin.
    for (const a of armature.animation) a.bone = a.bone.filter((t) => t.name !== ik.target);
  }
}

// ---- resume shapes: play() with no name while a stopped state still fades in or out, and
// once the last state played has faded out and gone with others left behind it on other
// layers. Drawn from the reach shapes' stream, after them. ----
export function addResumeCommands(r, json, commands, without = []) {
  const names = json.armature[0].animation.map((a) => a.name);
  const more = [];
  const at = r.int(0, 30);
  if (r.chance(0.3)) {
    // Stopped, then faded out, and played before or after the fade ends.
    const a = r.pick(names);
    more.push({ frame: at, words: ['gotoAndStopByTime', a, String(r.round(0, 1))] });
    more.push({ frame: at + r.int(0, 5), words: ['fadeOut', a, String(r.pick([0.05, 0.1, 0.3]))] });
    more.push({ frame: at + r.int(1, 12), words: ['play'] });
  }
  if (r.chance(0.3)) {
    // States left stopped on two layers, a third faded in over them and out again.
    const [low, high, over] = [r.pick(names), r.pick(names), r.pick(names)];
    more.push({ frame: at, words: ['fadeIn', low, '0', '-1', '0', 'g', '0'] }, { frame: at, words: ['stop', low] });
    more.push({ frame: at + 1, words: ['fadeIn', high, String(r.pick([0, 0.3])), '-1', '1', 'h', '0'] });
    if (r.chance(0.7)) more.push({ frame: at + r.int(1, 3), words: ['stop', high] });
    more.push({ frame: at + 3, words: ['fadeIn', over, '0', '-1', String(r.int(0, 1)), 'k', '0'] });
    more.push({ frame: at + 4, words: ['fadeOut', over, String(r.pick([0.05, 0.2]))] });
    more.push({ frame: at + r.int(5, 15), words: ['play'] });
  }
  for (const c of more) if (!without.includes(c.words[0])) commands.push(c);
}

// Flips at some frames of the script.
export function addFlips(r, script) {
  if (!r.chance(0.4)) return;
  const frame = () => r.int(0, Math.max(0, script.frames - 1));
  for (let i = 0, n = r.int(1, 3); i < n; i++) script.commands.push({ frame: frame(), words: [r.pick(['flipX', 'flipY']), String(r.int(0, 1))] });
  script.commands.sort((a, b) => a.frame - b.frame);
}
// Parts the shrinker may take away: constraints, inherit flags, negative scales.
function poseParts(json) {
  const armature = json.armature[0];
  const out = (armature.ik || []).map((_, i) => [armature.ik, i]);
  for (const b of armature.bone) {
    for (const k of [...inheritFlags, 'scX', 'scY']) {
      if (k in b) out.push([b, k]);
      else if (b.transform && k in b.transform) out.push([b.transform, k]);
    }
  }
  return out;
}
// The pose shapes a case still has, for its class key.
function poseKinds(json) {
  const armature = json.armature[0];
  const kinds = [];
  if ((armature.ik || []).length) kinds.push(hasPartialConstraint(json) ? 'ik<1' : 'ik');
  if (armature.bone.some((b) => inheritFlags.some((f) => b[f] === false))) kinds.push('inherit');
  if (armature.bone.some((b) => b.transform && (b.transform.scX < 0 || b.transform.scY < 0))) kinds.push('mirror');
  if (((armature.skin || [])[0]?.slot || []).some((s) => s.display.some((d) => d.weights))) kinds.push('weighted');
  return kinds;
}
function takeAwayPosePart(json, i) {
  const [holder, key] = poseParts(json)[i] || [];
  if (!holder) return null;
  if (Array.isArray(holder)) holder.splice(key, 1);
  else delete holder[key];
  return json;
}

// ---- play scripts: "FRAME:COMMAND ARGS" before that frame's advance ----
// without: commands left out.
export function generateScript(r, animations, without = []) {
  const commands = [];
  const anim = () => r.pick(animations);
  const fade = () => r.pick([0, 0, 0.1, 0.25, 0.5, 1 / 60, r.round(0, 0.6)]);
  let frame = 0;
  for (let i = 0, n = r.int(1, 7); i < n; i++) {
    const choice = r.next();
    let words;
    if (i === 0 || choice < 0.25) words = ['play', anim(), String(r.pick([-1, 0, 1, 2]))];
    else if (choice < 0.55) {
      words = ['fadeIn', anim(), String(fade()), String(r.pick([-1, 0, 1, 2])), String(r.int(0, 2)),
        r.pick(['-', 'g', 'h']), String(r.pick([0, 1, 2, 3, 4, 5]))];
      if (words[5] === '-') words.splice(5, 2);
    } else if (choice < 0.65) words = ['weight', anim(), String(r.pick([0, 0.5, 1, r.round(0, 1)]))];
    else if (choice < 0.72) words = ['fadeOut', anim(), String(fade())];
    else if (choice < 0.78) words = ['timeScale', String(r.pick([0, 0.5, 2, 1, -1]))];
    else if (choice < 0.84) words = ['stateTimeScale', anim(), String(r.pick([0, 0.5, 2, -1]))];
    else if (choice < 0.9) words = ['gotoAndPlayByTime', anim(), String(r.round(0, 2)), String(r.pick([-1, 0, 1]))];
    else if (choice < 0.95) words = ['gotoAndStopByTime', anim(), String(r.round(0, 2))];
    else words = ['stop'];
    if (!without.includes(words[0])) commands.push({ frame, words });
    frame += r.chance(0.3) ? 0 : r.int(1, 30);
  }
  return { commands, frames: r.int(30, 90) };
}
export const sequenceText = (commands) => commands.map((c) => `${c.frame}:${c.words.join(' ')}`).join(';');

// ---- playing both ----
let tool = path.join(root, 'build/bin/kite-dragonbones');
let workDir = null;
function writeCase(json) {
  workDir ||= fs.mkdtempSync(path.join(os.tmpdir(), 'kite-dragonbones-fuzz-'));
  const file = path.join(workDir, 'case_ske.json');
  fs.writeFileSync(file, JSON.stringify(json));
  return file;
}
function run(command, args) {
  const r = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 256 << 20 });
  return r.status === 0 ? { text: r.stdout } : { error: `exit ${r.status} ${r.signal || ''} ${(r.stderr || '').trim().slice(0, 200)}` };
}
const hasChildren = (json) => json.armature.length > 1;
// oracleOptions.poseEveryBone: every bone posed afresh before each advance (a known
// difference's test).
function oracle(file, c, oracleOptions = {}) {
  try {
    return { text: peer.playText(file, 'arm', sequenceText(c.commands), c.frames,
      { children: hasChildren(c.json), slotMatrices: true, ...oracleOptions }) };
  } catch (e) {
    return { error: String(e && e.message) };
  }
}
// oursEdit: a change to our text before comparing (a known difference's test).
function mismatchOf(c, oursEdit = (text) => text, oracleOptions = {}) {
  const file = writeCase(c.json);
  const args = ['play', file, 'arm', '--seq', sequenceText(c.commands), '--frames', String(c.frames), '--slot-matrices',
    ...(hasChildren(c.json) ? ['--children'] : [])];
  const o = oracle(file, c, oracleOptions);
  if (o.error) return { skipped: o.error };
  const k = run(tool, args);
  if (k.error) return { mismatch: { frame: -1, oracle: '', ours: k.error, kind: 'failure' } };
  k.text = oursEdit(k.text, o.text);
  const m = compare(withoutOffsets(o.text), withoutOffsets(k.text)) || offsetMismatch(o.text, k.text);
  return m ? { mismatch: { ...m, kind: (m.oracle || m.ours).split(' ')[0] } } : {};
}

// The slot lines' colour offsets (their last four numbers) compared apart, within one unit:
// the format keys them as whole numbers and ours keeps them whole between keys.
const offsetPattern = /^(slot .* color(?: \S+){4})((?: \S+){4})((?: matrix(?: \S+){6})?)$/gm;
const withoutOffsets = (text) => text.replace(offsetPattern, '$1$3');
function offsetMismatch(expected, actual) {
  const e = [...expected.matchAll(offsetPattern)], a = [...actual.matchAll(offsetPattern)];
  for (let i = 0; i < Math.min(e.length, a.length); i++) {
    const x = e[i][2].trim().split(' ').map(Number), y = a[i][2].trim().split(' ').map(Number);
    if (x.some((v, k) => !(Math.abs(v - y[k]) < 1))) return { frame: -1, oracle: e[i][0], ours: a[i][0] };
  }
  return null;
}

// ---- shrinking: fewer frames, commands, animations' timelines and frames ----
function timelines(json) {
  const out = [];
  for (const a of json.armature[0].animation) {
    for (const group of ['bone', 'slot']) {
      for (const t of a[group] || []) for (const k of Object.keys(t)) if (k !== 'name') out.push([t, k]);
    }
    for (const k of ['ffd', 'zOrder', 'frame']) if (a[k]) out.push([a, k]);
  }
  return out;
}
export function shrink(c, kind, budget) {
  const s = new Shrinker(c, kind, budget, mismatchOf);
  if (!s.m) return s.result;
  let progress = true;
  while (progress && !s.spent) {
    progress = s.cutFrames();
    for (let i = s.best.commands.length - 1; i >= 0; i--) {
      progress = s.attempt((x) => { x.commands.splice(i, 1); return x.commands.length ? x : null; }) || progress;
    }
    for (let i = timelines(s.best.json).length - 1; i >= 0; i--) {
      progress = s.attempt((x) => { const [t, k] = timelines(x.json)[i] || []; if (!t) return null; delete t[k]; return x; }) || progress;
    }
    for (let i = poseParts(s.best.json).length - 1; i >= 0; i--) {
      progress = s.attempt((x) => (takeAwayPosePart(x.json, i) ? x : null)) || progress;
    }
  }
  return s.result;
}

// ---- driving ----
function parseArgs(argv) {
  return parseCommonArgs(argv, { without: [], shrinkBudget: 150, shrinkLimit: 20 }, (o, a, next) => {
    if (a === '--tool') tool = path.resolve(next());
    else if (a === '--without') o.without = next().split(',');
    else return false;
    return true;
  });
}
export function makeCase(seed, index, without) {
  const r = new Random(caseSeed(seed, index));
  const json = generateArmature(r);
  const script = generateScript(r, json.armature[0].animation.map((a) => a.name), without);
  // The pose shapes come from a stream of their own; the animation and state shapes follow the
  // script's draws.
  const shapes = new Random(caseSeed(seed ^ 0x5a17, index));
  addPoseShapes(shapes, json);
  const reach = new Random(caseSeed(seed ^ 0x7eac, index));
  addReachShapes(reach, json);
  addAnimationShapes(r, json);
  addStateCommands(r, json, script.commands, without);
  addResumeCommands(reach, json, script.commands, without);
  openOnKeyOfNoDuration(r, json.armature[0]);
  if (!without.includes('flipX')) addFlips(shapes, script);
  return { json, commands: script.commands, frames: script.frames };
}
function runRange(o) {
  const results = { cases: 0, skipped: 0, mismatches: [] };
  for (let i = o.first; i < o.first + o.cases; i++) {
    const c = makeCase(o.seed, i, o.without);
    const r = mismatchOf(c);
    results.cases++;
    if (r.skipped) { results.skipped++; continue; }
    if (!r.mismatch) continue;
    // Shrinking costs hundreds of plays: past the first few mismatches a case stays whole.
    const small = shrink(c, r.mismatch.kind, results.mismatches.length < o.shrinkLimit ? o.shrinkBudget : 0);
    const m = small.m || r.mismatch;
    const known = knownDifferences.find((k) => k.test(m, small.c));
    const kinds = [...new Set([...timelines(small.c.json).map(([, k]) => k), ...poseKinds(small.c.json)])].sort();
    const words = [...new Set(small.c.commands.map((x) => x.words[0]))].sort();
    results.mismatches.push({ index: i, known: known ? known.name : null, key: `${m.kind} | ${kinds.join(',')} | ${words.join(',')}`,
      frames: small.c.frames, sequence: sequenceText(small.c.commands), json: small.c.json, oracle: m.oracle, ours: m.ours, frame: m.frame });
  }
  return results;
}
async function main() {
  const o = parseArgs(process.argv.slice(2));
  return drive(o, { script: fileURLToPath(import.meta.url), tool, runRange,
    cleanup: () => { if (workDir) fs.rmSync(workDir, { recursive: true, force: true }); },
    workerArgs: ['--without', o.without.join(','), '--tool', tool], reportOptions: { title: 'dragonbones fuzz', oracleName: 'the oracle', skeletonSuffix: '_ske.json' } });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) process.exitCode = await main();
