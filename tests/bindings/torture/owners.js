// Owners of runtime objects made from the suite's fixtures (skeletons, armatures, nodes,
// sounds), what becomes of the wrappers of their parts when they go, and the loop that
// makes and drops thousands of them.
var Owners = (function () {
    'use strict';
    var T = torture.T;

    if (typeof jsb.registerNativeRef !== 'function') {
        jsb.registerNativeRef = function () {};
        jsb.unregisterNativeRef = function () {};
    }

    var prepared = false;
    var device = gfx.Device.getInstance();
    var nodePool = null;
    function prepare() {
        if (prepared) return;
        prepared = true;
        var texture = new middleware.Texture2D();
        texture.setRealTextureIndex(1);
        spine.initSkeletonData('hero', SHOWCASE_JSON, SHOWCASE_ATLAS, {'showcase.png': texture}, 1);
        var factory = dragonBones.KiteFactory.getInstance();
        factory.parseDragonBonesData(DRAGONBONES_SKE, 'tester');
        factory.parseTextureAtlasData(DRAGONBONES_TEX, new middleware.Texture2D(), 'tester');
        nodePool = new renderer.NodeMemPool();
        T.errors();
    }

    function skeleton() {
        var a = new spine.SkeletonAnimation();
        a.initWithUUID('hero');
        a.setAnimation(0, a.getSkeleton().getData().getAnimations()[0].getName(), true);
        a.update(0.1);
        return a;
    }
    function armature() {
        var display = dragonBones.KiteFactory.getInstance().buildArmatureDisplay('tester', 'tester', '', 'tester');
        display.getAnimation().play(display.getAnimation().getAnimationNames()[0], 0);
        display.armature().advanceTime(0.1);
        return display;
    }
    // A node over a unit of `n` slots with arrays of the element types the pool reads.
    var unitsMade = 0;
    function node() {
        var unit = unitsMade++ % 16, n = 1;
        nodePool.updateCommonData(unit, new Uint16Array([0, 1]), new Uint16Array(2 * n).fill(1));
        nodePool.updateNodeData(unit, new Uint32Array(n), new Float32Array(10 * n), new Float32Array(16 * n),
                                new Float32Array(16 * n), new Uint32Array(2 * n), new Int32Array(n),
                                new Int32Array(n).fill(1), new Uint8Array(n).fill(255), new Uint8Array(n),
                                new Float64Array(n), new Float32Array(2 * n));
        return new renderer.NodeProxy(unit, 0, 'n' + unit, 'node');
    }
    function sound() {
        var id = jsb.AudioEngine.play2d('tone.wav', false, 0.5);
        return new jsb.AudioProfile();
    }
    var owners = {skeleton: skeleton, armature: armature, node: node, sound: sound};

    // Real objects, and what their getters reach, as receivers for the sweep.
    function fillPool() {
        prepare();
        Object.keys(owners).forEach(function (name) {
            T.note('making a ' + name);
            Torture.harvest(owners[name](), 2).forEach(Torture.remember);
        });
        T.errors();
    }

    // The owner is destroyed (dispose, destroy, or the skeleton's own clear) while script
    // still holds the wrappers of its parts.
    function releasedByOwner() {
        prepare();
        var cases = [
            ['a disposed armature', armature, function (d) { d.dispose(); }],
            ['an armature whose armature was disposed', armature, function (d) { d.armature().dispose(); }],
            ['a skeleton whose data was disposed', skeleton, function (a) { a.setSkeletonData(null); }],
            ['a destroyed node', node, function (n) { n.destroyImmediately(); }],
        ];
        cases.forEach(function (c) {
            T.note('releasing ' + c[0]);
            var owner = c[1]();
            var parts = Torture.harvest(owner, 3);
            try { c[2](owner); } catch (e) {}
            owner = null;
            T.collect();
            Torture.callEverything(parts, 'on a part of ' + c[0]);
            parts = null;
            T.collect();
        });
    }

    // Script drops the owner and a collection frees it; the parts' wrappers stay.
    function releasedByCollection() {
        prepare();
        Object.keys(owners).forEach(function (name) {
            var owner = owners[name]();
            var parts = Torture.harvest(owner, 3).slice(1);
            owner = null;
            T.collect();
            T.collect();
            Torture.callEverything(parts, 'on a part of a collected ' + name);
        });
    }

    var singletons = [];
    function keepSingletons() {
        singletons = [];
        Torture.discover().classes.forEach(function (c) {
            if (typeof c.ctor.getInstance !== 'function') return;
            T.note(c.path + '.getInstance');
            try {
                var o = c.ctor.getInstance();
                if (o !== null && typeof o === 'object') singletons.push(o);
            } catch (e) {}
        });
        T.errors();
    }
    function callSingletons() {
        Torture.callEverything(singletons, 'on a singleton after a restart');
    }

    // ---- made and dropped ---------------------------------------------------------------

    var stale = [];
    function expectClass(object, ctor, what) {
        if (!(object instanceof ctor)) {
            stale.push(what + ' answers as ' + (object && object.constructor && object.constructor.name));
        }
    }
    function checkSkeleton(a) {
        var sk = a.getSkeleton();
        expectClass(sk, spine.Skeleton, 'a skeleton');
        sk.getDrawOrder().forEach(function (s) { expectClass(s, spine.Slot, 'a slot of the draw order'); });
        sk.getBones().forEach(function (b) {
            expectClass(b, spine.Bone, 'a bone');
            expectClass(b.getData(), spine.BoneData, 'a bone data');
        });
        sk.getSlots().forEach(function (s) {
            expectClass(s.getColor(), spine.Color, 'a slot color');
            expectClass(s.getData(), spine.SlotData, 'a slot data');
        });
        var entry = a.getCurrent(0);
        if (entry) expectClass(entry, spine.TrackEntry, 'a track entry');
    }
    function checkArmature(d) {
        var arm = d.armature();
        expectClass(arm, dragonBones.Armature, 'an armature');
        arm.getBones().forEach(function (b) { expectClass(b, dragonBones.Bone, 'an armature bone'); });
        arm.getSlots().forEach(function (s) { expectClass(s, dragonBones.Slot, 'an armature slot'); });
        expectClass(d.getAnimation(), dragonBones.Animation, 'an animation');
        var state = d.getAnimation().getState(d.getAnimation().getAnimationNames()[0]);
        if (state) expectClass(state, dragonBones.AnimationState, 'an animation state');
    }
    // A game disposes of its armatures (the factory holds them until then): half at once,
    // half after the round, their wrappers dropped before.
    function makeAndDrop(count) {
        prepare();
        var later = [];
        for (var i = 0; i < count; ++i) {
            T.note('make and drop, round ' + i);
            checkSkeleton(skeleton());
            var d = armature();
            checkArmature(d);
            if (i % 2 === 0) d.dispose();
            else later.push(d.armature());
            var n = node();
            expectClass(n, renderer.NodeProxy, 'a node');
            if (i % 2 === 1) n.destroyImmediately();
            expectClass(sound(), jsb.AudioProfile, 'a sound profile');
        }
        T.collect();
        later.forEach(function (a) { a.dispose(); });
        // The frame's update, as the game's adapter calls it, returns what was disposed to the pools.
        dragonBones.KiteFactory.getInstance().update(1 / 60);
        T.errors();
    }

    return {
        prepare: prepare,
        fillPool: fillPool,
        releasedByOwner: releasedByOwner,
        releasedByCollection: releasedByCollection,
        keepSingletons: keepSingletons,
        callSingletons: callSingletons,
        makeAndDrop: makeAndDrop,
        stale: stale,
    };
})();
