#!/usr/bin/env node
// Writes a square RGBA picture for the transcoder benchmark: smooth colour waves with
// grain and a checker of brightness steps, as painted game art has, inside a round
// alpha mask with a soft rim. Usage: make-bench-picture.js <output.png> <side>
'use strict';
const fs = require('fs');
const { png } = require('./png-writer');

const [out, sideText] = process.argv.slice(2);
const side = Number(sideText);
let seed = 7;
const grain = () => {
  seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
  return (seed >>> 16) / 65536 * 20;
};
const clamp = (v) => Math.max(0, Math.min(255, Math.round(v)));
// Called row by row, left to right, so the grain comes out the same on every run.
function pixelAt(x, y) {
  const u = x / side, v = y / side;
  const step = ((x >> 5) ^ (y >> 5)) & 1 ? 30 : -30;
  const rim = Math.hypot(x - side / 2, y - side / 2) - side * 0.4;
  return [
    128 + 100 * Math.sin(u * 9 + v * 3) + grain(),
    128 + 90 * Math.sin(v * 7 - u * 2 + 1) + grain(),
    128 + 110 * Math.cos((u + v) * 5) + step,
    rim < 0 ? 255 : 255 - rim * 2,
  ].map(clamp);
}
fs.writeFileSync(out, png(side, side, 4, pixelAt));
