// Draws the scenes of scenes.json with @napi-rs/canvas and compares the pixels and text
// widths with what canvas_scene_renderer wrote for the Kite canvas.
// usage: node compare.mjs <scenes.json> <folder with the Kite output>
import { createCanvas, GlobalFonts } from '@napi-rs/canvas';
import { readFileSync, existsSync } from 'node:fs';

const [scenesPath, kiteDir] = process.argv.slice(2);
const dejaVu = '/usr/share/fonts/truetype/dejavu/';
for (const file of ['DejaVuSans.ttf', 'DejaVuSans-Bold.ttf', 'DejaVuSerif.ttf', 'DejaVuSansMono.ttf']) {
  if (existsSync(dejaVu + file)) GlobalFonts.registerFromPath(dejaVu + file);
}

const properties = new Set(['fillStyle', 'strokeStyle', 'lineWidth', 'lineCap', 'lineJoin', 'font',
  'textAlign', 'textBaseline', 'globalCompositeOperation']);

function render(scene) {
  const canvas = createCanvas(scene.width, scene.height);
  const ctx = canvas.getContext('2d');
  const measures = [];
  for (const [op, ...args] of scene.ops) {
    if (properties.has(op)) {
      ctx[op] = args[0];
    } else if (op === 'gradient') {
      const [target, x0, y0, x1, y1, stops] = args;
      const gradient = ctx.createLinearGradient(x0, y0, x1, y1);
      for (const [offset, color] of stops) gradient.addColorStop(offset, color);
      ctx[target === 'fill' ? 'fillStyle' : 'strokeStyle'] = gradient;
    } else if (op === 'measureText') {
      measures.push([args[0], ctx.measureText(args[0]).width]);
    } else {
      ctx[op](...args);
    }
  }
  return { pixels: ctx.getImageData(0, 0, scene.width, scene.height).data, measures };
}

function readKiteMeasures(name) {
  const text = readFileSync(`${kiteDir}/${name}.measures`, 'utf8');
  return text.split('\n').filter(Boolean).map((line) => {
    const [label, width] = line.split('\t');
    return [label, Number(width)];
  });
}

function comparePixels(reference, kite, channelTolerance) {
  let differing = 0;
  let largest = 0;
  for (let i = 0; i < reference.length; i += 4) {
    let pixelDiff = 0;
    for (let c = 0; c < 4; ++c) pixelDiff = Math.max(pixelDiff, Math.abs(reference[i + c] - kite[i + c]));
    // The colour of an almost transparent pixel is not meaningful after unpremultiplying.
    if (Math.max(reference[i + 3], kite[i + 3]) < 8) pixelDiff = Math.abs(reference[i + 3] - kite[i + 3]);
    largest = Math.max(largest, pixelDiff);
    if (pixelDiff > channelTolerance) ++differing;
  }
  return { fraction: differing / (reference.length / 4), largest };
}

const scenes = JSON.parse(readFileSync(scenesPath, 'utf8')).scenes;
let failures = 0;
for (const scene of scenes) {
  const tolerance = { channel: 4, fraction: 0.01, ...scene.tolerance };
  const { pixels, measures } = render(scene);
  const kite = readFileSync(`${kiteDir}/${scene.name}.rgba`);
  if (kite.length !== pixels.length) {
    console.log(`FAIL ${scene.name}: ${kite.length} bytes against ${pixels.length}`);
    ++failures;
    continue;
  }
  const { fraction, largest } = comparePixels(pixels, kite, tolerance.channel);
  let ok = fraction <= tolerance.fraction;
  const notes = [`${(fraction * 100).toFixed(2)}% of pixels beyond ${tolerance.channel}, largest difference ${largest}`];
  const kiteMeasures = readKiteMeasures(scene.name);
  measures.forEach(([label, width], i) => {
    const kiteWidth = kiteMeasures[i] ? kiteMeasures[i][1] : NaN;
    const close = Math.abs(kiteWidth - width) <= 0.5;
    ok = ok && close;
    notes.push(`width of "${label}": ${kiteWidth.toFixed(2)} against ${width.toFixed(2)}`);
  });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${scene.name}: ${notes.join('; ')}`);
  if (!ok) ++failures;
}
process.exit(failures === 0 ? 0 : 1);
