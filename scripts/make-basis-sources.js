#!/usr/bin/env node
// Writes the small source pictures the .basis test files are made from: smooth
// gradients with hard edges, so every block mode of the encoder gets used, and a
// second picture with an alpha ramp. Usage: make-basis-sources.js <output folder>
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const crcTable = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(buf) {
  let c = -1;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
function png(width, height, channels, pixel) {
  const raw = Buffer.alloc((width * channels + 1) * height);
  for (let y = 0; y < height; y++) {
    const row = y * (width * channels + 1);
    for (let x = 0; x < width; x++) {
      pixel(x, y).slice(0, channels).forEach((v, c) => { raw[row + 1 + x * channels + c] = v; });
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = channels === 4 ? 6 : 2;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]);
}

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
