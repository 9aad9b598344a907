// The Spine benchmark scene, played by the player headless: N skeletons of the benchmark
// fixture on a grid (the browser peer's layout), real time or cached, each on its own node
// drawn through the sample's scene layer. Every frame the render flow advances the
// skeletons, fills the middleware buffers, walks the nodes and submits the draws; the game
// times that call and, after the warm-up, prints its mean and median, then closes.
// Its settings come from bench.json beside it: { "skeletons": N, "mode": "real-time" or
// "cached", "batch": whether skeletons batch in world space, "warmup": frames, "frames":
// frames }.
(function (global) {
    'use strict';

    global.module = global.module || { exports: undefined };
    var SceneLayer = require('src/scene.js');
    var Spine = require('src/character.js');
    var settings = JSON.parse(jsb.fileUtils.getStringFromFile('bench.json'));
    var width = global.innerWidth, height = global.innerHeight;
    var scene = new SceneLayer.Scene(gfx.Device.getInstance(), width, height, [Spine.SPINE_PROGRAM]);
    var STEP = 1 / 60;
    var skeletons = [];
    var times = [];
    var frames = 0;
    var ready = settings.skeletons === 0;

    function place(index, node) {
        var columns = Math.ceil(Math.sqrt(settings.skeletons));
        node.setPosition(((index % columns) + 0.5) * width / columns,
                         height - (Math.floor(index / columns) + 0.5) * height / columns);
        node.setScale(0.25);
    }

    function addSkeleton(index, effect) {
        var node = scene.createNode('skeleton');
        node.setAssembler(new renderer.CustomAssembler());
        place(index, node);
        var skeleton;
        if (settings.mode === 'cached') {
            skeleton = new spine.SkeletonCacheAnimation('benchmark', true);
            skeleton.setAnimation('loop', true);
        } else {
            skeleton = new spine.SkeletonAnimation();
            skeleton.initWithUUID('benchmark');
            skeleton.setAnimation(0, 'loop', true);
        }
        skeleton.bindNodeProxy(node.proxy);
        skeleton.setEffect(effect);
        // World-space vertices: neighbours with the same page and effect share one draw.
        skeleton.setBatchEnabled(!!settings.batch);
        skeleton.beginSchedule();
        skeletons.push(skeleton);
    }

    if (!ready) {
        var json = jsb.fileUtils.getStringFromFile('benchmark.json');
        var atlas = jsb.fileUtils.getStringFromFile('benchmark.atlas');
        jsb.loadImage('benchmark.png', function (image) {
            var page = new middleware.Texture2D();
            page.setRealTextureIndex(1);
            page.setPixelsWide(image.width);
            page.setPixelsHigh(image.height);
            page.setNativeTexture(image.texture);
            if (!spine.initSkeletonData('benchmark', json, atlas, { 'benchmark.png': page }, 1)) {
                log('bench: the benchmark skeleton did not load');
                close();
                return;
            }
            var effect = Spine.spineEffect();
            for (var i = 0; i < settings.skeletons; ++i) addSkeleton(i, effect);
            ready = true;
        });
    }

    function report() {
        var sorted = times.slice().sort(function (a, b) { return a - b; });
        var sum = times.reduce(function (a, b) { return a + b; }, 0);
        log('bench frames ' + times.length + ' mean_us ' + (sum / times.length * 1000).toFixed(2) +
            ' median_us ' + (sorted[Math.floor(sorted.length / 2)] * 1000).toFixed(2));
        close();
    }

    global.gameTick = function () {
        if (!ready) return;
        frames += 1;
        var start = performance.now();
        scene.render(STEP);
        var spent = performance.now() - start;
        if (frames > settings.warmup) times.push(spent);
        if (frames === settings.warmup + settings.frames) report();
    };
})(this);
