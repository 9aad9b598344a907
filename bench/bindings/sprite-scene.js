// The benchmark's scene, the same as the browser peer's: N sprites of one 64 x 64 texture
// at seeded random places, rotations, scales 0.5 to 1.5 and opacities 0.5 to 1, each
// moving and turning every frame, the game's script writing the shared node arrays.
// Runs after the sample's scene layer (SceneLayer) and sets benchFrame.
(function (global) {
    'use strict';
    var W = 750, H = 1334;
    function mulberry32(seed) {
        return function () {
            seed |= 0; seed = (seed + 0x6D2B79F5) | 0;
            var t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
            t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
            return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
        };
    }
    var device = gfx.Device.getInstance();
    var pixels = new Uint8Array(64 * 64 * 4);
    for (var p = 0; p < 64 * 64; ++p) {
        var x = p % 64, y = (p / 64) | 0, inside = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 900;
        pixels.set(inside ? [255, 200 - y, 40 + 3 * x, 255] : [40, 90, 200, 255], p * 4);
    }
    var texture = new gfx.Texture2D();
    texture.init(device, { width: 64, height: 64, glInternalFormat: 6408, glFormat: 6408, glType: 5121,
                           minFilter: 1, magFilter: 1, mipFilter: -1, images: [pixels] });
    var scene = new SceneLayer.Scene(device, W, H);
    // The interpreter boxes every fractional number it computes (one heap number per
    // value, a collection every few frames), so the frame's arithmetic stays in small
    // integers: the sprites live in a layer scaled down by 2^13, where a place is a whole
    // number of 1/8192 pixels, stored as it is, and each sprite's scale is 2^13 times its
    // size (a power of two scales floats exactly: the world matrices are the pixel ones).
    var ONE_SHIFT = 13, ONE = 1 << ONE_SHIFT, WF = W * ONE, HF = H * ONE;
    var layer = scene.createNode('sprites');
    layer.setScale(1 / ONE);
    var n = global.benchSprites, rand = mulberry32(12345);
    var nodes = new Array(n), vx = new Float32Array(n), vy = new Float32Array(n), vr = new Float32Array(n);
    var px = new Float32Array(n), py = new Float32Array(n), rot = new Float32Array(n);
    for (var i = 0; i < n; ++i) {
        var node = scene.createSprite(texture, 64, 64, layer);
        px[i] = rand() * W; py[i] = rand() * H; rot[i] = rand() * 360;
        node.setPosition(Math.round(px[i] * ONE), Math.round(py[i] * ONE));
        node.setRotation(rot[i]);
        node.setScale((0.5 + rand()) * ONE);
        node.setOpacity(Math.round((0.5 + rand() * 0.5) * 255));
        vx[i] = (rand() - 0.5) * 4; vy[i] = (rand() - 0.5) * 4; vr[i] = (rand() - 0.5) * 0.1 * 180 / Math.PI;
        nodes[i] = node;
    }
    // The game writes the shared arrays in place. Sprites made one after another fill a
    // unit's slots in order, so the frame walks runs of sprites, one per unit: the run's
    // transform and flag arrays and its first slot, looked up once, and the transform
    // offset counted along. Places go into the transform array as numbers, the rotation
    // through an Int32Array over the same bytes.
    var runTrs = [], runTrsBits = [], runDirty = [], runSlot = [], runEnd = [];
    for (var k = 0; k < n; ++k) {
        var unit = nodes[k].unit;
        if (k === 0 || unit !== nodes[k - 1].unit || nodes[k].slot !== nodes[k - 1].slot + 1) {
            runTrs.push(unit.trs);
            runTrsBits.push(new Int32Array(unit.trs.buffer, unit.trs.byteOffset, unit.trs.length));
            runDirty.push(unit.dirty);
            runSlot.push(nodes[k].slot);
            runEnd.push(k);
        }
        runEnd[runEnd.length - 1] = k + 1;
    }
    var runs = runEnd.length;
    // The rotation goes in as float32 bit patterns of the half angle's sine and cosine,
    // from tables over the rotation in 1/2^24 of its 720 degree period.
    var TURN = 1 << 24, TURN_MASK = TURN - 1, TABLE_SHIFT = 10, TABLE_SIZE = TURN >> TABLE_SHIFT;
    var sines = new Int32Array(TABLE_SIZE), cosines = new Int32Array(TABLE_SIZE);
    var bits = new Float32Array(1), bitsAsInt = new Int32Array(bits.buffer);
    for (var a = 0; a < TABLE_SIZE; ++a) {
        var half = a * 2 * Math.PI / TABLE_SIZE;
        bits[0] = Math.sin(half); sines[a] = bitsAsInt[0];
        bits[0] = Math.cos(half); cosines[a] = bitsAsInt[0];
    }
    var fx = new Int32Array(n), fy = new Int32Array(n), fvx = new Int32Array(n), fvy = new Int32Array(n);
    var angle = new Int32Array(n), spin = new Int32Array(n);
    for (var s = 0; s < n; ++s) {
        fx[s] = Math.round(px[s] * ONE); fy[s] = Math.round(py[s] * ONE);
        fvx[s] = Math.round(vx[s] * ONE); fvy[s] = Math.round(vy[s] * ONE);
        angle[s] = Math.round(rot[s] * TURN / 720) & TURN_MASK; spin[s] = Math.round(vr[s] * TURN / 720);
    }
    global.benchUpdate = function benchUpdate() {
        // Locals, not the closure's slots: the interpreter reads registers faster.
        var xs = fx, ys = fy, vxs = fvx, vys = fvy, turns = angle, spins = spin, sin = sines, cos = cosines;
        var right = WF, bottom = HF, mask = TURN_MASK, i = 0;
        for (var r = 0; r < runs; ++r) {
            var trs = runTrs[r], trsBits = runTrsBits[r], dirty = runDirty[r];
            var slot = runSlot[r], t = slot * 10, end = runEnd[r];
            for (; i < end; ++i, ++slot, t += 10) {
                var x = xs[i] + vxs[i], y = ys[i] + vys[i];
                if (x < 0 || x > right) { vxs[i] = 0 - vxs[i]; x = xs[i] + vxs[i]; }
                if (y < 0 || y > bottom) { vys[i] = 0 - vys[i]; y = ys[i] + vys[i]; }
                xs[i] = x; ys[i] = y;
                trs[t] = x; trs[t + 1] = y;
                var turn = (turns[i] + spins[i]) & mask, row = turn >> 10;
                turns[i] = turn;
                trsBits[t + 5] = sin[row]; trsBits[t + 6] = cos[row];
                dirty[slot] |= 4;
            }
        }
    };
    global.benchRender = function () { scene.render(1 / 60); };
    global.benchScene = scene;
})(this);
