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
    // The interpreter boxes every fractional number it computes and every float it reads
    // (one heap number per value, a collection every few frames), so the frame's
    // arithmetic stays in small integers: the sprites live in a layer scaled down by 2^12,
    // where a place is a whole number of 1/4096 pixels, and each sprite's scale is 2^12
    // times its size (a power of two scales floats exactly: the world matrices are the
    // pixel ones). Places are kept 2^23 units up, where floats step by exactly one: there a
    // float's bit pattern is the place plus a constant, so the frame reads and writes the
    // places in the transform array as integers, through an Int32Array over it, and keeps
    // no copy of its own. The layer stands 2^23 units down to make up for it.
    var ONE_SHIFT = 12, ONE = 1 << ONE_SHIFT, WF = W * ONE, HF = H * ONE, BASE = 8388608;
    var layer = scene.createNode('sprites');
    layer.setScale(1 / ONE);
    layer.setPosition(-BASE / ONE, -BASE / ONE);
    var n = global.benchSprites, rand = mulberry32(12345);
    var nodes = new Array(n), vx = new Float32Array(n), vy = new Float32Array(n), vr = new Float32Array(n);
    var px = new Float32Array(n), py = new Float32Array(n), rot = new Float32Array(n);
    for (var i = 0; i < n; ++i) {
        var node = scene.createSprite(texture, 64, 64, layer);
        px[i] = rand() * W; py[i] = rand() * H; rot[i] = rand() * 360;
        node.setPosition(BASE + Math.round(px[i] * ONE), BASE + Math.round(py[i] * ONE));
        node.setRotation(rot[i]);
        node.setScale((0.5 + rand()) * ONE);
        node.setOpacity(Math.round((0.5 + rand() * 0.5) * 255));
        vx[i] = (rand() - 0.5) * 4; vy[i] = (rand() - 0.5) * 4; vr[i] = (rand() - 0.5) * 0.1 * 180 / Math.PI;
        nodes[i] = node;
    }
    // The game writes the shared arrays in place. Sprites made one after another fill a
    // unit's slots in order, so the frame walks runs of sprites, one per unit, each with its
    // own state arrays indexed by slot as the unit's flags are. Every element access costs
    // the interpreter far more than arithmetic, so the run also keeps views of its transform
    // array that start at the fields written (place x and y, the rotation's z and w, the
    // last two through an Int32Array over the same bytes): each is indexed by the slot's
    // transform offset as it is, with no offsets added per sprite.
    var bits = new Float32Array(1), bitsAsInt = new Int32Array(bits.buffer);
    bits[0] = BASE;
    // The constant's bits, 0x4B000000: the frame writes them as a literal, which the
    // interpreter takes as an operand of the bytecode instead of a register to load.
    if (bitsAsInt[0] !== 0x4B000000) throw new Error('float32 is not IEEE single precision');
    // The rotation is a whole number of 1/2^16 of its 720 degree period (1/91 of a degree),
    // kept in a word's top 16 bits with its turn per frame in the bottom 16: adding the word
    // shifted up by 16 turns it and keeps the turn, so one element is read and written per
    // sprite (a sum past 32 bits is wrapped by the Int32Array that keeps it). The word's top
    // 14 bits pick the rows of tables of the half angle's sine and cosine as float32 bit
    // patterns.
    var TURN = 65536, TABLE_SIZE = 1 << 14;
    var sines = new Int32Array(TABLE_SIZE), cosines = new Int32Array(TABLE_SIZE);
    for (var a = 0; a < TABLE_SIZE; ++a) {
        var half = a * 2 * Math.PI / TABLE_SIZE;
        bits[0] = Math.sin(half); sines[a] = bitsAsInt[0];
        bits[0] = Math.cos(half); cosines[a] = bitsAsInt[0];
    }
    function Run(unit, first) {
        var trs = unit.trs, buffer = trs.buffer, at = trs.byteOffset, size = trs.length;
        this.first = first;
        this.end = first;
        this.dirty = unit.dirty;
        this.placeX = new Int32Array(buffer, at, size);
        this.placeY = new Int32Array(buffer, at + 4, size - 1);
        this.rotationZ = new Int32Array(buffer, at + 5 * 4, size - 5);
        this.rotationW = new Int32Array(buffer, at + 6 * 4, size - 6);
        var slots = unit.dirty.length;
        this.velocity = new Int32Array(slots);  // x in the top 16 bits, y in the bottom 16: one read moves a sprite
        this.turn = new Int32Array(slots);
    }
    var runList = [];
    for (var k = 0; k < n; ++k) {
        var sprite = nodes[k], run = runList[runList.length - 1];
        if (!run || sprite.unit.dirty !== run.dirty || sprite.slot !== run.end) {
            run = new Run(sprite.unit, sprite.slot);
            runList.push(run);
        }
        var slot = run.end++;
        run.velocity[slot] = (Math.round(vx[k] * ONE) << 16) | (Math.round(vy[k] * ONE) & 0xFFFF);
        run.turn[slot] = (Math.round(rot[k] * TURN / 720) << 16) | (Math.round(vr[k] * TURN / 720) & 0xFFFF);
    }
    var runs = runList.length;
    // A sprite that crossed an edge turns back from where it was: its place steps back and
    // the velocity's half for that edge changes sign.
    function bounceX(placeX, t, velocities, slot, v) {
        placeX[t] -= 2 * (v >> 16);
        velocities[slot] = (v & 0xFFFF) - (v & -65536);
    }
    function bounceY(placeY, t, velocities, slot) {
        var v = velocities[slot], vy = (v << 16) >> 16;
        placeY[t] -= 2 * vy;
        velocities[slot] = (v & -65536) | ((0 - vy) & 0xFFFF);
    }
    global.benchUpdate = function benchUpdate() {
        // Locals, not the closure's slots: the interpreter reads registers faster.
        var sin = sines, cos = cosines, right = WF, bottom = HF;
        for (var r = 0; r < runs; ++r) {
            var run = runList[r], velocities = run.velocity, turns = run.turn;
            var placeX = run.placeX, placeY = run.placeY, rotationZ = run.rotationZ, rotationW = run.rotationW;
            var dirty = run.dirty, slot = run.first, end = run.end, t = slot * 10;
            // Two sprites a pass: the loop's own bytecodes are paid half as often.
            for (var last = end - 1; slot < last; slot += 2, t += 20) {
                var next = slot + 1, u = t + 10;
                // Each sprite moves. The constant's bits and a place's never meet, so the
                // exclusive or takes the place out; one that fell below zero borrowed from
                // them and comes out large.
                var v = velocities[slot];
                if (((placeX[t] = placeX[t] + (v >> 16)) ^ 0x4B000000) > right) bounceX(placeX, t, velocities, slot, v);
                if (((placeY[t] = placeY[t] + ((v << 16) >> 16)) ^ 0x4B000000) > bottom) bounceY(placeY, t, velocities, slot);
                var turn = turns[slot], row = (turns[slot] = turn + (turn << 16)) >>> 18;  // the top 14 bits
                rotationZ[t] = sin[row]; rotationW[t] = cos[row];
                dirty[slot] |= 4;
                v = velocities[next];
                if (((placeX[u] = placeX[u] + (v >> 16)) ^ 0x4B000000) > right) bounceX(placeX, u, velocities, next, v);
                if (((placeY[u] = placeY[u] + ((v << 16) >> 16)) ^ 0x4B000000) > bottom) bounceY(placeY, u, velocities, next);
                turn = turns[next]; row = (turns[next] = turn + (turn << 16)) >>> 18;
                rotationZ[u] = sin[row]; rotationW[u] = cos[row];
                dirty[next] |= 4;
            }
            if (slot < end) {  // the odd one out
                v = velocities[slot];
                if (((placeX[t] = placeX[t] + (v >> 16)) ^ 0x4B000000) > right) bounceX(placeX, t, velocities, slot, v);
                if (((placeY[t] = placeY[t] + ((v << 16) >> 16)) ^ 0x4B000000) > bottom) bounceY(placeY, t, velocities, slot);
                turn = turns[slot]; row = (turns[slot] = turn + (turn << 16)) >>> 18;
                rotationZ[t] = sin[row]; rotationW[t] = cos[row];
                dirty[slot] |= 4;
            }
        }
    };
    global.benchRender = function () { scene.render(1 / 60); };
    global.benchScene = scene;
})(this);
