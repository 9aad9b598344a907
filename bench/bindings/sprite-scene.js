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
    // flag arrays and its offsets into them, looked up once.
    var trsOf = new Array(n), dirtyOf = new Array(n), offset = new Uint32Array(n), slot = new Uint32Array(n);
    for (var k = 0; k < n; ++k) {
        trsOf[k] = nodes[k].unit.trs; dirtyOf[k] = nodes[k].unit.dirty; offset[k] = nodes[k].t; slot[k] = nodes[k].slot;
    }
    var HALF_DEGREE = Math.PI / 360;
    global.benchUpdate = function () {
        for (var i = 0; i < n; ++i) {
            var x = px[i] + vx[i], y = py[i] + vy[i];
            if (x < 0 || x > W) { vx[i] = -vx[i]; x = px[i] + vx[i]; }
            if (y < 0 || y > H) { vy[i] = -vy[i]; y = py[i] + vy[i]; }
            px[i] = x; py[i] = y;
            var half = (rot[i] += vr[i]) * HALF_DEGREE, trs = trsOf[i], t = offset[i];
            trs[t] = x; trs[t + 1] = y;
            trs[t + 5] = Math.sin(half); trs[t + 6] = Math.cos(half);
            dirtyOf[i][slot[i]] |= 4;
        }
    };
    global.benchRender = function () { scene.render(1 / 60); };
    global.benchScene = scene;
})(this);
