// The game of the DragonBones display benchmark (DisplayBench.cpp writes its folder and
// the BENCH settings before this file): BENCH.count displays of the benchmark armature
// playing its loop, in real time or from one shared frame cache, drawn now and then by the
// sample's scene layer. After the warm-up, each frame's middleware update and render (the factory's
// clock and the displays' writes into the mesh buffers) are timed on the game thread's CPU
// clock and their heap allocations counted; the result is one log line, then the game
// closes itself.
(function (global) {
    'use strict';
    var BENCH = global.BENCH;
    global.module = global.module || { exports: undefined };
    var SceneLayer = require('src/scene.js');
    var width = Math.round((global.innerWidth || 375) * (global.devicePixelRatio || 1));
    var height = Math.round((global.innerHeight || 667) * (global.devicePixelRatio || 1));
    var scene = new SceneLayer.Scene(gfx.Device.getInstance(), width, height);
    var manager = middleware.MiddlewareManager.getInstance();
    var factory = dragonBones.KiteFactory.getInstance();
    var displays = [];
    var ready = false;
    var frames = 0, measured = 0, cpuMs = 0, allocations = 0;

    function readText(path) {
        return jsb.FileUtils.getInstance().getStringFromFile(path);
    }

    function addDisplay(i, texture) {
        var node = scene.createNode('armature' + i);
        node.setAssembler(new renderer.CustomAssembler());
        node.setPosition((i % 20 + 0.5) * width / 20, (Math.floor(i / 20) % 25 + 0.5) * height / 25);
        node.setScale(0.3);
        var display;
        if (BENCH.cached) {
            display = new dragonBones.KiteArmatureCacheDisplay('bench', 'bench', 'bench', true);
            display.playAnimation('loop', 0);
        } else {
            display = factory.buildArmatureDisplay('bench', 'bench', '', 'bench');
            factory.add(display.armature());
            display.getAnimation().play('loop', 0);
        }
        display.bindNodeProxy(node.proxy);
        display.setEffect(scene.middlewareEffect());
        display.setBatchEnabled(true);
        displays.push(display);
    }

    jsb.loadImage('bench_tex.png', function (image) {
        if (!image || !image.texture) {
            log('bench: bench_tex.png did not load');
            close();
            return;
        }
        var texture = new middleware.Texture2D();
        texture.setNativeTexture(image.texture);
        texture.setPixelsWide(image.width);
        texture.setPixelsHigh(image.height);
        texture.setRealTextureIndex(1);
        factory.parseDragonBonesData(readText('bench_ske.json'), 'bench');
        factory.parseTextureAtlasData(readText('bench_tex.json'), texture, 'bench');
        for (var i = 0; i < BENCH.count; ++i) addDisplay(i, texture);
        ready = true;
    });

    global.gameTick = function () {
        if (ready) {
            var cpuBefore = __threadCpuMs();
            var allocationsBefore = __heapAllocations();
            manager.update(1 / 60);
            manager.render(1 / 60);
            var allocationsAfter = __heapAllocations();
            var cpuAfter = __threadCpuMs();
            if (++frames > BENCH.warmUp) {
                cpuMs += cpuAfter - cpuBefore;
                allocations += allocationsAfter - allocationsBefore;
                ++measured;
            }
        }
        // The flow draws now and then, which keeps the run short: the software rasteriser
        // is no part of what is measured.
        if (frames % 100 === 1) scene.render(1 / 60);
        if (measured === BENCH.frames) {
            log('bench: ' + JSON.stringify({ count: BENCH.count, cached: BENCH.cached, frames: measured,
                                             cpuMsPerFrame: cpuMs / measured,
                                             allocationsPerFrame: allocations / measured }));
            measured = -1;
            close();
        }
    };
})(this);
