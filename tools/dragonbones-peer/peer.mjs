// The black-box oracle: the DragonBones JS runtime of the Eva plugin, driven only through
// its public objects. Prints in the same text form as `kite-dragonbones` so the two can be
// compared line by line (numbers within a tolerance).
//
// On display frames during a fade both agree: a state fading in takes the slots' displays
// once its fade completes.
//
//   node peer.mjs pose SKE ARMATURE [TEX]   set-up pose after the first advanceTime(0)
//   node peer.mjs dump SKE [TEX]            the parsed data
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const { loadDragonBones } = require('./loadPeer.cjs');

// The bundle greets on the console when its runtime starts; standard output is for results.
console.log = () => {};
console.info = () => {};
const dragonBones = loadDragonBones();

const out = [];
const print = (line) => out.push(line);

function num(value) {
  const rounded = Math.round(value * 1e6) / 1e6;
  return (Object.is(rounded, -0) ? 0 : rounded).toFixed(6);
}
const nums = (values) => values.map(num).join(' ');
const byName = (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);

function matrixText(m) { return nums([m.a, m.b, m.c, m.d, m.tx, m.ty]); }
function colorText(c) {
  return nums([c.alphaMultiplier, c.redMultiplier, c.greenMultiplier, c.blueMultiplier,
    c.alphaOffset, c.redOffset, c.greenOffset, c.blueOffset]);
}

function loadFactory(skePath, texPath) {
  const factory = dragonBones.PixiFactory.factory;
  const raw = fs.readFileSync(skePath);
  const isBinary = raw.length >= 4 && raw.toString('latin1', 0, 4) === 'DBDT';
  const input = isBinary ? raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.length) : JSON.parse(raw.toString('utf8'));
  const data = factory.parseDragonBonesData(input, 'data');
  if (!data) throw new Error('parse failed');
  if (texPath) factory.parseTextureAtlasData(JSON.parse(fs.readFileSync(texPath, 'utf8')), null, 'data');
  return { factory, data };
}

function poseArmature(armature, prefix) {
  print(`armature ${prefix}${armature.name}`);
  for (const bone of [...armature.getBones()].sort(byName)) {
    print(`bone ${prefix}${bone.name} ${matrixText(bone.globalTransformMatrix)}`);
  }
  const slots = [...armature.getSlots()].sort(byName);
  for (const slot of slots) {
    print(`slot ${prefix}${slot.name} display ${slot.displayIndex} visible ${slot.visible ? 1 : 0} pivot ${nums([slot._pivotX, slot._pivotY])}`
      + ` color ${colorText(slot._colorTransform)} matrix ${matrixText(slot.globalTransformMatrix)}`);
  }
  for (const slot of slots) {
    if (slot.childArmature) poseArmature(slot.childArmature, `${prefix}${slot.name}/`);
  }
}

// Nothing plays until told: the default actions of every armature, and the actions of
// child armature displays, are dropped.
function dropActions(data) {
  for (const name of data.armatureNames) {
    const armatureData = data.armatures[name];
    armatureData.defaultActions.length = 0;
    for (const skinName in armatureData.skins) {
      const skin = armatureData.skins[skinName];
      for (const slotName in skin.displays) {
        for (const display of skin.displays[slotName]) {
          if (display && display.actions) display.actions.length = 0;
        }
      }
    }
  }
}

function pose(skePath, armatureName, texPath) {
  const { factory, data } = loadFactory(skePath, texPath);
  dropActions(data);
  const armature = factory.buildArmature(armatureName, 'data');
  if (!armature) throw new Error(`no armature ${armatureName}`);
  // Building already ran the first advanceTime(0); another one would re-apply partial IK
  // weights to the already constrained pose.
  poseArmature(armature, '');
}


function transformText(t) {
  const m = new dragonBones.Matrix();
  t.toMatrix(m);
  return nums([m.a, m.b, m.c, m.d, m.tx, m.ty]);
}
const displayTypeNames = ['image', 'armature', 'mesh', 'boundingBox', 'path'];
const unsignedOffset = (value) => (value < 0 ? value + 65536 : value);

function dumpMesh(key, geometry, lines) {
  const ints = geometry.data.intArray;
  const floats = geometry.data.floatArray;
  const o = geometry.offset;
  const n = ints[o], t = ints[o + 1], f = unsignedOffset(ints[o + 2]);
  lines.push(`meshsize ${key} vertices ${n} triangles ${t} weighted ${geometry.weight ? 1 : 0}`
    + ` inheritDeform ${geometry.inheritDeform ? 1 : 0}`);
  lines.push(`positions ${key} ${nums(Array.from(floats.slice(f, f + 2 * n)))}`.trimEnd());
  lines.push(`uvs ${key} ${nums(Array.from(floats.slice(f + 2 * n, f + 4 * n)))}`.trimEnd());
  lines.push(`indices ${key} ${Array.from(ints.slice(o + 4, o + 4 + 3 * t)).join(' ')}`.trimEnd());
  if (!geometry.weight) return;
  const w = geometry.weight.offset;
  // The bone count is the weight's own list (what every reader of the record uses).
  const boneCount = geometry.weight.bones.length;
  let p = unsignedOffset(ints[w + 1]);
  lines.push(`weightbones ${key} ${geometry.weight.bones.map((b) => b.name).join(' ')}`);
  let q = w + 2 + boneCount;
  let text = `weights ${key}`;
  for (let v = 0; v < n; ++v) {
    const count = ints[q++];
    text += ` ${count}`;
    for (let k = 0; k < count; ++k) {
      text += ` ${geometry.weight.bones[ints[q++]].name} ${nums([floats[p], floats[p + 1], floats[p + 2]])}`;
      p += 3;
    }
  }
  lines.push(text);
}

function dumpDisplay(key, display, lines) {
  let line = `display ${key} ${displayTypeNames[display.type]} name ${display.name} path ${display.path}`
    + ` transform ${transformText(display.transform)}`;
  if (display.type === 0) line += ` pivot ${nums([display.pivot.x, display.pivot.y])}`;
  else if (display.type === 1) line += ` armature ${display.path}`;
  else if (display.type === 2) dumpMesh(key, display.geometry, lines);
  else if (display.type === 4) {
    const ints = display.geometry.data.intArray;
    const floats = display.geometry.data.floatArray;
    const o = display.geometry.offset;
    const n = ints[o], f = unsignedOffset(ints[o + 2]);
    line += ` closed ${display.closed ? 1 : 0} constantSpeed ${display.constantSpeed ? 1 : 0}`
      + ` lengths ${nums(Array.from(display.curveLengths))} vertices ${nums(Array.from(floats.slice(f, f + 2 * n)))}`;
  } else if (display.type === 3) {
    const box = display.boundingBox;
    line += ` box ${box.type} ${nums([box.width, box.height])}`;
    if (box.type === 2) line += ` vertices ${nums(Array.from(box.vertices))}`;
  }
  lines.push(line);
}

function dumpTimelines(key, timelines, timelineArray, lines) {
  for (const target in timelines) {
    for (const timeline of timelines[target]) {
      lines.push(`timeline ${key}/${target} type ${timeline.type} frames ${timelineArray[timeline.offset + 2]}`);
    }
  }
}

function dump(skePath, texPath) {
  const { data } = loadFactory(skePath, texPath);
  const lines = [];
  lines.push(`data ${data.name} version ${data.version} frameRate ${data.frameRate} armatures ${data.armatureNames.length}`);
  for (const a of data.armatureNames) {
    const armature = data.armatures[a];
    lines.push(`armature ${a} type ${armature.type} frameRate ${armature.frameRate} aabb ${nums([armature.aabb.x,
      armature.aabb.y, armature.aabb.width, armature.aabb.height])} bones ${Object.keys(armature.bones).length}`
      + ` slots ${Object.keys(armature.slots).length} animations ${armature.animationNames.length}`);
    for (const bone of armature.sortedBones) {
      lines.push(`bone ${a}/${bone.name} parent ${bone.parent ? bone.parent.name : '-'} length ${num(bone.length)}`
        + ` inherit ${[bone.inheritTranslation, bone.inheritRotation, bone.inheritScale, bone.inheritReflection]
          .map((f) => (f ? 1 : 0)).join('')} transform ${transformText(bone.transform)}`);
    }
    for (const slot of armature.sortedSlots) {
      const c = slot.color;
      lines.push(`slot ${a}/${slot.name} parent ${slot.parent.name} displayIndex ${slot.displayIndex}`
        + ` zOrder ${slot.zOrder} blendMode ${slot.blendMode} color ${colorText(c)}`);
    }
    for (const skinName in armature.skins) {
      const skin = armature.skins[skinName];
      for (const slotName in skin.displays) {
        skin.displays[slotName].forEach((display, i) => {
          const key = `${a}/${slotName}/${i}`;
          if (display) dumpDisplay(key, display, lines);
          else lines.push(`display ${key} none`);
        });
      }
    }
    for (const name in armature.constraints) {
      const ik = armature.constraints[name];
      const chain = ik.bone ? `${ik.root.name},${ik.bone.name}` : ik.root.name;
      lines.push(`ik ${a}/${ik.name} chain ${chain} target ${ik.target.name}`
        + ` bendPositive ${ik.bendPositive ? 1 : 0} weight ${num(ik.weight)}`);
    }
    armature.defaultActions.forEach((action, i) => {
      lines.push(`action ${a}/${i} type ${action.type} name ${action.name}`);
    });
    for (const name of armature.animationNames) {
      const animation = armature.animations[name];
      const key = `${a}/${name}`;
      lines.push(`animation ${key} frames ${animation.frameCount} playTimes ${animation.playTimes}`
        + ` duration ${num(animation.duration)} fadeIn ${num(animation.fadeInTime)} scale ${num(animation.scale)}`);
      dumpTimelines(`${key}/bone`, animation.boneTimelines, data.timelineArray, lines);
      dumpTimelines(`${key}/slot`, animation.slotTimelines, data.timelineArray, lines);
      dumpTimelines(`${key}/constraint`, animation.constraintTimelines, data.timelineArray, lines);
      if (animation.actionTimeline) lines.push(`timeline ${key}/action type 0 frames ${data.timelineArray[animation.actionTimeline.offset + 2]}`);
      if (animation.zOrderTimeline) lines.push(`timeline ${key}/zorder type 1 frames ${data.timelineArray[animation.zOrderTimeline.offset + 2]}`);
    }
  }
  const atlases = dragonBones.PixiFactory.factory.getTextureAtlasData('data');
  if (atlases && atlases.length) {
    const atlas = atlases[0];
    lines.push(`atlas ${atlas.name} image ${atlas.imagePath} size ${atlas.width} ${atlas.height} scale ${num(atlas.scale)}`);
    for (const name in atlas.textures) {
      const t = atlas.textures[name];
      const frame = t.frame ? ` frame ${nums([t.frame.x, t.frame.y, t.frame.width, t.frame.height])}` : ' frame none';
      lines.push(`texture ${t.name} rotated ${t.rotated ? 1 : 0} region ${nums([t.region.x, t.region.y, t.region.width,
        t.region.height])}${frame}`);
    }
  }
  lines.sort((x, y) => (x < y ? -1 : x > y ? 1 : 0));
  for (const line of lines) print(line);
}

// A play sequence: "FRAME:COMMAND ARGS; ..." run before that frame's advance of 1/60 s.
function parseSequence(text) {
  const steps = new Map();
  for (const step of text.split(';')) {
    const trimmed = step.trim();
    if (!trimmed) continue;
    const colon = trimmed.indexOf(':');
    const frame = Number(trimmed.slice(0, colon));
    const words = trimmed.slice(colon + 1).trim().split(/\s+/);
    if (!steps.has(frame)) steps.set(frame, []);
    steps.get(frame).push(words);
  }
  return steps;
}

function runCommand(armature, words) {
  const animation = armature.animation;
  const [command, ...args] = words;
  const number = (i, fallback) => (args[i] === undefined ? fallback : Number(args[i]));
  switch (command) {
    case 'play': animation.play(args[0], number(1, -1)); break;
    case 'fadeIn': animation.fadeIn(args[0], number(1, -1), number(2, -1), number(3, 0), args[4] || null, number(5, 3)); break;
    case 'fadeInAdditive': {
      // fadeIn's arguments, through playConfig with the additive flag set
      const config = animation.animationConfig;
      config.animation = args[0];
      config.fadeInTime = number(1, -1);
      config.playTimes = number(2, -1);
      config.layer = number(3, 0);
      config.group = args[4] && args[4] !== '-' ? args[4] : '';
      config.fadeOutMode = number(5, 3);
      config.additive = true;
      animation.playConfig(config);
      break;
    }
    case 'stop': animation.stop(args[0] || null); break;
    case 'timeScale': animation.timeScale = number(0, 1); break;
    case 'gotoAndPlayByTime': animation.gotoAndPlayByTime(args[0], number(1, 0), number(2, -1)); break;
    case 'gotoAndPlayByFrame': animation.gotoAndPlayByFrame(args[0], number(1, 0), number(2, -1)); break;
    case 'gotoAndPlayByProgress': animation.gotoAndPlayByProgress(args[0], number(1, 0), number(2, -1)); break;
    case 'gotoAndStopByTime': animation.gotoAndStopByTime(args[0], number(1, 0)); break;
    case 'gotoAndStopByFrame': animation.gotoAndStopByFrame(args[0], number(1, 0)); break;
    case 'gotoAndStopByProgress': animation.gotoAndStopByProgress(args[0], number(1, 0)); break;
    case 'mask': { const state = animation.getState(args[0]); if (state) state.addBoneMask(args[1], args[2] !== 'flat'); break; }
    case 'stateTimeScale': { const state = animation.getState(args[0]); if (state) state.timeScale = number(1, 1); break; }
    case 'weight': { const state = animation.getState(args[0]); if (state) state.weight = number(1, 1); break; }
    case 'additive': { const state = animation.getState(args[0]); if (state) state.additive = true; break; }
    case 'cache': armature.cacheFrameRate = number(0, 0); break;
    case 'flipX': armature.flipX = number(0, 1) !== 0; break;
    case 'flipY': armature.flipY = number(0, 1) !== 0; break;
    case 'fadeOut': { const state = animation.getState(args[0]); if (state) state.fadeOut(number(1, 0.2)); break; }
    default: throw new Error(`unknown command ${command}`);
  }
}

const eventTypes = ['start', 'loopComplete', 'complete', 'fadeIn', 'fadeInComplete', 'fadeOut', 'fadeOutComplete',
  'frameEvent', 'soundEvent'];

// Bones, then slots, then (with --children) the shown child armatures, their names
// prefixed by the slot's; with --slot-matrices each slot line ends in the slot's matrix.
let printChildren = false;
let printSlotMatrices = false;
function printPlayPose(armature, prefix) {
  for (const bone of [...armature.getBones()].sort(byName)) {
    print(`bone ${prefix}${bone.name} ${matrixText(bone.globalTransformMatrix)}`);
  }
  const slots = [...armature.getSlots()].sort(byName);
  for (const slot of slots) {
    print(`slot ${prefix}${slot.name} display ${slot.displayIndex} z ${slot._zOrder} color ${colorText(slot._colorTransform)}`
      + (printSlotMatrices ? ` matrix ${matrixText(slot.globalTransformMatrix)}` : ''));
    // The offsets deform timelines give the shown mesh, once one has touched it.
    const deform = slot._displayFrame ? slot._displayFrame.deformVertices : null;
    if (deform && deform.length) print(`deform ${prefix}${slot.name} ${nums(Array.from(deform))}`);
  }
  for (const slot of slots) {
    if (slot.childArmature && printChildren) printPlayPose(slot.childArmature, `${prefix}${slot.name}/`);
  }
}

function play(skePath, armatureName, sequence, frames, keepActions, poseEveryBone = false) {
  const { factory, data } = loadFactory(skePath, null);
  if (!keepActions) dropActions(data);
  const armature = factory.buildArmature(armatureName, 'data');
  if (!armature) throw new Error(`no armature ${armatureName}`);
  const events = [];
  for (const type of eventTypes) {
    armature.eventDispatcher.addDBEventListener(type, (event) => {
      const state = event.animationState ? event.animationState.name : '-';
      events.push(`event ${event.type} ${state} ${event.name || '-'}`);
    }, null);
  }
  const steps = parseSequence(sequence);
  const clock = factory.clock;
  clock.add(armature);
  try {
    for (let frame = 0; frame < frames; ++frame) {
      for (const words of steps.get(frame) || []) runCommand(armature, words);
      if (poseEveryBone) for (const bone of armature.getBones()) bone.invalidUpdate();
      // The engine hands frame times over as single-precision floats.
      factory.dragonBones.advanceTime(Math.fround(1 / 60));
      print(`frame ${frame}`);
      printPlayPose(armature, '');
      for (const line of events) print(line);
      events.length = 0;
    }
  } finally {
    // The factory and its clock are the runtime's own and outlive the play: what it added
    // goes, so the next play in this process starts as a fresh one.
    clock.remove(armature);
    armature.dispose();
    factory.removeDragonBonesData('data', true);
  }
}

// A play's text, for a caller in this process (the differential fuzzer).
// options.children: the shown child armatures too, as --children prints them;
// options.slotMatrices: slot lines end in the slot's matrix; options.poseEveryBone: every bone
// is told to update before each advance (the runtime otherwise keeps a bone nothing moved,
// with what its constraint last did to it).
export function playText(skePath, armatureName, sequence, frames, options = {}) {
  out.length = 0;
  printChildren = !!options.children;
  printSlotMatrices = !!options.slotMatrices;
  play(skePath, armatureName, sequence, frames, false, !!options.poseEveryBone);
  const text = out.join('\n') + '\n';
  out.length = 0;
  return text;
}

// Microseconds per armature per advanceTime: COUNT armatures playing ANIMATION, FRAMES steps,
// with the frame cache at CACHE frames per second (0: none).
function bench(skePath, armatureName, animationName, count, frames, cacheRate) {
  const { factory } = loadFactory(skePath, null);
  const armatures = [];
  for (let i = 0; i < count; ++i) {
    const armature = factory.buildArmature(armatureName, 'data');
    if (cacheRate) armature.cacheFrameRate = cacheRate;
    armature.animation.play(animationName, 0);
    factory.clock.add(armature);
    armatures.push(armature);
  }
  const step = Math.fround(1 / 60);
  for (let i = 0; i < 60; ++i) factory.dragonBones.advanceTime(step);
  const start = process.hrtime.bigint();
  for (let i = 0; i < frames; ++i) factory.dragonBones.advanceTime(step);
  const elapsed = Number(process.hrtime.bigint() - start) / 1000;
  print((elapsed / (frames * count)).toFixed(3));
}

const isMain = process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1]);
const [command, ...args] = isMain ? process.argv.slice(2) : ['library'];
if (command === 'library') {
  // imported: the caller plays through playText
} else if (command === 'pose') pose(args[0], args[1], args[2]);
else if (command === 'dump') dump(args[0], args[1]);
else if (command === 'bench') bench(args[0], args[1], args[2], Number(args[3] || 100), Number(args[4] || 600), Number(args[5] || 0));
else if (command === 'play' && (printChildren = args.includes('--children'), printSlotMatrices = args.includes('--slot-matrices'), true)) play(args[0], args[1], args[3] || '', Number(args[5] || 60), args.includes('--keep-actions'));
else {
  process.stderr.write('usage: peer.mjs pose SKE ARMATURE [TEX] | dump SKE [TEX]\n');
  process.exit(2);
}
if (isMain) process.stdout.write(out.join('\n') + '\n');
