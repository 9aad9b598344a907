// Writes the generated skeleton fixtures (3.8 exporter JSON), their atlases and page images
// into tests/spine/runtime/fixtures. Deterministic: the same files on every run.
//   node make-fixtures.mjs OUTPUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const out = process.argv[2];
if (!out) {
  process.stderr.write('usage: node make-fixtures.mjs OUTPUT_DIR\n');
  process.exit(2);
}

// A small linear congruential generator, so fixtures do not depend on Math.random.
let seed = 20230817;
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
const round = (v, places = 2) => Math.round(v * 10 ** places) / 10 ** places;
const between = (lo, hi) => round(lo + (hi - lo) * random());

// ---- page images: four flat quadrants, so any sampled texel tells where it came from ----
function crc32(bytes) {
  let c, crc = 0xffffffff;
  for (let n = 0; n < bytes.length; n++) {
    c = (crc ^ bytes[n]) & 0xff;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}
function quadrantPng(width, height) {
  const quadrants = [[255, 0, 0, 255], [0, 255, 0, 255], [0, 0, 255, 255], [255, 255, 255, 128]];
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 4);
    for (let x = 0; x < width; x++) {
      const q = (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
      row.set(quadrants[q], 1 + x * 4);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))), chunk('IEND', Buffer.alloc(0))]);
}

function write(name, content) {
  fs.writeFileSync(path.join(out, name), content);
}

// ---- the benchmark skeleton: a root and 6 chains of 10 bones, one 16x16 region each ----
function benchmark() {
  const bones = [{ name: 'root' }];
  const slots = [];
  const attachments = {};
  const animatedBones = {};
  let atlas = 'benchmark.png\nsize: 128,128\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n';
  for (let chain = 0; chain < 6; chain++) {
    for (let link = 0; link < 10; link++) {
      const name = `c${chain}b${link}`;
      bones.push({ name, parent: link === 0 ? 'root' : `c${chain}b${link - 1}`, length: 12, x: link === 0 ? 0 : 12,
        rotation: link === 0 ? chain * 60 : 4 });
      const region = `r${chain * 10 + link}`;
      slots.push({ name: `s${chain}_${link}`, bone: name, attachment: region });
      attachments[`s${chain}_${link}`] = { [region]: { x: 6, width: 16, height: 16 } };
      const index = chain * 10 + link;
      atlas += `${region}\n  rotate: false\n  xy: ${(index % 8) * 16}, ${Math.floor(index / 8) * 16}\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n`;
      animatedBones[name] = {
        rotate: [{ angle: 0, curve: 0.25, c2: 0, c3: 0.75, c4: 1 }, { time: 0.5, angle: 15 }, { time: 1, angle: 0 }],
        translate: [{ x: 0, y: 0 }, { time: 1, x: 2, y: 1 }],
      };
    }
  }
  const skeleton = {
    skeleton: { hash: 'benchmark', spine: '3.8.99', width: 256, height: 256 },
    bones, slots,
    skins: [{ name: 'default', attachments }],
    animations: { loop: { bones: animatedBones } },
  };
  write('benchmark.json', JSON.stringify(skeleton, null, 1) + '\n');
  write('benchmark.atlas', atlas);
  write('benchmark.png', quadrantPng(128, 128));
}

// ---- a generated skeleton: every transform mode, curve kind and timeline kind, varied values ----
function generated() {
  const modes = ['normal', 'onlyTranslation', 'noRotationOrReflection', 'noScale', 'noScaleOrReflection'];
  const bones = [{ name: 'root', rotation: 5, scaleX: 1.1 }];
  for (let i = 0; i < 15; i++) {
    const parent = i === 0 ? 'root' : bones[1 + Math.floor(random() * i)].name;
    bones.push({ name: `g${i}`, parent, length: between(5, 40), x: between(-20, 20), y: between(-20, 20),
      rotation: between(-180, 180), scaleX: i % 4 === 3 ? -between(0.5, 1.5) : between(0.5, 1.5),
      scaleY: between(0.5, 1.5), shearX: i % 3 === 0 ? between(-10, 10) : 0, shearY: i % 5 === 0 ? between(-10, 10) : 0,
      transform: modes[i % 5], skin: i === 14 });
  }
  const regions = ['head', 'arm', 'body', 'skin', 'gem', 'gem-blue'];
  const slots = [];
  const attachments = {};
  for (let i = 0; i < 12; i++) {
    const bone = bones[1 + (i % 15)].name;
    const name = `gs${i}`;
    slots.push({ name, bone, attachment: i % 3 === 2 ? `mesh${i}` : `region${i}`, color: i % 4 === 1 ? 'ff808080' : undefined });
    if (i % 3 === 2) {
      const count = 4;
      const weighted = i % 2 === 0;
      const vertices = [];
      for (let v = 0; v < count; v++) {
        if (weighted) {
          vertices.push(2, 1 + (v % 15), between(-10, 10), between(-10, 10), 0.25, 1 + ((v + 3) % 15),
            between(-10, 10), between(-10, 10), 0.75);
        } else {
          vertices.push(between(-15, 15), between(-15, 15));
        }
      }
      attachments[name] = { [`mesh${i}`]: { type: 'mesh', path: regions[i % regions.length],
        uvs: [0, 0, 1, 0, 1, 1, 0, 1], triangles: [0, 1, 2, 2, 3, 0], vertices, hull: 4, width: 20, height: 20 } };
    } else {
      attachments[name] = { [`region${i}`]: { path: regions[i % regions.length], x: between(-5, 5), y: between(-5, 5),
        rotation: between(-90, 90), scaleX: between(0.5, 2), scaleY: between(0.5, 2), width: 16 + i, height: 20 + i } };
    }
  }
  const animatedBones = {};
  const curves = [{}, { curve: 'stepped' }, { curve: 0.2, c2: 0.1, c3: 0.8, c4: 0.95 }, { curve: 0.9, c2: 0.05 }];
  for (let i = 0; i < 15; i += 2) {
    const keys = (fn) => [0, 0.3, 0.7, 1.2].map((t, k) => ({ time: t, ...fn(k), ...curves[(i + k) % 4] }));
    animatedBones[`g${i}`] = {
      rotate: keys(() => ({ angle: between(-200, 200) })),
      translate: keys(() => ({ x: between(-10, 10), y: between(-10, 10) })),
      scale: keys(() => ({ x: between(-1.5, 1.5), y: between(0.5, 1.5) })),
      shear: keys(() => ({ x: between(-20, 20), y: between(-20, 20) })),
    };
  }
  const skeleton = {
    skeleton: { hash: 'generated', spine: '3.8.99', width: 300, height: 300 },
    bones, slots,
    ik: [{ name: 'gik', bones: ['g3', 'g4'], target: 'g10', bendPositive: false, mix: 0.7, softness: 3 },
      { name: 'gik1', order: 1, bones: ['g7'], target: 'g11', compress: true }],
    transform: [{ name: 'gtc', order: 2, bones: ['g12', 'g13'], target: 'g9', local: true, rotation: 12, x: 3,
      rotateMix: 0.5, translateMix: 0.5, scaleMix: 0.5, shearMix: 0.5 }],
    skins: [{ name: 'default', attachments }, { name: 'extra', bones: ['g14'], ik: ['gik1'],
      attachments: { gs0: { region0: { path: 'gem', width: 16, height: 16 } } } }],
    animations: {
      dance: {
        bones: animatedBones,
        slots: { gs1: { color: [{ color: 'ffffffff', curve: 0.3, c2: 0.3, c3: 0.6 }, { time: 0.6, color: '00000000' }] } },
        ik: { gik: [{ mix: 0 }, { time: 0.5, mix: 1, bendPositive: true }] },
        transform: { gtc: [{ rotateMix: 1, curve: 'stepped' }, { time: 1, rotateMix: 0 }] },
        drawOrder: [{ time: 0.5, offsets: [{ slot: 'gs0', offset: 5 }, { slot: 'gs11', offset: -4 }] }],
      },
    },
  };
  write('generated.json', JSON.stringify(skeleton, (k, v) => (v === undefined ? undefined : v), 1) + '\n');
}

// ---- a skeleton whose animations key attachments, the draw order and events on the same
// slots, besides a bone: in a chain of mixes, those timelines of the middle entry never
// hold, so it ends once the newest entry's mix is done ----
function holds() {
  const region = (width, height) => ({ width, height });
  const skeleton = {
    skeleton: { hash: 'holds', spine: '3.8.99', width: 100, height: 100 },
    bones: [{ name: 'root' }, { name: 'arm', parent: 'root', length: 20, x: 10 }],
    slots: [{ name: 'a', bone: 'root', attachment: 'head' }, { name: 'b', bone: 'arm', attachment: 'gem' },
      { name: 'c', bone: 'root', attachment: 'body' }],
    skins: [{ name: 'default', attachments: {
      a: { head: region(30, 34), arm: region(14, 44) },
      b: { gem: region(16, 16), 'gem-blue': region(16, 16) },
      c: { body: region(48, 56), skin: region(20, 20) } } }],
    events: { step: {} },
    animations: {
      pose: { bones: { arm: { rotate: [{ angle: -30 }, { time: 1, angle: 30 }] } } },
      swap: {
        slots: { a: { attachment: [{ name: 'arm' }, { time: 0.4, name: 'head' }] },
          b: { attachment: [{ time: 0.2, name: 'gem-blue' }] } },
        drawOrder: [{ time: 0.1, offsets: [{ slot: 'a', offset: 2 }] }],
        events: [{ time: 0.3, name: 'step' }],
      },
      back: {
        slots: { a: { attachment: [{ name: 'head' }, { time: 0.3, name: 'arm' }] },
          c: { attachment: [{ time: 0.15, name: 'skin' }] } },
        drawOrder: [{ time: 0.2, offsets: [{ slot: 'c', offset: -2 }] }],
        events: [{ time: 0.1, name: 'step' }],
        bones: { arm: { rotate: [{ angle: 0 }, { time: 0.5, angle: 60 }] } },
      },
    },
  };
  write('holds.json', JSON.stringify(skeleton, null, 1) + '\n');
}

fs.mkdirSync(out, { recursive: true });
benchmark();
generated();
holds();
write('showcase.png', quadrantPng(128, 128));
write('extra.png', quadrantPng(64, 32));
