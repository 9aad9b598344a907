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
    var n = global.benchSprites, rand = mulberry32(12345);
    var nodes = new Array(n), vx = new Float32Array(n), vy = new Float32Array(n), vr = new Float32Array(n);
    var px = new Float32Array(n), py = new Float32Array(n), rot = new Float32Array(n);
    for (var i = 0; i < n; ++i) {
        var node = scene.createSprite(texture, 64, 64);
        px[i] = rand() * W; py[i] = rand() * H; rot[i] = rand() * 360;
        node.setPosition(px[i], py[i]);
        node.setRotation(rot[i]);
        node.setScale(0.5 + rand());
        node.setOpacity(Math.round((0.5 + rand() * 0.5) * 255));
        vx[i] = (rand() - 0.5) * 4; vy[i] = (rand() - 0.5) * 4; vr[i] = (rand() - 0.5) * 0.1 * 180 / Math.PI;
        nodes[i] = node;
    }
    // The game writes the shared arrays in place: per sprite its unit's transform and
    // flag arrays and its offsets into them, looked up once. The transform array is
    // written through an Int32Array over the same bytes, as float32 bit patterns.
    var trsOf = new Array(n), dirtyOf = new Array(n), offset = new Uint32Array(n), slot = new Uint32Array(n);
    for (var k = 0; k < n; ++k) {
        var trs = nodes[k].unit.trs;
        trsOf[k] = new Int32Array(trs.buffer, trs.byteOffset, trs.length);
        dirtyOf[k] = nodes[k].unit.dirty; offset[k] = nodes[k].t; slot[k] = nodes[k].slot;
    }
    // The interpreter boxes every fractional number it computes: one heap number per
    // value, a collection every few frames. So the frame's arithmetic stays in small
    // integers: places in 1/8192 pixel, the rotation in 1/2^24 of its 720 degree period,
    // and float32 bit patterns from tables: the half angle's sine and cosine, and per
    // whole pixel the exponent and the left shift that turn a place into its float (a call
    // to Math.clz32 per coordinate would cost as much as the rest of the update).
    var ONE_SHIFT = 13, ONE = 1 << ONE_SHIFT, WF = W * ONE, HF = H * ONE;
    var TURN = 1 << 24, TURN_MASK = TURN - 1, TABLE_SHIFT = 10, TABLE_SIZE = TURN >> TABLE_SHIFT;
    var sines = new Int32Array(TABLE_SIZE), cosines = new Int32Array(TABLE_SIZE);
    var bits = new Float32Array(1), bitsAsInt = new Int32Array(bits.buffer);
    for (var a = 0; a < TABLE_SIZE; ++a) {
        var half = a * 2 * Math.PI / TABLE_SIZE;
        bits[0] = Math.sin(half); sines[a] = bitsAsInt[0];
        bits[0] = Math.cos(half); cosines[a] = bitsAsInt[0];
    }
    // Places stay inside the view (a bounce turns back before the edge), so pixel rows 1
    // to the view's size cover them; under one pixel the general path below. Row k: the
    // exponent less the mantissa's leading one, plus the shift that puts the top bit on 23.
    // The shift sits in the row's low bits, which a left shift counts from (the row is
    // read once; the shift is taken off the sum again).
    var PIXELS = Math.max(W, H) + 1, pixelRows = new Int32Array(PIXELS);
    for (var k = 1; k < PIXELS; ++k) {
        var top = 31 - Math.clz32(k);
        pixelRows[k] = ((top + 126) << 23) + 10 - top;
    }
    function floatBits(v) {
        var sign = 0;
        if (v < 0) { sign = 1 << 31; v = 0 - v; }
        if (v === 0) return 0;
        var top = 31 - Math.clz32(v);
        var mantissa = top > 23 ? v >> (top - 23) : v << (23 - top);
        return sign | ((top + 127 - ONE_SHIFT) << 23) | (mantissa & 0x7FFFFF);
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
        var rows = pixelRows, transforms = trsOf, offsets = offset, flags = dirtyOf, slots = slot;
        for (var i = 0; i < n; ++i) {
            var x = xs[i] + vxs[i], y = ys[i] + vys[i];
            if (x < 0 || x > WF) { vxs[i] = 0 - vxs[i]; x = xs[i] + vxs[i]; }
            if (y < 0 || y > HF) { vys[i] = 0 - vys[i]; y = ys[i] + vys[i]; }
            xs[i] = x; ys[i] = y;
            var trs = transforms[i], t = offsets[i], rx = rows[x >> 13], ry = rows[y >> 13];
            trs[t] = x < ONE ? floatBits(x) : rx + (x << rx) - (rx & 15);
            trs[t + 1] = y < ONE ? floatBits(y) : ry + (y << ry) - (ry & 15);
            var turn = (turns[i] + spins[i]) & TURN_MASK, row = turn >> 10;
            turns[i] = turn;
            trs[t + 5] = sin[row]; trs[t + 6] = cos[row];
            flags[i][slots[i]] |= 4;
        }
    };
    global.benchRender = function () { scene.render(1 / 60); };
    global.benchScene = scene;
})(this);
