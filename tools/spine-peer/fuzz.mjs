// Differential fuzzer of the Spine animation state: seeded random skeletons (every timeline
// kind and curve) and random playback scripts, played by `kite-spine play` and by the
// reference runtime (peer.mjs, a black box), compared bone by bone, slot by slot and event by
// event each frame. A mismatch is shrunk to its smallest script and skeleton and written out.
//   node fuzz.mjs [--cases N] [--seed S] [--first K] [--kinds rotate,translate,...] [--without additive,seek,...]
//                 [--tool build/bin/kite-spine] [--out DIR] [--jobs J] [--quiet] [--shrink-limit N]
//                 [--baseline FILE] [--write-baseline FILE]
// Exit status: 0 when every mismatch is of a class listed in knownDifferences, 1 otherwise,
// 77 when the reference runtime is not installed (npm ci here).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { Random, caseSeed, compare, clone, drive, Shrinker, parseArgs as parseCommonArgs } from '../peer-fuzz/fuzz-common.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');

let peer;
try {
  peer = await import('./peer.mjs');
} catch (e) {
  process.stderr.write(`fuzz: the reference runtime is not installed (npm ci in ${here}): ${e.message}\n`);
  process.exit(process.env.CI ? 1 : 77);
}

export const allKinds = ['rotate', 'translate', 'scale', 'shear', 'color', 'twoColor', 'attachment', 'deform',
  'drawOrder', 'event', 'ik', 'transform', 'path'];

// Mismatch classes kept on purpose, each with the published documentation's argument. A
// shrunk case whose signature a test accepts is counted as known, not as a failure.
export const knownDifferences = [
  {
    name: 'shear a local transform constraint gave kept from frame to frame',
    // A bone posed by a local, absolute transform constraint, in a skeleton whose update
    // order holds a constraint after it: the reference runtime keeps the shear the
    // constraint gave the bone from one pose to the next, so the bone's shear creeps towards
    // the target's while nothing animates and the clock stands still, and a shear timeline
    // keying the bone takes the constraint's shear away. The runtimes guide ("Runtime
    // Skeletons", World transforms) has the world transforms computed from the local
    // transforms, root first, each time the skeleton is posed: a pose of the local transforms
    // (the set-up pose, the animations applied) and the constraints, nothing carried from the
    // pose before, so posing twice at one time gives one pose; ours poses it so. Told apart by
    // two plays: with the clock stopped at 0 (the set-up pose, or the case's first commands
    // held at a time scale of 0; a constraint whose shear comes from its keys only is given
    // its first keyed shear mix as its set-up one for this play, and a mix of 1, which takes
    // the kept shear all the way to the target's in the first pose so nothing is left to
    // creep, is halved for another) the reference runtime's pose changes from frame to frame
    // while ours does not, and with the local constraints' shear mix at 0 the case matches.
    // A bone whose shear is keyed (the constraint's bone or its target) is given that shear
    // anew each pose, so for a third play its first keyed shear is its set-up one; the skin
    // the case starts with is put on in the still plays, so bones and constraints only a skin
    // brings are there.
    test: (sig, c, m) => m.kind === 'b' && givesLocalShear(c)
      && [c, withKeyedShearAsSetup(c), withLocalShearMixes(c, (mix) => mix / 2), withKeyedBoneShearAsSetup(c)]
        .some(creepsWhileStill)
      && !mismatchOf(withLocalShearMixes(c, () => 0)).mismatch,
  },
  {
    name: 'attachment keys of an animation mixing out on an upper track, its first key passed during the mix',
    // An animation mixing out on a track above the first, whose attachment timeline had not
    // reached its first key when the mix began: the reference runtime shows that timeline's
    // keys as the mix passes them and keeps the last one after the mix, though an animation
    // mixing out whose first key had passed before the mix (or one on the first track) has
    // its slot put back to the set-up attachment. The API reference (TrackEntry
    // attachmentThreshold) says that while the mix percentage is below the attachment
    // threshold attachment timelines of the animation being mixed out are applied, and that
    // the default 0 means they are not applied while it is mixed out; ours applies none, on
    // every track. Told apart by a second play: the case differs only in a slot's attachment,
    // plays a track above the first, and matches once every attachment timeline starts with
    // a key at 0 to the slot's set-up attachment (so no first key is still ahead when a mix
    // begins), which shows the same set-up attachment the first key's absence would.
    test: (sig, c, m) => m.kind === 's' && onlyAttachmentDiffers(m) && playsUpperTrack(c)
      && !mismatchOf(withSetupAttachmentKeys(c)).mismatch,
  },
  {
    name: 'additive values piling up on bones nothing sets each frame',
    // Additive entries on upper tracks over bone properties that nothing on the first track
    // keys (no entry there, or its animations key other bones or other properties of them):
    // each frame adds the keyed values to what the bones held the frame before, so their
    // local rotations, positions and scales grow without end (thousands of degrees within a
    // second), and the reference runtime, computing in doubles, and ours, in single
    // precision, round the ever larger sums apart. The API reference (MixBlend add) says add
    // is meant for animations layered on top of others, not the first applied, and that the
    // properties additive animations set must be set manually or by another animation
    // first, else their values increase continually each time the additive animations are
    // applied: a pose without a bound, whose last digits no runtime promises. Told apart by
    // a second play that sets those properties first, as the reference says must be done:
    // each animation played on the first track plays as a copy that also keys, to the
    // set-up pose, every bone property it leaves unkeyed, and the first track loops an
    // animation keying every bone to its set-up pose where it would be empty (no entry
    // played there, after it was cleared, or after an entry's track end, where the API
    // reference, TrackEntry trackEnd, has the track cleared); with that the case matches. The properties
    // the first track's animations key stay as they were, so a fault in those still shows.
    test: (sig, c, m) => m.kind === 'b' && c.commands.some(({ words }) => words.includes('additive') && !playsOnTrack(words, '0'))
      && !mismatchOf(withSetupPoseBelow(c)).mismatch,
  },
  {
    name: 'a bone keyed to one angle by two entries, mixed at an alpha below one',
    // Two entries (two tracks, or the two sides of a mix) key a bone to the same angle, and
    // the upper one is mixed in at an alpha or mix below one: the two rotations it mixes
    // between are equal. The API reference (TrackEntry resetRotationDirections, and
    // shortestRotation in later versions) says mixing finds a rotation between two others
    // the short way or the long way around, chooses the short way the first time and
    // remembers that direction for the rest of the mix; the runtime authors' notes on
    // rotation mixing say the same (either direction could be considered correct, the
    // shortest is picked and kept). Between two equal angles neither way is shorter: the
    // reference runtime takes the way from the sign of what its doubles leave of the
    // difference (a rounding near 1e-14, or exactly nothing), a residue of how the lower
    // entry's arithmetic rounded, not of the animation, and turns the bone by the mix's
    // alpha of a whole turn, keeps the last way, or stops, by that residue. Ours, in
    // single precision, cannot see that residue. Told apart by two plays: with each entry
    // given its own copy of its animation whose rotate keys are moved by an angle of its
    // own (no two entries key one angle) the case matches, and with every copy moved by
    // one same angle (the angles still alike) it still mismatches for one of a few such
    // angles (each moves the residue, which may then happen to be nothing; eight, as the
    // residue of some cases comes out nothing for three angles in a row, and four more of
    // hundred-thousandths of a degree, as in some cases it takes the same sign for every
    // angle of the eight and changes it at such a hair's width). Mixes set between two
    // animations are set between their copies.
    test: (sig, c, m) => m.kind === 'b' && hasRotateKeys(c)
      && c.commands.some(({ words }) => words.some((w) => /^(alpha|mix)=/.test(w)) || words[0] === 'empty'
        || words[0] === 'add-empty' || words[0] === 'empties' || words[0] === 'mix' || words[0].startsWith('defaultMix'))
      && !mismatchOf(withOwnRotateCopies(c, (i) => 0.37 * (i + 1))).mismatch
      && [0.37, 0.61, 1.13, 1.79, 2.53, 3.31, 4.07, 5.21, 1e-5, -1e-4, 3e-5, -3e-5]
        .some((d) => !!mismatchOf(withOwnRotateCopies(c, () => d)).mismatch)
      && !!mismatchOf(withRotateKeysLater(c, 1e-3)).mismatch,
  },
  {
    name: 'a pose worked back through a world transform without area, which the reference runtime takes from its rounding',
    // A bone posed by a constraint near a bone (itself, an ancestor, or a bone of its IK
    // constraint) whose world transform has no area: a scale of 0, set up, keyed, or met as a
    // key or a mix passes it, flattens that bone's axes onto one line. The API reference has
    // the IK constraint turn its bones so the tip of the last is as close to the target as
    // possible, the target given in world coordinates (IkConstraint apply), and the applied
    // transform worked back from the world transform once a constraint has changed it (Bone
    // updateAppliedTransform, which notes that some of it is ambiguous in the world
    // transform: a scale of -1,-1 or a rotation of 180 degrees). Both take a world point or
    // transform into a parent's coordinates, and a transform without area has no inverse to
    // take them there. The reference runtime divides by what its doubles leave of the zero
    // area (a rounding residue near 1e-17, or the scale a frame's time a hair past a key to 0
    // leaves, of either sign), so its pose is that residue amplified: a stretch of 1e14, a
    // turn one way or the other, or NaN when the residue happens to be nothing; ours, in
    // single precision, is left other residues, or none (NaN). Where its cosine of a quarter
    // turn decides (a residue of one sign and size), ours carries the same and matches. Told
    // apart by replays of the reference runtime alone: at the frame that bone's world
    // transform has no area (a determinant below a ten-thousandth of its longer axis's squared
    // length, or not a number), and with every scale moved by a millionth either way, or by
    // parts in ten million with every angle moved by millionths of a degree, all far below the
    // comparison's tolerance, its own line for the bone moves past the tolerance in one of
    // them: a pose no runtime can be held to.
    test: (sig, c, m) => m.kind === 'b' && underConstrainedBone(c, m) && referenceFlatAndNudgeable(c, m),
  },
  {
    name: 'an IK constraint solved through a scale of 0',
    // A bone an IK constraint turns (or a bone below one, or one a transform constraint poses
    // from such a bone), in a skeleton where a scale of 0
    // collapses an axis of the chain: the set-up or a key scales a bone to 0 on one axis, or
    // two keys pass through 0 between them. The API reference (IkConstraint) says the
    // constraint adjusts the rotation of its one or two bones so the tip of the last bone is
    // as close to the target as possible. Through a collapsed axis that does not pick one
    // rotation: a child of no length has its tip at its origin whichever way it bends, and a
    // parent without area sends every rotation of its child onto one line, so many rotations
    // come equally close. The runtime authors' notes on transform inheritance (the forum
    // thread on inherited rotation under a negative parent scale) add that rotation and shear
    // cannot be had back from a matrix multiplied by a zero scale, and that just about
    // everything falls apart with zero scale. The reference runtime takes its answer from
    // what its doubles leave of a difference that is 0 in exact arithmetic (a determinant, or
    // a reach minus a distance): the sign of a rounding, or an exact 0 dividing. Ours, in
    // single precision, rounds elsewhere. Told apart by two plays: with the IK mixes at 0 the
    // case matches, and the reference runtime's own pose jumps when every bone's set-up
    // rotation is nudged by a ten-thousandth of a degree, which moves a pose that depends on
    // its input far less than the comparison's tolerance. Cases with an additive entry, and
    // lines with a value not finite or beyond 1e4 on either side, are not of this class:
    // values piling up or running away have causes of their own, left to be told apart.
    test: (sig, c, m) => m.kind === 'b' && moderateValues(m) && !c.commands.some(({ words }) => words.includes('additive'))
      && (c.json.ik || []).length > 0 && hasScaleThroughZero(c)
      && (belowIk(c, m) || followsBelowIk(c, m)) && !mismatchOf(withoutIk(c)).mismatch && oracleJumpsWhenNudged(c, m),
  },
  {
    name: 'an IK constraint whose child has no length, softened to its full reach',
    // A two-bone IK constraint whose child bone has no length, with a softness (set up or
    // keyed) and its target beyond the softness's reach. The API reference (IkConstraint
    // softness) gives softness as the distance from the bones' maximum reach at which their
    // rotation slows; a target farther off is brought in to the full reach, which with a
    // child of no length is the parent's length exactly. The bend between the two bones is
    // then what is left of the distance beyond that reach (nothing, in exact arithmetic)
    // divided by the child's length (nothing): whether the child lies straight or folded
    // back is the sign of a rounding, the reference runtime's doubles leaving one of either
    // sign, ours another (or exactly nothing, where ours folds). The parent's pose is the
    // same both ways; a bone a transform constraint poses from the child follows it. Told
    // apart by two plays: with every IK softness at 0 the case matches, and so it does with
    // each such child given a length of a thousandth, which leaves the bend an answer
    // (straight) and moves the pose far less than the tolerance.
    test: (sig, c, m) => m.kind === 'b' && (belowIk(c, m) || followsBelowIk(c, m)) && softensChildWithoutLength(c)
      && !mismatchOf(withoutIkSoftness(c)).mismatch && !mismatchOf(withIkChildLength(c, 1e-3)).mismatch,
  },
];
// Whether a two-bone IK constraint has a child of no length and a softness, set up or keyed.
function softensChildWithoutLength(c) {
  const lengths = new Map(c.json.bones.map((b) => [b.name, b.length || 0]));
  return (c.json.ik || []).some((k) => (k.bones || []).length === 2 && lengths.get(k.bones[1]) === 0
    && ((k.softness || 0) > 0 || Object.values(c.json.animations).some((a) => ((a.ik || {})[k.name] || []).some((key) => (key.softness || 0) > 0))));
}
// The case with every two-bone IK constraint's child of no length given the length given.
function withIkChildLength(c, length) {
  const x = clone(c);
  const children = new Set((x.json.ik || []).filter((k) => (k.bones || []).length === 2).map((k) => k.bones[1]));
  for (const b of x.json.bones) if (children.has(b.name) && !b.length) b.length = length;
  return x;
}
// The case with every IK softness at 0, in the set-up pose and in the keys.
const withoutIkSoftness = (c) => withIkValue(c, 'softness', 0);
// Whether the mismatching bone is one a constraint poses, or a descendant of one.
function underConstrainedBone(c, m) {
  const constrained = new Set(['ik', 'transform', 'path'].flatMap((k) => (c.json[k] || []).flatMap((x) => x.bones || [])));
  const byName = new Map(c.json.bones.map((b) => [b.name, b]));
  for (let b = c.json.bones[Number(m.oracle.split(' ')[1])]; b; b = byName.get(b.parent)) if (constrained.has(b.name)) return true;
  return false;
}
// Whether, at the mismatching frame, the reference runtime has the mismatching bone, one of
// its ancestors or a bone of its IK constraints without area, and its own line for the bone
// moves past the comparison's tolerance when the skeleton is nudged far below it.
function referenceFlatAndNudgeable(c, m) {
  const sequence = sequenceText(c.commands), frames = m.frame + 1;
  const frameOf = (json) => {
    const o = oracle(json, sequence, frames);
    return o.error ? null : o.text.split('\nframe ').pop().split('\n');
  };
  const lineOf = (lines, index) => (lines || []).find((l) => l.startsWith(`b ${index} `)) ?? null;
  const lines = frameOf(c.json), index = Number(m.oracle.split(' ')[1]);
  if (!lines || !lineOf(lines, index)) return false;
  // The bone, its ancestors, and the other bones of its IK constraints.
  const indexOf = new Map(c.json.bones.map((b, i) => [b.name, i]));
  const near = new Set();
  for (let i = index; i !== undefined; i = indexOf.get(c.json.bones[i].parent)) near.add(i);
  for (const ik of c.json.ik || []) {
    if ((ik.bones || []).includes(c.json.bones[index].name)) for (const name of ik.bones) near.add(indexOf.get(name));
  }
  if (![...near].some((i) => withoutArea(lineOf(lines, i)))) return false;
  const base = lineOf(lines, index);
  const nudged = [withScales(c, (v) => v + 1e-6), withScales(c, (v) => v - 1e-6),
    ...[1e-7, -2e-7, 3e-7].map((e) => withScales(c, (v) => v * (1 + e), 10 * e))];
  return nudged.some((x) => {
    const line = lineOf(frameOf(x.json), index);
    return line !== null && !!compare(base, line);
  });
}
// Whether a bone line's world transform (a, b, c, d, then the position) has no area: its
// determinant below a ten-thousandth of its longer axis's squared length, or not a number.
function withoutArea(line) {
  if (!line) return false;
  const [a, b, c, d] = JSON.parse(line.replace(/^b \d+ /, '').replace(/NaN|-?Infinity/g, 'null'));
  if (![a, b, c, d].every(Number.isFinite)) return true;
  return Math.abs(a * d - b * c) <= 1e-4 * Math.max(a * a + c * c, b * b + d * d);
}
// The case with every set-up and keyed scale mapped by scale, and every bone's set-up
// rotation turned by turn degrees.
function withScales(c, scale, turn = 0) {
  const x = clone(c);
  for (const b of x.json.bones) {
    b.scaleX = scale(b.scaleX ?? 1);
    b.scaleY = scale(b.scaleY ?? 1);
    b.rotation = (b.rotation || 0) + turn;
  }
  for (const a of Object.values(x.json.animations)) {
    for (const t of Object.values(a.bones || {})) {
      for (const k of t.scale || []) {
        k.x = scale(k.x ?? 1);
        k.y = scale(k.y ?? 1);
      }
    }
  }
  return x;
}
// Whether both lines hold finite values of moderate size only.
function moderateValues(m) {
  return [m.oracle, m.ours].every((line) => !/nan|inf/i.test(line || '')
    && ((line || '').match(/-?[\d.]+(?:e[-+]?\d+)?/gi) || []).every((v) => Math.abs(Number(v)) < 1e4));
}
// Whether a set-up scale or a scale key is 0 on an axis, or two neighbouring keys of an axis
// have opposite signs (the curve between them passes through 0).
function hasScaleThroughZero(c) {
  const axes = (v) => [v.scaleX ?? 1, v.scaleY ?? 1];
  if (c.json.bones.some((b) => axes(b).includes(0))) return true;
  return Object.values(c.json.animations).some((a) => Object.values(a.bones || {}).some((t) => {
    const keys = (t.scale || []).map((k) => [k.x ?? 1, k.y ?? 1]);
    return keys.some((k, i) => k.includes(0) || (i > 0 && (k[0] * keys[i - 1][0] < 0 || k[1] * keys[i - 1][1] < 0)));
  }));
}
// Whether the differing bone is one an IK constraint turns, or lies below one.
function belowIk(c, m) {
  const index = parseInt((m.oracle || m.ours).split(' ')[1], 10);
  const parents = new Map(c.json.bones.map((b) => [b.name, b.parent]));
  const turned = new Set((c.json.ik || []).flatMap((k) => k.bones));
  for (let name = (c.json.bones[index] || {}).name; name; name = parents.get(name)) if (turned.has(name)) return true;
  return false;
}
// Whether the differing bone, or an ancestor, is posed by a transform constraint whose target
// an IK constraint turns or lies below one (a rig may have the target below the bone itself).
function followsBelowIk(c, m) {
  const index = parseInt((m.oracle || m.ours).split(' ')[1], 10);
  const parents = new Map(c.json.bones.map((b) => [b.name, b.parent]));
  const turned = new Set((c.json.ik || []).flatMap((k) => k.bones));
  const below = (name) => { for (let n = name; n; n = parents.get(n)) if (turned.has(n)) return true; return false; };
  const followed = new Set((c.json.transform || []).filter((t) => below(t.target)).flatMap((t) => t.bones || []));
  for (let name = (c.json.bones[index] || {}).name; name; name = parents.get(name)) if (followed.has(name)) return true;
  return false;
}
// The case with every IK mix at 0, in the set-up pose and in the keys.
const withoutIk = (c) => withIkValue(c, 'mix', 0);
// The case with one field of every IK constraint, set up and keyed, at value.
function withIkValue(c, field, value) {
  const x = clone(c);
  for (const k of x.json.ik || []) k[field] = value;
  for (const a of Object.values(x.json.animations)) for (const keys of Object.values(a.ik || {})) for (const k of keys) k[field] = value;
  return x;
}
// Whether the reference runtime's pose of the differing bone differs beyond the comparison's
// tolerance between the case and plays whose set-up bone rotations are nudged by a few
// ten-thousandths of a degree.
function oracleJumpsWhenNudged(c, m) {
  const bone = `b ${(m.oracle || m.ours).split(' ')[1]} `;
  const plays = [0, 1e-4, -1e-4, 2e-4, -3e-4].map((nudge) => {
    const x = clone(c);
    for (const b of x.json.bones) b.rotation = (b.rotation || 0) + nudge;
    const o = oracle(x.json, sequenceText(x.commands), x.frames);
    return o.error ? null : o.text.split('\n').filter((l) => l.startsWith(bone)).join('\n');
  });
  if (plays.some((p) => p === null)) return false;
  return plays.some((p, i) => i > 0 && !!compare(plays[0], p));
}
function hasRotateKeys(c) {
  return Object.values(c.json.animations).some((a) => Object.values(a.bones || {}).some((t) => (t.rotate || []).length));
}
// The case with each command that plays an animation playing a copy of it of its own, every
// rotate key of the copy moved by offset(the command's index) degrees.
function withOwnRotateCopies(c, offset) {
  const x = clone(c);
  const copies = new Map();
  x.commands.forEach(({ words }, i) => {
    const at = words[0] === 'add' ? 1 : 0;
    const target = /^(\d+):([^:]+)(:loop)?$/.exec(words[at] || '');
    if (!target || !x.json.animations[target[2]]) return;
    const copy = clone(x.json.animations[target[2]]);
    for (const t of Object.values(copy.bones || {})) for (const k of t.rotate || []) k.angle = (k.angle || 0) + offset(i);
    const name = `${target[2]}~${i}`;
    x.json.animations[name] = copy;
    words[at] = `${target[1]}:${name}${target[3] || ''}`;
    copies.set(target[2], [...(copies.get(target[2]) || []), name]);
  });
  // A mix set between two animations is set between every copy of the one and of the other.
  x.commands = x.commands.flatMap(({ time, words }) => {
    if (words[0] !== 'mix' || words.length !== 4) return [{ time, words }];
    const from = copies.get(words[1]) || [words[1]], to = copies.get(words[2]) || [words[2]];
    return from.flatMap((a) => to.map((b) => ({ time, words: ['mix', a, b, words[3]] })));
  });
  return x;
}
// The case with every rotate key on a frame's time (a whole number of 1/60 s, after 0 and
// before its animation's end, where loops wrap and entries end) that the angle moves on from
// (not stepped) moved later by `delay` seconds, in every animation alike, unless that takes
// it up to the next key. Angles two
// entries key alike over a stretch of time stay alike, so a residue of equal angles still
// shows; a key a frame's time lands a hair past (the sum of the frame steps in double) no
// longer lies under that frame, so two angles equal only at that key, which the reference
// runtime tells apart by what the hair moves the lower one, are then apart by far more than
// a rounding, as they are in both runtimes. Those cases are not of the class of equal
// angles: with them matching here, they are not taken as known.
function withRotateKeysLater(c, delay) {
  const x = clone(c);
  const onFrame = (time) => Math.abs(time * 60 - Math.round(time * 60)) < 1e-3;
  for (const a of Object.values(x.json.animations)) {
    const end = animationEnd(a);
    for (const t of Object.values(a.bones || {})) {
      const keys = t.rotate || [];
      keys.forEach((k, i) => {
        const next = i + 1 < keys.length ? keys[i + 1].time || 0 : Infinity;
        if (k.time > 0 && k.time < end && k.curve !== 'stepped' && onFrame(k.time) && k.time + 2 * delay < next) k.time += delay;
      });
    }
  }
  return x;
}
// The track a command plays an animation on ("0:a1", "add 2:a0:loop ..."), or null.
function playTarget(words) {
  const at = words[0] === 'add' ? 1 : 0;
  const target = /^(\d+):([^:]+)(:loop)?$/.exec(words[at] || '');
  return target ? { at, track: target[1], animation: target[2], loop: target[3] || '' } : null;
}
function playsOnTrack(words, track) {
  const target = playTarget(words);
  return !!target && target.track === track;
}
const setupKeys = { rotate: { time: 0, angle: 0 }, translate: { time: 0, x: 0, y: 0 }, scale: { time: 0, x: 1, y: 1 },
  shear: { time: 0, x: 0, y: 0 } };
// The case with every bone property set each frame from the first track: each animation
// played there as a copy that also keys the properties it leaves unkeyed to the set-up pose,
// and an animation keying every bone to its set-up pose looping there from the start when
// nothing plays there, again after each clear of the first track, and queued to follow an
// entry there given a track end.
function withSetupPoseBelow(c) {
  const x = clone(c);
  let name = 'setup-pose';
  while (x.json.animations[name]) name += '-';
  const filled = (animation) => {
    const copy = clone(animation);
    copy.bones ||= {};
    for (const b of x.json.bones) {
      const timelines = (copy.bones[b.name] ||= {});
      for (const [kind, key] of Object.entries(setupKeys)) if (!(timelines[kind] || []).length) timelines[kind] = [{ ...key }];
    }
    return copy;
  };
  x.json.animations[name] = filled({});
  let firstTrackPlays = false;
  const commands = [];
  x.commands.forEach((command, i) => {
    commands.push(command);
    const { words } = command;
    const target = playTarget(words);
    if (target && target.track === '0' && x.json.animations[target.animation]) {
      const copy = `${target.animation}~${i}`;
      x.json.animations[copy] = filled(x.json.animations[target.animation]);
      words[target.at] = `0:${copy}${target.loop}`;
      firstTrackPlays = true;
      // An entry given a track end leaves the first track empty there: the set-up pose follows it.
      const end = words.find((w) => w.startsWith('end='));
      if (end) commands.push({ time: command.time, words: ['add', `0:${name}:loop`, `delay=${end.slice(4)}`, 'mix=0'] });
    } else if (words[0] === 'clear' && (words.length === 1 || words[1] === '0')) {
      commands.push({ time: command.time, words: [`0:${name}:loop`] });
    }
  });
  if (!firstTrackPlays) commands.unshift({ time: 0, words: [`0:${name}:loop`] });
  x.commands = commands;
  return x;
}
// Whether a slot line differs in its attachment name only (the other fields within rounding).
function onlyAttachmentDiffers(m) {
  const o = (m.oracle || '').split(' '), k = (m.ours || '').split(' ');
  if (o.length !== 6 || k.length !== 6 || o[4] === k[4]) return false;
  o.splice(4, 1);
  k.splice(4, 1);
  return !compare(o.join(' '), k.join(' '));
}
function playsUpperTrack(c) {
  return c.commands.some(({ words: [verb, arg] }) => /^[1-9]/.test(verb)
    || (verb === 'add' && /^[1-9]/.test(arg || '')) || ((verb === 'empty' || verb === 'add-empty') && /^[1-9]/.test(arg || '')));
}
// The case with each attachment timeline keyed at 0 to its slot's set-up attachment.
function withSetupAttachmentKeys(c) {
  const x = clone(c);
  const setup = new Map(x.json.slots.map((s) => [s.name, s.attachment ?? null]));
  for (const a of Object.values(x.json.animations)) {
    for (const [slot, timelines] of Object.entries(a.slots || {})) {
      const keys = timelines.attachment;
      if (keys && keys.length && (keys[0].time || 0) > 0) keys.unshift({ time: 0, name: setup.get(slot) ?? null });
    }
  }
  return x;
}
// Whether the reference runtime's bones move at all from the second to the third frame with
// the clock stopped, and ours stay: in the set-up pose, or with the case's first commands
// played at a time scale of 0 (where only a timeline gives the constraint its shear mix).
function creepsWhileStill(c) {
  const first = c.commands.filter((command) => command.time === 0);
  const skins = first.filter(({ words }) => words[0] === 'skin');
  return creepsWith(c, sequenceText([{ time: 0, words: ['delta', '0'] }, ...skins]))
    || (first.length > 0 && creepsWith(c, sequenceText([{ time: 0, words: ['speed', '0'] }, ...first])));
}
// The case with each bone a local shear constraint poses, and each such constraint's target,
// given its first keyed shear (of any animation) as its set-up shear, with the constraints'
// set-up mixes as withKeyedShearAsSetup gives them.
function withKeyedBoneShearAsSetup(c) {
  const x = withKeyedShearAsSetup(c);
  for (const name of new Set(localShearMixes(x).flatMap((t) => [...(t.bones || []), t.target]))) {
    const key = Object.values(x.json.animations).map((a) => a.bones?.[name]?.shear?.[0]).find(Boolean);
    const bone = x.json.bones.find((b) => b.name === name);
    if (key && bone) { bone.shearX = key.x || 0; bone.shearY = key.y || 0; }
  }
  return x;
}
// Only the bones those constraints pose are compared: another constraint may move a bone of
// its own at rest in both runtimes alike.
function creepsWith(c, sequence) {
  const posed = new Set(localShearMixes(c).flatMap((t) => t.bones || []));
  const lines = new Set(c.json.bones.flatMap((b, i) => (posed.has(b.name) ? [`b ${i} `] : [])));
  const frames = (text) => text.split('frame ').slice(2, 4)
    .map((f) => f.split('\n').filter((l) => lines.has(l.slice(0, l.indexOf(' ', 2) + 1))).join('\n'));
  const o = oracle(c.json, sequence, 3), k = ours(c.json, sequence, 3);
  if (o.error || k.error) return false;
  const [o1, o2] = frames(o.text), [k1, k2] = frames(k.text);
  // Exact: with the clock stopped a pose that carries nothing repeats to the last digit.
  return o1 !== o2 && k1 === k2;
}
// The local, absolute transform constraints that give shear, by their set-up mix or a key (a
// mix left out has the format's default, 1).
function localShearMixes(c) {
  const keyed = (name) => Object.values(c.json.animations)
    .some((a) => (a.transform?.[name] || []).some((k) => (k.shearMix ?? 1) !== 0));
  return (c.json.transform || []).filter((t) => t.local && !t.relative && ((t.shearMix ?? 1) || keyed(t.name)));
}
const givesLocalShear = (c) => localShearMixes(c).length > 0;
// The case with each such constraint whose set-up mix gives no shear given its first keyed
// shear mix as its set-up one, so the pose at rest shows what the constraint does with shear.
function withKeyedShearAsSetup(c) {
  const x = clone(c);
  for (const t of localShearMixes(x)) {
    if (t.shearMix ?? 1) continue;
    const keys = Object.values(x.json.animations).flatMap((a) => a.transform?.[t.name] || []);
    t.shearMix = keys.find((k) => (k.shearMix ?? 1) !== 0).shearMix ?? 1;
  }
  return x;
}
// The case with every shear mix of its local, absolute transform constraints, set up or
// keyed, given by mix(the mix).
function withLocalShearMixes(c, mix) {
  const x = clone(c);
  const names = new Set();
  for (const t of x.json.transform || []) if (t.local && !t.relative) { t.shearMix = mix(t.shearMix ?? 1); names.add(t.name); }
  for (const a of Object.values(x.json.animations)) {
    for (const [name, keys] of Object.entries(a.transform || {})) if (names.has(name)) for (const k of keys) k.shearMix = mix(k.shearMix ?? 1);
  }
  return x;
}

// ---- skeletons ----
const hex = (r, n = 4) => Array.from({ length: n }, () => r.int(0, 255).toString(16).padStart(2, '0')).join('');
const transformModes = ['normal', 'onlyTranslation', 'noRotationOrReflection', 'noScale', 'noScaleOrReflection'];

// Key times: on sampled frames (multiples of 1/60 s, where stepping and a sample meet) or anywhere.
function keyTimes(r) {
  const count = r.int(1, 4);
  const times = new Set(r.chance(0.7) ? [0] : []);
  while (times.size < count) times.add(r.chance(0.5) ? r.int(1, 36) / 60 : r.round(0.01, 0.8, 3));
  return [...times].map((t) => Math.round(t * 1e4) / 1e4).sort((a, b) => a - b);
}
function curve(r, key) {
  const c = r.int(0, 2);
  if (c === 1) key.curve = 'stepped';
  else if (c === 2) {
    key.curve = r.round(0, 1);
    key.c2 = r.round(-0.5, 1.5);
    key.c3 = r.round(0, 1);
    key.c4 = r.round(-0.5, 1.5);
  }
  return key;
}
function keys(r, fields) {
  return keyTimes(r).map((time) => curve(r, { time, ...fields() }));
}

export function generateSkeleton(r, kinds) {
  const on = (k) => kinds.includes(k);
  const bone = (name, parent) => {
    const b = { name, parent, length: r.int(5, 30), x: r.round(-20, 20), y: r.round(-20, 20), rotation: r.round(-180, 180) };
    if (r.chance(0.3)) { b.scaleX = r.round(0.5, 1.5); b.scaleY = r.round(-1.5, 1.5); }
    if (r.chance(0.2)) { b.shearX = r.round(-20, 20); b.shearY = r.round(-20, 20); }
    if (r.chance(0.15)) b.transform = r.pick(transformModes);
    return b;
  };
  const bones = [{ name: 'root' }, bone('a', 'root'), bone('b', 'a'), bone('c', 'b'), bone('t', 'root'),
    bone('p', 'root'), bone('q', 'p')];
  for (let i = 0, n = r.int(0, 2); i < n; i++) bones.push(bone(`x${i}`, r.pick(bones).name));
  const slots = [], attachments = {}, regionSlots = [], darkSlots = [];
  for (let i = 0, n = r.int(2, 4); i < n; i++) {
    const s = { name: `s${i}`, bone: r.pick(bones.slice(1)).name, color: hex(r), attachment: `r${i % 3}` };
    if (on('twoColor') && r.chance(0.5)) { s.dark = hex(r, 3); darkSlots.push(s.name); }
    if (r.chance(0.2)) s.attachment = undefined;
    slots.push(s);
    regionSlots.push(s.name);
    attachments[s.name] = {};
    for (const name of [`r${i % 3}`, `r${(i + 1) % 3}`]) {
      attachments[s.name][name] = { x: r.round(-5, 5), y: r.round(-5, 5), rotation: r.round(-90, 90), width: 16, height: 16 };
    }
  }
  if (on('deform')) {
    slots.push({ name: 'mesh', bone: 'c', attachment: 'm' });
    attachments.mesh = { m: { type: 'mesh', path: 'r0', uvs: [0, 0, 1, 0, 1, 1, 0, 1], triangles: [0, 1, 2, 2, 3, 0],
      vertices: [-8, -8, 8, -8, 8, 8, -8, 8], hull: 4, width: 16, height: 16 } };
  }
  const json = { skeleton: { hash: 'fuzz', spine: '3.8.99', width: 100, height: 100 }, bones, slots, skins: [] };
  if (on('ik')) {
    const two = r.chance(0.6);
    json.ik = [{ name: 'ik', order: 0, bones: two ? ['b', 'c'] : ['c'], target: 't', mix: r.round(0, 1),
      softness: r.chance(0.3) ? r.round(0, 10) : 0, bendPositive: r.chance(0.5), compress: r.chance(0.3),
      stretch: r.chance(0.3), uniform: r.chance(0.3) }];
  }
  if (on('transform')) {
    json.transform = [{ name: 'tc', order: 1, bones: ['q'], target: 'a', rotation: r.round(-90, 90), x: r.round(-10, 10),
      y: r.round(-10, 10), scaleX: r.round(-0.5, 0.5), scaleY: r.round(-0.5, 0.5), shearY: r.round(-20, 20),
      rotateMix: r.round(0, 1), translateMix: r.round(0, 1), scaleMix: r.round(0, 1), shearMix: r.round(0, 1),
      local: r.chance(0.3), relative: r.chance(0.3) }];
  }
  if (on('path')) {
    slots.push({ name: 'track', bone: 'root', attachment: 'line' });
    attachments.track = { line: { type: 'path', closed: false, constantSpeed: r.chance(0.7), lengths: [60, 120],
      vertexCount: 6, vertices: [-40, 0, -20, 20, 0, 20, 20, 20, 40, 0, 60, -20].map((v) => v + r.round(-5, 5)) } };
    json.path = [{ name: 'pc', order: 2, bones: ['p'], target: 'track', positionMode: r.pick(['fixed', 'percent']),
      spacingMode: r.pick(['length', 'fixed', 'percent']), rotateMode: 'tangent', rotation: r.round(-45, 45),
      position: r.round(0, 1), spacing: r.round(0, 10), rotateMix: r.round(0, 1), translateMix: r.round(0, 1) }];
  }
  json.skins = [{ name: 'default', attachments }];
  if (on('event')) json.events = { hit: { int: 3, float: 0.5, string: 'x' }, step: {} };
  json.animations = {};
  const animationCount = r.int(2, 4);
  for (let i = 0; i < animationCount; i++) {
    const a = {};
    const boneTimelines = {}, slotTimelines = {};
    const picked = kinds.filter(() => r.chance(0.45));
    if (!picked.length) picked.push(r.pick(kinds));
    for (const kind of picked) {
      if (['rotate', 'translate', 'scale', 'shear'].includes(kind)) {
        for (const b of bones.filter(() => r.chance(0.4))) {
          const fields = { rotate: () => ({ angle: r.round(-400, 400) }), translate: () => ({ x: r.round(-50, 50), y: r.round(-50, 50) }),
            scale: () => ({ x: r.round(-2, 2), y: r.round(-2, 2) }), shear: () => ({ x: r.round(-30, 30), y: r.round(-30, 30) }) }[kind];
          (boneTimelines[b.name] ||= {})[kind] = keys(r, fields);
        }
      } else if (kind === 'color') {
        for (const s of regionSlots.filter(() => r.chance(0.5))) (slotTimelines[s] ||= {}).color = keys(r, () => ({ color: hex(r) }));
      } else if (kind === 'twoColor') {
        for (const s of darkSlots.filter(() => r.chance(0.7))) {
          (slotTimelines[s] ||= {}).twoColor = keys(r, () => ({ light: hex(r), dark: hex(r, 3) }));
        }
      } else if (kind === 'attachment') {
        for (const s of regionSlots.filter(() => r.chance(0.5))) {
          const names = [...Object.keys(attachments[s]), null];
          (slotTimelines[s] ||= {}).attachment = keyTimes(r).map((time) => ({ time, name: r.pick(names) }));
        }
      } else if (kind === 'deform' && attachments.mesh) {
        a.deform = { default: { mesh: { m: keys(r, () => ({ offset: 0, vertices: Array.from({ length: 8 }, () => r.round(-6, 6)) })) } } };
      } else if (kind === 'drawOrder') {
        a.drawOrder = keyTimes(r).map((time) => {
          if (r.chance(0.25)) return { time };
          const order = slots.map((_, k) => k).sort(() => r.next() - 0.5);
          const offsets = [];
          order.forEach((from, to) => { if (from !== to) offsets.push({ from, to }); });
          offsets.sort((x, y) => x.from - y.from);
          return { time, offsets: offsets.map((o) => ({ slot: slots[o.from].name, offset: o.to - o.from })) };
        });
      } else if (kind === 'event') {
        a.events = keyTimes(r).map((time) => (r.chance(0.5) ? { time, name: 'hit', int: r.int(0, 9), float: r.round(0, 1), string: 'y' } : { time, name: 'step' }));
      } else if (kind === 'ik' && json.ik) {
        a.ik = { ik: keys(r, () => ({ mix: r.round(0, 1), softness: r.round(0, 5), bendPositive: r.chance(0.5), compress: r.chance(0.5), stretch: r.chance(0.5) })) };
      } else if (kind === 'transform' && json.transform) {
        a.transform = { tc: keys(r, () => ({ rotateMix: r.round(0, 1), translateMix: r.round(0, 1), scaleMix: r.round(0, 1), shearMix: r.round(0, 1) })) };
      } else if (kind === 'path' && json.path) {
        const p = {};
        if (r.chance(0.6)) p.position = keys(r, () => ({ position: r.round(0, 1) }));
        if (r.chance(0.4)) p.spacing = keys(r, () => ({ spacing: r.round(0, 10) }));
        if (r.chance(0.5) || (!p.position && !p.spacing)) p.mix = keys(r, () => ({ rotateMix: r.round(0, 1), translateMix: r.round(0, 1) }));
        a.path = { pc: p };
      }
    }
    if (Object.keys(boneTimelines).length) a.bones = boneTimelines;
    if (Object.keys(slotTimelines).length) a.slots = slotTimelines;
    json.animations[`a${i}`] = a;
  }
  return json;
}

// ---- rig shapes: skeletons built as animators rig characters, beside the random skeletons
// above. Deep chains under every inherit mode, mirrored parents, bones of no length, partial
// IK among siblings in any bone order, transform constraints of every mode over mirrored
// scales, path spacing over zero-length and scaled bones, weighted meshes with several deform
// timelines on one slot, constraints only a skin brings, and scripts that layer tracks, mix
// them out to the empty animation and seek to the animations' exact ends. ----
const rigShare = 0.35;
// Whether a case is a rig: drawn from a stream of its own, so the random skeletons' cases
// stay what they were.
const isRigCase = (seed, index) => new Random(caseSeed(seed ^ 0x5249, index)).chance(rigShare);

function rigBone(r, name, parent, mirrored) {
  const b = { name, parent, length: r.pick([0, 0, 8, 15, 24]), x: r.round(-15, 15), y: r.round(-15, 15),
    rotation: r.round(-180, 180) };
  if (mirrored || r.chance(0.3)) {
    b.scaleX = r.pick([-1, 1, r.round(-1.6, 1.6)]);
    b.scaleY = r.pick([-1, -1.36, r.round(-1.6, 1.6)]);
  }
  if (r.chance(0.15)) { b.shearX = r.round(-15, 15); b.shearY = r.round(-15, 15); }
  if (r.chance(0.45)) b.transform = r.pick(transformModes);
  return b;
}
// Bones with parents before children, siblings in any order: each new bone hangs from a bone
// already placed, and the list is written in a random order that keeps parents first.
function rigBones(r) {
  const bones = [{ name: 'root' }];
  const chain = [];
  for (let i = 0, n = r.int(3, 6), parent = 'root'; i < n; i++) {
    const b = rigBone(r, `k${i}`, parent, i === 0 && r.chance(0.4));
    bones.push(b);
    chain.push(b.name);
    parent = b.name;
  }
  for (const name of ['t', 'u', 'v', 'w']) bones.push(rigBone(r, name, r.pick(bones).name, false));
  const placed = new Set(['root']), ordered = [bones[0]];
  let left = bones.slice(1);
  while (left.length) {
    const ready = left.filter((b) => placed.has(b.parent));
    const b = r.pick(ready);
    ordered.push(b);
    placed.add(b.name);
    left = left.filter((x) => x !== b);
  }
  return { bones: ordered, chain };
}
function rigIk(r, chain) {
  const end = r.int(1, chain.length - 1);
  const two = r.chance(0.6);
  return { name: 'ik', order: 0, bones: two ? [chain[end - 1], chain[end]] : [chain[end]], target: 't',
    mix: r.pick([1, 0.5, r.round(0, 1)]), softness: r.chance(0.4) ? r.round(0, 12) : 0, bendPositive: r.chance(0.5),
    compress: r.chance(0.2), stretch: r.chance(0.3), uniform: r.chance(0.2) };
}
function rigTransform(r, name, order, bone, target) {
  return { name, order, bones: [bone], target, rotation: r.round(-60, 60), x: r.round(-6, 6), y: r.round(-6, 6),
    scaleX: r.round(-0.4, 0.4), scaleY: r.round(-0.4, 0.4), shearY: r.pick([0, r.round(-15, 15)]),
    rotateMix: r.pick([1, r.round(0, 1)]), translateMix: r.pick([1, r.round(0, 1)]), scaleMix: r.pick([0, 1, r.round(0, 1)]),
    shearMix: r.pick([0, 0, 0, r.round(0, 1)]), local: r.chance(0.5), relative: r.chance(0.5) };
}
function rigPath(r, bones) {
  return { name: 'pc', order: 4, bones, target: 'track', positionMode: r.pick(['fixed', 'percent']),
    spacingMode: r.pick(['length', 'fixed', 'percent']), rotateMode: 'tangent', rotation: r.round(-30, 30),
    position: r.round(0, 1), spacing: r.pick([0, r.round(0, 25), r.round(0, 0.3)]), rotateMix: r.pick([1, r.round(0, 1)]),
    translateMix: r.pick([1, r.round(0, 1)]) };
}
// A mesh of four vertices weighted to two or three bones (weights summing to 1).
function weightedVertices(r, bones) {
  const out = [];
  for (let v = 0; v < 4; v++) {
    const count = r.int(1, 3);
    out.push(count);
    let left = 1;
    for (let k = 0; k < count; k++) {
      const w = k === count - 1 ? left : Math.round(r.float(0, left) * 100) / 100;
      left = Math.round((left - w) * 100) / 100;
      out.push(r.int(0, bones.length - 1), r.round(-10, 10), r.round(-10, 10), w);
    }
  }
  return out;
}
const weightCount = (vertices) => {
  let n = 0;
  for (let i = 0; i < vertices.length; i += 1 + vertices[i] * 4) n += vertices[i];
  return n;
};
function rigMeshes(r, boneCount) {
  const square = { uvs: [0, 0, 1, 0, 1, 1, 0, 1], triangles: [0, 1, 2, 2, 3, 0], hull: 4, width: 16, height: 16, path: 'r1' };
  const weighted = weightedVertices(r, Array.from({ length: boneCount }));
  return { w: { type: 'mesh', ...square, vertices: weighted }, m: { type: 'mesh', ...square, vertices: [-8, -8, 8, -8, 8, 8, -8, 8] } };
}
function rigKeys(r, fields) {
  // On sampled frames mostly, so an animation's end (its last key) falls on a frame.
  const times = new Set([0]);
  for (let i = 0, n = r.int(1, 3); i < n; i++) times.add(r.chance(0.8) ? r.int(1, 40) / 60 : r.round(0.01, 0.7, 3));
  return [...times].map((t) => Math.round(t * 1e4) / 1e4).sort((a, b) => a - b).map((time) => curve(r, { time, ...fields() }));
}
function rigAnimation(r, json, meshSlot) {
  const a = { bones: {} };
  for (const b of json.bones.slice(1).filter(() => r.chance(0.4))) {
    const t = (a.bones[b.name] = {});
    if (r.chance(0.7)) t.rotate = rigKeys(r, () => ({ angle: r.round(-360, 360) }));
    if (r.chance(0.3)) t.translate = rigKeys(r, () => ({ x: r.round(-20, 20), y: r.round(-20, 20) }));
    if (r.chance(0.3)) t.scale = rigKeys(r, () => ({ x: r.pick([-1, r.round(-1.6, 1.6)]), y: r.pick([-1.36, r.round(-1.6, 1.6)]) }));
    if (r.chance(0.15)) t.shear = rigKeys(r, () => ({ x: r.round(-20, 20), y: r.round(-20, 20) }));
  }
  if (json.ik && r.chance(0.4)) a.ik = { ik: rigKeys(r, () => ({ mix: r.round(0, 1), softness: r.round(0, 8), bendPositive: r.chance(0.5) })) };
  const transforms = (json.transform || []).filter(() => r.chance(0.3));
  if (transforms.length) {
    a.transform = Object.fromEntries(transforms.map((t) => [t.name, rigKeys(r, () => ({ rotateMix: r.round(0, 1),
      translateMix: r.round(0, 1), scaleMix: r.round(0, 1), shearMix: r.pick([0, r.round(0, 1)]) }))]));
  }
  if (json.path && r.chance(0.4)) a.path = { pc: { spacing: rigKeys(r, () => ({ spacing: r.round(0, 20) })) } };
  if (meshSlot && r.chance(0.6)) {
    const deform = {};
    for (const [name, count] of Object.entries(meshSlot)) {
      if (r.chance(0.7)) deform[name] = rigKeys(r, () => ({ offset: 0, vertices: Array.from({ length: count * 2 }, () => r.round(-5, 5)) }));
    }
    if (Object.keys(deform).length) a.deform = { default: { mesh: deform } };
    if (r.chance(0.5)) a.slots = { mesh: { attachment: rigKeys(r, () => ({ name: r.pick(['w', 'm', null]) })).map(({ time, name }) => ({ time, name })) } };
  }
  if (!Object.keys(a.bones).length) delete a.bones;
  return a;
}

export function generateRigSkeleton(r) {
  const { bones, chain } = rigBones(r);
  const slots = [{ name: 's0', bone: r.pick(chain), attachment: 'r0' }, { name: 's1', bone: 't', attachment: 'r2' }];
  const attachments = { s0: { r0: { width: 16, height: 16 } }, s1: { r2: { width: 16, height: 16 } } };
  const json = { skeleton: { hash: 'rig', spine: '3.8.99', width: 100, height: 100 }, bones, slots, skins: [] };
  const extra = { name: 'extra', bones: [], ik: [], transform: [], path: [], attachments: {} };
  const skinOnly = (list, c) => { if (r.chance(0.3)) { c.skin = true; list.push(c.name); } return c; };
  if (r.chance(0.7)) json.ik = [skinOnly(extra.ik, rigIk(r, chain))];
  const others = bones.slice(1).map((b) => b.name);
  json.transform = [];
  for (let i = 0, n = r.int(0, 2); i < n; i++) {
    const bone = r.pick(others), target = r.pick(others.filter((x) => x !== bone));
    json.transform.push(skinOnly(extra.transform, rigTransform(r, `tc${i}`, 1 + i, bone, target)));
  }
  if (!json.transform.length) delete json.transform;
  if (r.chance(0.35)) {
    slots.push({ name: 'track', bone: 'root', attachment: 'line' });
    attachments.track = { line: { type: 'path', closed: false, constantSpeed: r.chance(0.7), lengths: [60, 120], vertexCount: 6,
      vertices: [-40, 0, -20, 20, 0, 20, 20, 20, 40, 0, 60, -20].map((v) => v + r.round(-5, 5)) } };
    json.path = [skinOnly(extra.path, rigPath(r, chain.slice(r.int(0, 1), r.int(2, chain.length))))];
  }
  let meshSlot = null;
  if (r.chance(0.5)) {
    const meshes = rigMeshes(r, bones.length);
    slots.push({ name: 'mesh', bone: r.pick(chain), attachment: r.pick(['w', 'm']) });
    attachments.mesh = meshes;
    meshSlot = { w: weightCount(meshes.w.vertices), m: 4 };
  }
  for (const b of bones.slice(1)) if (r.chance(0.12)) { b.skin = true; extra.bones.push(b.name); }
  json.skins = [{ name: 'default', attachments }, extra];
  for (const k of ['bones', 'ik', 'transform', 'path']) if (!extra[k].length) delete extra[k];
  json.animations = {};
  for (let i = 0, n = r.int(2, 3); i < n; i++) json.animations[`a${i}`] = rigAnimation(r, json, meshSlot);
  return json;
}

// An animation's duration: its last key.
function animationEnd(a) {
  let end = 0;
  const visit = (v) => {
    if (Array.isArray(v)) v.forEach(visit);
    else if (v && typeof v === 'object') { if (typeof v.time === 'number') end = Math.max(end, v.time); Object.values(v).forEach(visit); }
  };
  visit(a);
  return end;
}
// Layered play: a skin maybe, the first track looping one animation, upper tracks others at
// an alpha below one, an empty animation mixing one out, seeks to exact animation ends.
export function generateRigScript(r, json, without = []) {
  const names = Object.keys(json.animations);
  const commands = [];
  const at = (time, words) => {
    words = words.filter((w) => !without.includes(w.split('=')[0]));
    if (!without.includes(words[0])) commands.push({ time: Math.round(time * 1e4) / 1e4, words });
  };
  if (r.chance(0.7)) at(0, ['skin', r.chance(0.85) ? 'extra' : 'default']);
  at(0, [`0:${r.pick(names)}:loop`]);
  at(0, [`1:${r.pick(names)}${r.chance(0.8) ? ':loop' : ''}`, `alpha=${r.pick([0.5, r.round(0.1, 0.9)])}`]);
  let time = 0;
  for (let i = 0, n = r.int(1, 4); i < n; i++) {
    time += r.chance(0.5) ? r.int(1, 30) / 60 : r.round(0.05, 0.5, 3);
    const track = r.int(0, 2), name = r.pick(names), choice = r.next();
    if (choice < 0.35) at(time, ['empty', String(track || 1), `mix=${r.pick([0.5, 0.25, r.round(0, 0.6)])}`]);
    else if (choice < 0.55) at(time, ['seek', String(track), String(animationEnd(json.animations[name]))]);
    else if (choice < 0.7) at(time, ['add-empty', String(track || 1), `mix=${r.pick([0.5, r.round(0, 0.4)])}`, `delay=${r.pick([0, 0.2])}`]);
    else if (choice < 0.85) at(time, [`${track}:${name}${r.chance(0.6) ? ':loop' : ''}`, `mix=${r.pick([0.2, 0.5, 0])}`, `alpha=${r.pick([1, 0.5])}`]);
    else at(time, ['skin', r.pick(['extra', 'default'])]);
  }
  return { commands, frames: r.int(40, 90) };
}

// ---- shared-angle layers: rigs whose first track reaches a Bézier key on a frame's time at
// the angle an upper track holds the same bone at. The two angles an upper track's mix turns
// between are then equal only at that key, and the frame's time, the sum of its steps in
// double, lands a hair past it: the lower angle has moved by what that hair gives, so the mix
// turns by that difference, not by the way it kept from the frame before. Drawn from streams
// of their own, so the rigs' cases stay what they were where this shape is not drawn. ----
const sharedAngleShare = 0.3;
const isSharedAngleCase = (seed, index) => new Random(caseSeed(seed ^ 0x5341, index)).chance(sharedAngleShare);
// Times on a frame of 1/60 s that four decimals write exactly.
const frameKeyTime = (r, from) => from + r.int(1, 10) * 0.05;
function withSharedAngle(r, c, without) {
  const played = (track) => c.commands.map(({ words }) => playTarget(words)).find((t) => t && t.track === track);
  const lower = played('0'), upper = played('1');
  if (!lower || !upper || lower.animation === upper.animation) return c;
  const bone = r.pick(c.json.bones.slice(1)).name;
  const angle = r.round(-360, 360), at = Math.round(frameKeyTime(r, 0) * 1e4) / 1e4;
  const bezier = () => ({ curve: r.round(0.05, 0.9), c2: r.round(0.05, 0.9), c3: r.round(0.1, 0.95), c4: r.round(0.1, 0.95) });
  const timelinesOf = (name) => {
    const a = c.json.animations[name];
    a.bones = a.bones || {};
    return (a.bones[bone] = a.bones[bone] || {});
  };
  timelinesOf(lower.animation).rotate = [
    { time: 0, angle: r.round(-360, 360), ...(r.chance(0.5) ? bezier() : {}) },
    { time: at, angle, ...bezier() },
    { time: Math.round(frameKeyTime(r, at) * 1e4) / 1e4, angle: r.round(-360, 360) }];
  // Held at the key's angle, or at it a whole turn away, which the mix's turns count.
  timelinesOf(upper.animation).rotate = [{ time: 0, angle: angle + r.pick([0, 0, 360, -360]) }];
  // Mixed out to the empty animation before the key, as often as not.
  if (r.chance(0.5) && !without.includes('empty') && !without.includes('mix')) {
    const time = Math.max(0, Math.round((at - r.pick([0.1, 0.05, r.round(0.02, 0.3, 3)])) * 1e4) / 1e4);
    c.commands.push({ time, words: ['empty', '1', `mix=${r.pick([0.5, 0.25, r.round(0.1, 0.6)])}`] });
    c.commands.sort((a, b) => a.time - b.time);
  }
  c.frames = Math.max(c.frames, Math.ceil(at * 60) + 5);
  return c;
}

export const atlasText = 'fuzz.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n'
  + ['r0', 'r1', 'r2'].map((name, i) => `${name}\n  rotate: false\n  xy: ${i * 16}, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n`).join('');

// ---- playback scripts: commands at absolute times, written with the "+SECONDS" steps ----
const durations = () => [0, 0, 0.1, 0.25, 0.5, 1 / 60];
// without: script words left out (options such as "additive", commands such as "seek").
export function generateScript(r, animations, without = []) {
  const commands = [];
  let time = 0;
  const anim = () => r.pick(animations);
  const mix = () => (r.chance(0.7) ? r.pick(durations()) : r.round(0, 0.8));
  const options = (words) => {
    if (r.chance(0.4)) words.push(`mix=${mix()}`);
    if (r.chance(0.3)) words.push(`alpha=${r.pick([0.5, 0, 1, r.round(0, 1)])}`);
    if (r.chance(0.1)) words.push('hold');
    if (r.chance(0.08)) words.push('additive');
    if (r.chance(0.1)) words.push(`end=${r.round(0, 1.5)}`);
    if (r.chance(0.15)) words.push(`scale=${r.pick([0, 0.5, 2, r.round(0.1, 3)])}`);
    return words;
  };
  const count = r.int(1, 8);
  for (let i = 0; i < count; i++) {
    const track = r.chance(0.5) ? 0 : r.int(1, 3);
    const target = () => `${track}:${anim()}${r.chance(0.6) ? ':loop' : ''}`;
    const choice = r.next();
    let words;
    if (i === 0 || choice < 0.35) words = options([target()]);
    else if (choice < 0.5) words = options(['add', target(), `delay=${r.pick([0, 0, 0.2, -0.1, r.round(0, 0.6)])}`]);
    else if (choice < 0.58) words = ['empty', String(track), `mix=${mix()}`];
    else if (choice < 0.64) words = ['add-empty', String(track), `mix=${mix()}`, `delay=${r.pick([0, 0.3, r.round(0, 0.6)])}`];
    else if (choice < 0.67) words = ['empties', `mix=${mix()}`];
    else if (choice < 0.71) words = r.chance(0.5) ? ['clear', String(track)] : ['clear'];
    else if (choice < 0.75) words = [`defaultMix=${mix()}`];
    else if (choice < 0.79) words = ['mix', anim(), anim(), String(mix())];
    else if (choice < 0.85) words = ['speed', String(r.pick([0, 0.5, 2, 1]))];
    else if (choice < 0.92) words = ['seek', String(track), String(r.round(0, 1.2))];
    else words = ['delta', String(r.pick([1 / 30, 0.05, 0, 0.001, 1 / 60, r.round(0.002, 0.1, 3)]))];
    words = words.filter((w) => !without.includes(w.split('=')[0]));
    if (!without.includes(words[0].split('=')[0]) && !(words[0] === 'add' && words.length < 2)) {
      commands.push({ time: Math.round(time * 1e4) / 1e4, words });
    }
    time += r.chance(0.3) ? r.int(1, 30) / 60 : r.chance(0.5) ? 0 : r.round(0.01, 0.6, 3);
  }
  return { commands, frames: r.int(40, 120) };
}

export function sequenceText(commands) {
  let last = 0;
  return commands.map((c) => {
    const step = Math.round((c.time - last) * 1e4) / 1e4;
    last = c.time;
    return (step > 0 ? `+${step} ` : '') + c.words.join(' ');
  }).join('; ');
}

// ---- playing both ----
let tool = path.join(root, 'build/bin/kite-spine');
let workDir = null;
function writeCase(json) {
  if (!workDir) {
    workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kite-spine-fuzz-'));
    fs.writeFileSync(path.join(workDir, 'fuzz.atlas'), atlasText);
  }
  const file = path.join(workDir, 'case.json');
  fs.writeFileSync(file, JSON.stringify(json));
  return file;
}
let cachedAtlas = null;
function oracle(json, sequence, frames) {
  if (!cachedAtlas) {
    writeCase(json);
    cachedAtlas = peer.loadAtlas(path.join(workDir, 'fuzz.atlas'));
  }
  try {
    const data = peer.loadSkeleton(writeCase(json), cachedAtlas);
    return { text: peer.play(data, sequence, frames) };
  } catch (e) {
    return { error: String(e && e.message) };
  }
}
function ours(json, sequence, frames) {
  const file = writeCase(json);
  const run = spawnSync(tool, ['play', file, path.join(workDir, 'fuzz.atlas'), '--seq', sequence, '--frames', String(frames)],
    { encoding: 'utf8', maxBuffer: 256 << 20 });
  if (run.status !== 0) return { error: `exit ${run.status} ${run.signal || ''} ${(run.stderr || '').trim()}` };
  return { text: run.stdout };
}

const lineKind = (m) => (m.oracle || m.ours).split(' ')[0];

function mismatchOf(c) {
  const sequence = sequenceText(c.commands);
  const o = oracle(c.json, sequence, c.frames);
  if (o.error) return { skipped: o.error };
  const k = ours(c.json, sequence, c.frames);
  if (k.error) return { mismatch: { frame: -1, oracle: '', ours: k.error, kind: 'failure' } };
  const m = compare(o.text, k.text);
  return m ? { mismatch: { ...m, kind: lineKind(m) } } : {};
}

// ---- shrinking: fewer frames, commands, words, animations, timelines and keys, while the
// same kind of line still differs ----
function timelineSlots(json) {
  // Every removable timeline: [container, key] pairs of the animations' objects.
  const out = [];
  for (const a of Object.values(json.animations)) {
    for (const group of ['bones', 'slots']) {
      for (const target of Object.values(a[group] || {})) for (const k of Object.keys(target)) out.push([target, k]);
    }
    for (const k of ['deform', 'drawOrder', 'events', 'ik', 'transform', 'path']) if (a[k]) out.push([a, k]);
  }
  return out;
}
function keyLists(json) {
  const lists = [];
  const visit = (v) => {
    if (Array.isArray(v)) { if (v.length && typeof v[0] === 'object' && v[0] && 'time' in v[0]) lists.push(v); else v.forEach(visit); }
    else if (v && typeof v === 'object') Object.values(v).forEach(visit);
  };
  visit(json.animations);
  return lists;
}
export function shrink(c, kind, budget = 400) {
  const s = new Shrinker(c, kind, budget, mismatchOf);
  if (!s.m) return s.result;
  s.cutFrames();
  let progress = true;
  while (progress && !s.spent) {
    progress = false;
    for (let i = s.best.commands.length - 1; i >= 0; i--) {
      if (s.attempt((x) => { x.commands.splice(i, 1); return x.commands.length ? x : null; })) progress = true;
    }
    for (let i = 0; i < s.best.commands.length; i++) {
      for (let w = s.best.commands[i].words.length - 1; w >= 1; w--) {
        const word = s.best.commands[i].words[w];
        if (!word.includes('=') && word !== 'hold' && word !== 'additive') continue;
        if (s.attempt((x) => { x.commands[i].words.splice(w, 1); return x; })) progress = true;
      }
    }
    for (const name of Object.keys(s.best.json.animations)) {
      if (s.attempt((x) => { x.json.animations[name] = {}; return x; })) progress = true;
    }
    for (let i = timelineSlots(s.best.json).length - 1; i >= 0; i--) {
      if (s.attempt((x) => { const [o, k] = timelineSlots(x.json)[i] || []; if (!o) return null; delete o[k]; return x; })) progress = true;
    }
    const lists = keyLists(s.best.json);
    for (let l = 0; l < lists.length; l++) {
      for (let k = lists[l].length - 1; k >= 0 && lists[l].length > 1; k--) {
        if (s.attempt((x) => { const list = keyLists(x.json)[l]; if (!list || list.length < 2) return null; list.splice(k, 1); return x; })) progress = true;
      }
    }
    s.cutFrames();
  }
  return s.result;
}

// What a shrunk case is made of: the timeline kinds left, the commands and options used.
export function signature(c, m) {
  const kinds = new Set();
  for (const a of Object.values(c.json.animations)) {
    for (const group of ['bones', 'slots']) for (const t of Object.values(a[group] || {})) Object.keys(t).forEach((k) => kinds.add(k));
    for (const k of ['deform', 'drawOrder', 'events', 'ik', 'transform', 'path']) if (a[k]) kinds.add(k);
  }
  const words = new Set();
  for (const command of c.commands) {
    for (const w of command.words) {
      if (/^\d+:/.test(w)) words.add('set');
      else if (/=/.test(w)) words.add(w.split('=')[0]);
      else if (!/^[-\d.]+$/.test(w) && !/^a\d$/.test(w)) words.add(w);
    }
  }
  return { line: m.kind, timelines: [...kinds].sort(), words: [...words].sort() };
}

// ---- driving ----
function parseArgs(argv) {
  return parseCommonArgs(argv, { kinds: allKinds, without: [], shrinkBudget: 400, shrinkLimit: 20 }, (o, a, next) => {
    if (a === '--kinds') o.kinds = next().split(',');
    else if (a === '--without') o.without = next().split(',');
    else if (a === '--tool') tool = path.resolve(next());
    else return false;
    return true;
  });
}

export function makeCase(seed, index, kinds, without) {
  const r = new Random(caseSeed(seed, index));
  // Rigs take every kind of timeline; a run narrowed by --kinds plays the random skeletons only.
  if (kinds.length === allKinds.length && isRigCase(seed, index)) {
    const json = generateRigSkeleton(r);
    const c = { json, ...generateRigScript(r, json, without) };
    if (isSharedAngleCase(seed, index)) withSharedAngle(new Random(caseSeed(seed ^ 0x5342, index)), c, without);
    return c;
  }
  const json = generateSkeleton(r, kinds);
  const { commands, frames } = generateScript(r, Object.keys(json.animations), without);
  return { json, commands, frames };
}

function runRange(o) {
  const results = { cases: 0, skipped: 0, mismatches: [] };
  for (let i = o.first; i < o.first + o.cases; i++) {
    const c = makeCase(o.seed, i, o.kinds, o.without);
    const r = mismatchOf(c);
    results.cases++;
    if (r.skipped) { results.skipped++; continue; }
    if (!r.mismatch) continue;
    // Shrinking costs hundreds of plays: past the first few mismatches a case stays whole.
    const small = shrink(c, r.mismatch.kind, results.mismatches.length < o.shrinkLimit ? o.shrinkBudget : 0);
    const m = small.m || r.mismatch;
    const sig = signature(small.c, m);
    const known = knownDifferences.find((k) => k.test(sig, small.c, m));
    results.mismatches.push({ index: i, known: known ? known.name : null, sig,
      key: `${sig.line} | ${sig.timelines.join(',')} | ${sig.words.join(',')}`, frames: small.c.frames,
      sequence: sequenceText(small.c.commands), json: small.c.json, oracle: m.oracle, ours: m.ours, frame: m.frame });
  }
  return results;
}

async function main() {
  const o = parseArgs(process.argv.slice(2));
  return drive(o, { script: fileURLToPath(import.meta.url), tool, runRange,
    cleanup: () => { if (workDir) fs.rmSync(workDir, { recursive: true, force: true }); },
    workerArgs: ['--kinds', o.kinds.join(','), '--without', o.without.join(','), '--tool', tool], reportOptions: { title: 'spine fuzz', oracleName: 'the reference runtime', skeletonSuffix: '.json',
      extraFiles: { 'fuzz.atlas': atlasText } } });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) process.exitCode = await main();
