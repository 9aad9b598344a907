// Draws the scenes of examples.js with twgl.js (npm, pinned, run as it ships) twice: in
// kite-player through the test-only WebGL adapter over `__gl`, and in headless Chromium
// (SwiftShader WebGL), then compares the read-back pixels. Not part of ctest.
//
//   npm install && node run.mjs [--player build/bin/kite-player] [--size 64]
//
// A scene passes when at most 1% of its pixels differ by more than 3 in a channel (the two
// rasterisers may split edge pixels differently). Exit status 1 when any scene fails.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const option = (name, fallback) => {
    const at = process.argv.indexOf(name);
    return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
};
const player = resolve(option('--player', join(root, 'build/bin/kite-player')));
const size = Number(option('--size', '64'));

const twgl = readFileSync(join(here, 'node_modules/twgl.js/dist/7.x/twgl-full.js'), 'utf8');
const adapter = readFileSync(join(here, 'webgl-adapter.js'), 'utf8');
const examples = readFileSync(join(here, 'examples.js'), 'utf8');

function parseScenes(text) {
    const scenes = {};
    for (const line of text.split('\n')) {
        const match = /webgl-scene (\S+) (.*)$/.exec(line);
        if (!match) continue;
        const [, name, rest] = match;
        const drawn = /^(\d+) ([0-9a-f]+)$/.exec(rest);
        scenes[name] = drawn ? { error: Number(drawn[1]), pixels: Buffer.from(drawn[2], 'hex') } : { failure: rest };
    }
    return scenes;
}

function runPlayer() {
    const game = mkdtempSync(join(tmpdir(), 'kite-webgl-'));
    mkdirSync(join(game, 'jsb-adapter'));
    writeFileSync(join(game, 'jsb-adapter/jsb-builtin.js'), '// The WebGL context comes from the adapter in main.js.\n');
    writeFileSync(join(game, 'project.json'), JSON.stringify({ name: 'WebGL library check' }));
    const glue = `(function (global) {
    var gl = createWebGLContext(__gl, { width: ${size}, height: ${size} });
    var done = false;
    global.gameTick = function () {
        if (done) return;
        done = true;
        drawWebGLScenes(gl, twgl, function (line) { log(line); });
    };
})(this);\n`;
    // One script, as a game bundles it: the library's UMD build finds no module system and
    // defines the global twgl.
    writeFileSync(join(game, 'main.js'), [adapter, twgl, examples, glue].join('\n;\n'));
    const run = spawnSync(player, [game, '--screen', `${size}x${size}@1`, '--frames', '3', '--fps', '0'],
                          { encoding: 'utf8', maxBuffer: 1 << 28 });
    rmSync(game, { recursive: true, force: true });
    if (run.error) throw run.error;
    if (run.status !== 0) process.stderr.write(`kite-player exited ${run.status}\n${run.stderr}\n`);
    return parseScenes(run.stdout + '\n' + run.stderr);
}

async function runChromium() {
    const browser = await chromium.launch({
        executablePath: '/usr/bin/chromium',
        args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--no-first-run'],
    });
    try {
        const page = await browser.newPage();
        await page.setContent('<!doctype html><canvas></canvas>');
        await page.addScriptTag({ content: twgl });
        await page.addScriptTag({ content: examples });
        const text = await page.evaluate((side) => {
            const canvas = document.querySelector('canvas');
            canvas.width = side;
            canvas.height = side;
            const gl = canvas.getContext('webgl', { antialias: false, preserveDrawingBuffer: true });
            const lines = [];
            drawWebGLScenes(gl, twgl, (line) => lines.push(line));
            return lines.join('\n');
        }, size);
        return parseScenes(text);
    } finally {
        await browser.close();
    }
}

function compare(kite, chrome) {
    if (!kite) return 'not drawn in kite-player';
    if (!chrome) return 'not drawn in Chromium';
    if (kite.failure) return 'kite-player: ' + kite.failure;
    if (chrome.failure) return 'Chromium: ' + chrome.failure;
    if (kite.error !== chrome.error) return `GL error ${kite.error} in kite-player, ${chrome.error} in Chromium`;
    let differing = 0;
    let largest = 0;
    for (let p = 0; p < kite.pixels.length; p += 4) {
        let worst = 0;
        for (let c = 0; c < 4; ++c) worst = Math.max(worst, Math.abs(kite.pixels[p + c] - chrome.pixels[p + c]));
        if (worst > 3) ++differing;
        largest = Math.max(largest, worst);
    }
    const pixels = kite.pixels.length / 4;
    const colours = new Set();
    for (let p = 0; p < kite.pixels.length; p += 4) colours.add(kite.pixels.readUInt32LE(p));
    // Two blank pictures would agree too.
    const verdict = differing <= pixels * 0.01 && colours.size > 1 ? 'pass' : 'FAIL';
    return `${verdict}: ${differing} of ${pixels} pixels differ by more than 3 (largest difference ${largest}),` +
           ` ${colours.size} colours`;
}

const kite = runPlayer();
const chrome = await runChromium();
let failed = false;
for (const name of ['gradient', 'cube', 'blended']) {
    const verdict = compare(kite[name], chrome[name]);
    if (!verdict.startsWith('pass')) failed = true;
    console.log(`${name.padEnd(9)} ${verdict}`);
}
process.exit(failed ? 1 : 0);
