// The black-box oracle: the DragonBones JS runtime of the Eva plugin, driven only through
// its public objects. Prints in the same text form as `kite-dragonbones` so the two can be
// compared line by line (numbers within a tolerance).
//
//   node peer.mjs pose SKE ARMATURE [TEX]   set-up pose after the first advanceTime(0)
//   node peer.mjs dump SKE [TEX]            the parsed data
import fs from 'node:fs';
import { createRequire } from 'node:module';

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

function pose(skePath, armatureName, texPath) {
  const { factory, data } = loadFactory(skePath, texPath);
  // The set-up pose: nothing plays, so default actions of every armature are dropped.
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
  const armature = factory.buildArmature(armatureName, 'data');
  if (!armature) throw new Error(`no armature ${armatureName}`);
  // Building already ran the first advanceTime(0); another one would re-apply partial IK
  // weights to the already constrained pose.
  poseArmature(armature, '');
}

const [command, ...args] = process.argv.slice(2);
if (command === 'pose') pose(args[0], args[1], args[2]);
else {
  process.stderr.write('usage: peer.mjs pose SKE ARMATURE [TEX] | dump SKE [TEX]\n');
  process.exit(2);
}
process.stdout.write(out.join('\n') + '\n');
