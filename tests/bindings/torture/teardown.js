// Objects of every class that calls back into script, each with its listeners set, played
// for a number of frames and still alive when the engine is cleaned up (at exit and at a
// restart), so the cleanup finalizes them with their listeners, event objects and parts in
// whatever order its table has. The classes are found from the surface: a class that
// gains a listening member is made here, or named with the reason it is not, or the suite
// fails.
var Teardown = (function () {
    'use strict';
    var T = torture.T;

    // Members through which the native side is handed something to call back.
    var LISTENING = /^(add\w*Listener|addEventListener|set\w*(Listener|Callback|Handle)(Native)?|setOn[A-Z]\w*|on)$/;

    var LOOPBACK = 'http://127.0.0.1:9/kite-teardown';
    var made = [];

    var calledBack = 0;
    function listener(name) {
        return function () {
            calledBack++;
            T.note('listener ' + name + ' called back');
        };
    }
    function frames(count, objects) {
        var manager = middleware.MiddlewareManager.getInstance();
        for (var i = 0; i < count; ++i) {
            T.note('teardown frame ' + i);
            manager.update(1 / 60);
            objects.forEach(function (o) { if (o.tick) o.tick(1 / 60); });
        }
        T.errors();
    }

    var kiteLoaded = false;
    function kite() {
        var factory = dragonBones.KiteFactory.getInstance();
        if (!kiteLoaded) {
            kiteLoaded = true;
            factory.parseDragonBonesData(KITE_SKE, 'kite');
            factory.parseTextureAtlasData(KITE_TEX, new middleware.Texture2D(), 'kite');
        }
        return factory;
    }
    function skeleton() {
        var a = new spine.SkeletonAnimation();
        a.initWithUUID('hero');
        return a;
    }
    function firstAnimation(a) { return a.getSkeleton().getData().getAnimations()[0].getName(); }

    // How to make a live object of each class with listening members, and what a frame
    // does to it besides the middleware manager's update. `entry` gives the first argument
    // of the listeners bound to one track.
    var MAKERS = {
        'dragonBones.KiteArmatureCacheDisplay': function () {
            kite();
            var d = new dragonBones.KiteArmatureCacheDisplay('kite', 'kite', 'kite', true);
            return {object: d, start: function () { d.playAnimation('fly', 0); }, types: ['start', 'loopComplete']};
        },
        'dragonBones.KiteArmatureDisplay': function () {
            var d = kite().buildArmatureDisplay('kite', 'kite', '', 'kite');
            return {object: d, start: function () { d.getAnimation().play('fly', 0); },
                    tick: function (dt) { d.armature().advanceTime(dt); }, types: ['start', 'frameEvent']};
        },
        'spine.SkeletonAnimation': function () {
            var a = skeleton(), entry = a.setAnimation(0, firstAnimation(a), true);
            return {object: a, entry: entry, start: function () { a.addAnimation(0, firstAnimation(a), false, 0.1); }};
        },
        'spine.SkeletonCacheAnimation': function () {
            var a = new spine.SkeletonCacheAnimation('hero', false);
            return {object: a, start: function () { a.setAnimation(firstAnimation(skeleton()), true); }};
        },
        'spine.SkeletonDataMgr': function () { return {object: spine.SkeletonDataMgr.getInstance()}; },
        'middleware.ParticleSimulator': function () {
            var p = new middleware.ParticleSimulator();
            return {object: p, start: function () { p.setDuration(0.1); p.resetSystem(); }};
        },
        'middleware.Texture2D': function () { return {object: new middleware.Texture2D()}; },
        'renderer.MaskAssembler': function () { return {object: new renderer.MaskAssembler()}; },
        'jsb.AudioEngine': function () {
            var id = jsb.AudioEngine.play2d('tone.wav', false, 0.5);
            return {object: jsb.AudioEngine, statics: true, entry: id};
        },
        'jsb.Downloader': function () {
            var d = new jsb.Downloader();
            return {object: d, start: function () { d.createDownloadFileTask(LOOPBACK, 'teardown.bin', 'teardown'); }};
        },
        'jsb.AssetsManager': function () {
            var m = new jsb.AssetsManager('', 'teardown-update');
            return {object: m, start: function () { m.checkUpdate(); }};
        },
        'SocketIO': function () {
            var s = SocketIO.connect(LOOPBACK);
            return {object: s, types: ['connect', 'error', 'disconnect']};
        },
        // Collecting a player or a view leaves it playing or showing: every other one is
        // dropped, so the cleanup meets some with their script object and some without.
        'jsb.VideoPlayer': function () {
            var p = new jsb.VideoPlayer();
            return {object: p, start: function () { p.setURL('teardown.mp4'); p.setVisible(true); p.play(); },
                    types: ['playing', 'stopped', 'completed'], dropEveryOther: true};
        },
        'jsb.WebView': function () {
            var w = new jsb.WebView();
            return {object: w, start: function () { w.setVisible(true); w.loadURL(LOOPBACK); }, dropEveryOther: true};
        },
    };
    // Classes with listening members that are not left alive to the cleanup, and why.
    var NOT_LEFT = {};
    // Listeners script sets as properties, which the native side reads when it calls back.
    // The requests are sent to a server that never answers them (HELD_URL), so they are
    // in flight when the machine ends.
    var PROPERTY_LISTENERS = [
        ['WebSocket', function () { return new WebSocket('ws://127.0.0.1:9/kite-teardown'); },
         ['onopen', 'onmessage', 'onerror', 'onclose']],
        ['XMLHttpRequest', function () {
            var x = new XMLHttpRequest();
            x.open('GET', HELD_URL);
            return x;
        }, ['onreadystatechange', 'onload', 'onerror', 'onloadend', 'onabort', 'ontimeout'], function (x) { x.send(); }],
    ];

    // Every class of the surface with a listening member, with those members.
    function listeningClasses() {
        var found = [];
        Torture.discover().classes.forEach(function (c) {
            var members = c.members.filter(function (m) { return typeof m.desc.value === 'function' && LISTENING.test(m.name); });
            var statics = c.statics.filter(function (m) { return typeof m.desc.value === 'function' && LISTENING.test(m.name); });
            if (members.length + statics.length > 0) found.push({path: c.path, members: members, statics: statics});
        });
        return found;
    }

    // The classes neither made nor named: each fails the suite.
    function uncovered() {
        return listeningClasses().filter(function (c) { return !MAKERS[c.path] && !NOT_LEFT[c.path]; })
            .map(function (c) { return c.path; });
    }

    // Each listening member is called in the form its kind takes: after the entry (a
    // track, a sound) it listens to, after each event type (the type alone first, for
    // the members that take only the type), or the function (an assembler for a handle)
    // alone. Only the last form of a member stays, so no other form follows it.
    function formsOf(name, record, fn) {
        if (/Track|Finish/.test(name) && record.entry !== undefined) return [[record.entry, fn]];
        if (/^(add|on$)/.test(name)) {
            var forms = [];
            (record.types || ['start']).forEach(function (type) { forms.push([type], [type, fn]); });
            return forms;
        }
        if (/Handle$/.test(name) && name !== 'setVersionCompareHandle') return [[new renderer.CustomAssembler()]];
        return [[fn]];
    }
    function listen(record, c) {
        (record.statics ? c.statics : c.members).forEach(function (m) {
            var what = c.path + '.' + m.name;
            formsOf(m.name, record, listener(what)).forEach(function (args) {
                T.note('teardown: ' + what + ' with ' + args.length + ' arguments');
                try { m.desc.value.apply(record.object, args); } catch (e) {}
            });
        });
    }

    // `copies` objects of each class, listening, then `frameCount` frames; `fillers` bound
    // objects made first give the table another layout.
    function makeListening(copies, frameCount, fillers) {
        Owners.fillPool();
        var keep = [];
        for (var i = 0; i < fillers; ++i) keep.push(new middleware.Texture2D());
        listeningClasses().forEach(function (c) {
            if (!MAKERS[c.path]) return;
            for (var k = 0; k < copies; ++k) {
                T.note('teardown: making a ' + c.path);
                var record;
                try { record = MAKERS[c.path](); } catch (e) { continue; }
                listen(record, c);
                if (record.start) {
                    try { record.start(); } catch (e) {}
                }
                if (record.dropEveryOther && k % 2 === 1) continue;
                made.push(record);
            }
        });
        PROPERTY_LISTENERS.forEach(function (p) {
            for (var k = 0; k < copies; ++k) {
                T.note('teardown: making a ' + p[0]);
                var o = p[1]();
                p[2].forEach(function (name) { o[name] = listener(p[0] + '.' + name); });
                if (p[3]) p[3](o);
                made.push({object: o});
            }
        });
        frames(frameCount, made);
        // What was dropped is collected before the cleanup.
        T.collect();
        T.errors();
        globalThis.__teardownKept = made.concat(keep);
        return {made: made.length, calledBack: calledBack};
    }

    // Names in the tables above that no longer have a listening member.
    function staleNames() {
        var listening = new Set(listeningClasses().map(function (c) { return c.path; }));
        return Object.keys(MAKERS).concat(Object.keys(NOT_LEFT)).filter(function (name) { return !listening.has(name); });
    }

    return {makeListening: makeListening, uncovered: uncovered, staleNames: staleNames};
})();
