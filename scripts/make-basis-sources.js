#!/usr/bin/env node
// Writes the small source pictures the .basis test files are made from: smooth
// gradients with hard edges, so every block mode of the encoder gets used, and a
// second picture with an alpha ramp. Usage: make-basis-sources.js <output folder>
'use strict';
const fs = require('fs');
const path = require('path');
const { png } = require('./png-writer');

const out = process.argv[2];
fs.mkdirSync(out, { recursive: true });
const clamp = (v) => Math.max(0, Math.min(255, Math.round(v)));
const colour = (x, y) => [
  clamp(x * 8), clamp(y * 8), clamp(255 - (x + y) * 4),
  clamp(((x >> 3) ^ (y >> 3)) & 1 ? 255 : 40 + x * 6),
];
// 30x22 is not a multiple of the block size, so edge blocks and mipmap chains of odd
// sizes are covered too.
fs.writeFileSync(path.join(out, 'opaque.png'), png(32, 32, 3, colour));
fs.writeFileSync(path.join(out, 'alpha.png'), png(32, 32, 4, colour));
fs.writeFileSync(path.join(out, 'odd.png'), png(30, 22, 4, colour));

// A 64x64 picture of varied 4x4 blocks, so a UASTC encoding of it uses every block
// mode: flat, smooth and noisy blocks, blocks split into two or three regions along
// random lines, grey blocks with their own alpha, colour blocks with alpha that does
// not follow the colour. The top rows are opaque colour, the middle grey, the bottom
// colour with alpha.
function mulberry32(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = mulberry32(1234);
const below = (n) => Math.floor(random() * n);
const someColour = () => [below(256), below(256), below(256), below(256)];
const blockPixels = [];
for (let by = 0; by < 16; by++) {
  for (let bx = 0; bx < 16; bx++) {
    const kind = below(8);
    const colours = [someColour(), someColour(), someColour()];
    const lines = [0, 1].map(() => ({ a: random() * 2 - 1, b: random() * 2 - 1, c: random() * 3 - 1.5 }));
    const region = (x, y) => {
      const side = (l) => (l.a * (x - 1.5) + l.b * (y - 1.5) + l.c > 0 ? 1 : 0);
      return kind === 6 ? side(lines[0]) + side(lines[1]) : side(lines[0]);
    };
    for (let i = 0; i < 16; i++) {
      const x = i % 4, y = i >> 2, t = (x + y) / 6, s = x / 3;
      const mix = (k) => colours[0][k] * (1 - t) + colours[1][k] * t;
      let v;
      if (kind === 0) v = colours[0];
      else if (kind === 1) v = [0, 1, 2, 3].map(mix);
      else if (kind === 2) v = colours[region(x, y)].map((c) => c + below(13) - 6);
      else if (kind === 3) v = [mix(0), mix(1), mix(2), colours[0][3] * (1 - s) + colours[1][3] * s];
      else if (kind === 4) v = someColour();
      else if (kind === 5) v = [mix(0), mix(0), mix(0), colours[0][3] * (1 - s) + colours[1][3] * s];
      else if (kind === 6) v = colours[region(x, y)];
      else v = [0, 1, 2, 3].map((k) => mix(k) + below(41) - 20);
      v = v.map(clamp);
      if (by >= 6 && by < 11) v[1] = v[2] = v[0];
      if (by < 6) v[3] = 255;
      blockPixels[(by * 4 + y) * 64 + bx * 4 + x] = v;
    }
  }
}
fs.writeFileSync(path.join(out, 'modes.png'), png(64, 64, 4, (x, y) => blockPixels[y * 64 + x]));

// Four 32x32 frames of a texture video: each repeats most blocks of the frame before
// it and repaints some, so the P-frames mix repeated and new blocks.
let frame = [];
for (let y = 0; y < 32; y++) for (let x = 0; x < 32; x++) frame[y * 32 + x] = colour(x, y);
for (let f = 0; f < 4; f++) {
  frame = frame.slice();
  if (f > 0) {
    for (let b = 0; b < 64; b++) {
      if (random() > 0.3) continue;
      const paint = someColour();
      for (let i = 0; i < 16; i++) frame[((b >> 3) * 4 + (i >> 2)) * 32 + (b & 7) * 4 + (i & 3)] = paint;
    }
  }
  const shown = frame;
  fs.writeFileSync(path.join(out, `video${f}.png`), png(32, 32, 4, (x, y) => shown[y * 32 + x]));
}

// 128x128 with alpha, the smallest level the PVRTC1 one-pass encoder takes: waves of
// colour over a checkerboard of opaque and translucent squares.
const wave = (x, y) => [
  clamp(128 + 110 * Math.sin(x * 0.11 + y * 0.03)), clamp(y * 2), clamp(255 - x - y),
  ((x >> 4) ^ (y >> 4)) & 1 ? 255 : clamp(60 + x),
];
fs.writeFileSync(path.join(out, 'large.png'), png(128, 128, 4, wave));
