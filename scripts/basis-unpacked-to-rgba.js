#!/usr/bin/env node
// Joins the reference tool's "-unpack" pictures of one .basis file into the raw
// expected-pixel file the transcoder tests read: for every image (the frames of a
// texture video), every mipmap level, largest first, width x height RGBA bytes.
// Usage: basis-unpacked-to-rgba.js <unpack folder> <file stem> <format> <output>
//   <format> names the unpacked target, e.g. RGBA32 or RGB565.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

function readPng(file) {
  const buf = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, depth = 0, type = 0, palette = null, trns = null;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString('ascii', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); depth = body[8]; type = body[9];
      if (body[12] !== 0) throw new Error(`${file}: interlaced pictures are not handled`);
    } else if (kind === 'PLTE') palette = body;
    else if (kind === 'tRNS') trns = body;
    else if (kind === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  if (depth > 8 || (depth < 8 && channels !== 1)) throw new Error(`${file}: unsupported sample depth ${depth}`);
  const packed = zlib.inflateSync(Buffer.concat(idat));
  // Rows of samples below 8 bits are widened to one byte per sample first (grey
  // levels scaled to 0..255, palette indices kept), then unfiltered as 8-bit rows.
  const packedStride = Math.ceil((width * depth) / 8);
  const stride = width * channels;
  const raw = depth === 8 ? packed : Buffer.alloc((stride + 1) * height);
  if (depth < 8) {
    const scale = type === 0 ? 255 / ((1 << depth) - 1) : 1;
    for (let y = 0; y < height; y++) {
      const line = packed.subarray(y * (packedStride + 1) + 1, (y + 1) * (packedStride + 1));
      if (packed[y * (packedStride + 1)] !== 0) throw new Error(`${file}: filtered sub-byte rows are not handled`);
      for (let x = 0; x < width; x++) {
        const bit = x * depth;
        const v = (line[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        raw[y * (stride + 1) + 1 + x] = Math.round(v * scale);
      }
    }
  }
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = (v + p) & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    const s = rows.subarray(i * channels, i * channels + channels);
    let px;
    if (type === 0) px = [s[0], s[0], s[0], 255];
    else if (type === 2) px = [s[0], s[1], s[2], 255];
    else if (type === 3) px = [palette[s[0] * 3], palette[s[0] * 3 + 1], palette[s[0] * 3 + 2],
      trns && s[0] < trns.length ? trns[s[0]] : 255];
    else if (type === 4) px = [s[0], s[0], s[0], s[1]];
    else px = [s[0], s[1], s[2], s[3]];
    rgba.set(px, i * 4);
  }
  return { width, height, rgba };
}

const [dir, stem, format, output] = process.argv.slice(2);
const levels = [];
const name = (kind, level, image) =>
  path.join(dir, `${stem}_unpacked_${kind}_${format}_${level}_${String(image).padStart(4, '0')}.png`);
for (let image = 0; fs.existsSync(name('rgb', 0, image)); image++) {
  for (let level = 0; ; level++) {
    const rgbFile = name('rgb', level, image);
    if (!fs.existsSync(rgbFile)) break;
    const picture = readPng(rgbFile);
    const alphaFile = name('a', level, image);
    if (fs.existsSync(alphaFile)) {
      const alpha = readPng(alphaFile);
      for (let i = 0; i < picture.width * picture.height; i++) picture.rgba[i * 4 + 3] = alpha.rgba[i * 4];
    }
    levels.push(picture.rgba);
  }
}
if (levels.length === 0) throw new Error(`no unpacked ${format} pictures of ${stem} in ${dir}`);
fs.writeFileSync(output, Buffer.concat(levels));
