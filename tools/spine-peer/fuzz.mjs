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
    // two plays: with the clock stopped at 0 the reference runtime's pose changes from frame
    // to frame while ours does not (a constraint whose shear comes from its keys only is
    // given its first keyed shear mix as its set-up one for this play), and with the local
    // constraints' shear mix at 0 the case matches.
    test: (sig, c, m) => m.kind === 'b' && localShearMixes(c).length
      && creepsWhileStill(withKeyedShearAsSetup(c)) && !mismatchOf(withoutLocalShear(c)).mismatch,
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
    // Additive entries on upper tracks with nothing on the first track: each frame adds the
    // keyed values to what the bones held the frame before, so their local rotations and
    // positions grow without end (thousands of degrees within a second), and the reference
    // runtime, computing in doubles, and ours, in single precision, round the ever larger
    // sums apart. The API reference (MixBlend add) says add is meant for animations layered
    // on top of others, not the first applied, and that the properties additive animations
    // set must be set manually or by another animation first, else their values increase
    // continually each time the additive animations are applied: a pose without a bound,
    // whose last digits no runtime promises. Told apart by a second play: with an animation
    // on the first track that keys every bone to its set-up pose (what the reference says
    // must come first) the case matches.
    test: (sig, c, m) => m.kind === 'b' && c.commands.some(({ words }) => words.includes('additive'))
      && !c.commands.some(({ words: [verb, arg] }) => /^0:/.test(verb) || (verb === 'add' && /^0:/.test(arg || '')))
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
    // residue of some cases comes out nothing for three angles in a row). Mixes set between
    // two animations are set between their copies.
    test: (sig, c, m) => m.kind === 'b' && hasRotateKeys(c)
      && c.commands.some(({ words }) => words.some((w) => /^(alpha|mix)=/.test(w)) || words[0] === 'empty'
        || words[0] === 'add-empty' || words[0] === 'empties' || words[0] === 'mix' || words[0].startsWith('defaultMix'))
      && !mismatchOf(withOwnRotateCopies(c, (i) => 0.37 * (i + 1))).mismatch
      && [0.37, 0.61, 1.13, 1.79, 2.53, 3.31, 4.07, 5.21]
        .some((d) => !!mismatchOf(withOwnRotateCopies(c, () => d)).mismatch),
  },
];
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
// The case with an animation keying every bone to its set-up pose looping on the first track.
function withSetupPoseBelow(c) {
  const x = clone(c);
  let name = 'setup-pose';
  while (x.json.animations[name]) name += '-';
  const bones = {};
  for (const b of x.json.bones) {
    bones[b.name] = { rotate: [{ time: 0, angle: 0 }], translate: [{ time: 0, x: 0, y: 0 }],
      scale: [{ time: 0, x: 1, y: 1 }], shear: [{ time: 0, x: 0, y: 0 }] };
  }
  x.json.animations[name] = { bones };
  x.commands.unshift({ time: 0, words: [`0:${name}:loop`] });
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
// Whether the reference runtime's bones move at all from the second to the third frame of
// the set-up pose with the clock stopped, and ours stay.
function creepsWhileStill(c) {
  const frames = (text) => text.split('frame ').slice(2, 4).map((f) => f.split('\n').filter((l) => l.startsWith('b ')).join('\n'));
  const o = oracle(c.json, 'delta 0', 3), k = ours(c.json, 'delta 0', 3);
  if (o.error || k.error) return false;
  const [o1, o2] = frames(o.text), [k1, k2] = frames(k.text);
  // Exact: with the clock stopped a pose that carries nothing repeats to the last digit.
  return o1 !== o2 && k1 === k2;
}
// The local, absolute transform constraints that give shear, by their set-up mix or a key (a
// key without a shear mix has the format's default, 1).
function localShearMixes(c) {
  const keyed = (name) => Object.values(c.json.animations)
    .some((a) => (a.transform?.[name] || []).some((k) => (k.shearMix ?? 1) !== 0));
  return (c.json.transform || []).filter((t) => t.local && !t.relative && (t.shearMix || keyed(t.name)));
}
// The case with each such constraint whose set-up mix gives no shear given its first keyed
// shear mix as its set-up one, so the pose at rest shows what the constraint does with shear.
function withKeyedShearAsSetup(c) {
  const x = clone(c);
  for (const t of localShearMixes(x)) {
    if (t.shearMix) continue;
    const keys = Object.values(x.json.animations).flatMap((a) => a.transform?.[t.name] || []);
    t.shearMix = keys.find((k) => (k.shearMix ?? 1) !== 0).shearMix ?? 1;
  }
  return x;
}
// The case with no shear from its local, absolute transform constraints (keyed mixes too).
function withoutLocalShear(c) {
  const x = clone(c);
  const names = new Set();
  for (const t of x.json.transform || []) if (t.local && !t.relative) { t.shearMix = 0; names.add(t.name); }
  for (const a of Object.values(x.json.animations)) {
    for (const [name, keys] of Object.entries(a.transform || {})) if (names.has(name)) for (const k of keys) k.shearMix = 0;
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
