// Objects that call back into script while they own state, and from inside each kind of
// callback every member of the calling object and of its owners that lets go of, clears,
// re-initialises, stops or restarts what is calling; then more frames and a collection.
// The members that take a callback and the members that end something are found on the
// bound surface by their names (Torture.discover, sweep.js): a new kind of callback that no
// caller below drives fails the suite until it is driven or named with a reason.
var Reentry = (function () {
    'use strict';
    var T = torture.T, R = reentry.R;

    // Members that hand script a function to call back.
    var TAKES_CALLBACK = /^(set\w*(Listener|Callback)(Native)?|add(DB)?EventListener|on|setOn\w+|setDelegate|setVersionCompareHandle)$/;
    // Members that free, dispose, clear, re-initialise, destroy, stop or restart something.
    var ENDS = /^(dispose\w*|destroy\w*|clear\w*|init\w*|reset\w*|stop\w*|remove\w*|close|abort|open|load(Local|Remote)Manifest|cancel\w*|end|uncache\w*|disconnect|purge\w*|set(SkeletonData|AnimationStateData))$/;

    // Callback kinds found on the surface that no caller below drives, each with the reason.
    var NOT_DRIVEN = {
        'jsb.onError': 'the engine\'s handler of uncaught errors, not an object\'s callback',
        'jsb.FileUtils.setDelegate': 'the file delegate reads files; it calls no script',
        'middleware.Texture2D.prototype.setTexParamCallback': 'called while textures are drawn, by the renderer of the game',
        'jsb.CanvasRenderingContext2D.prototype._setCanvasBufferUpdatedCallback': 'the canvas\'s own drawing calls it back, synchronously',
        'jsb.VideoPlayer.prototype.addEventListener': 'needs a decoded video on the host\'s view layer',
        'jsb.VideoPlayer.prototype.onPlayEvent': 'needs a decoded video on the host\'s view layer',
        'jsb.WebView.prototype.setOnJSCallback': 'needs the web engine\'s page on the host\'s view layer',
        'jsb.WebView.prototype.setOnDidFailLoading': 'needs the web engine\'s page on the host\'s view layer',
        'jsb.WebView.prototype.setOnDidFinishLoading': 'needs the web engine\'s page on the host\'s view layer',
        'jsb.WebView.prototype.setOnShouldStartLoading': 'needs the web engine\'s page on the host\'s view layer',
    };
    // Members that end something but that no callback may reach here, each with the reason.
    var NOT_CALLED = {
        'close': 'ends the process',
        '__restartVM': 'restarts on the main loop\'s next turn, which this suite runs for the sockets (swept in the player run)',
    };

    // mulberry32, as the argument sweep seeds it.
    var state = (T.seed() ^ 0x5EED) >>> 0;
    function random() {
        state = (state + 0x6D2B79F5) >>> 0;
        var t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    }

    // Frames as the game's adapter runs them: the armatures' clock, then the middleware.
    function frames(n) {
        for (var i = 0; i < n; ++i) {
            if (dragonBones.KiteFactory.isInit()) dragonBones.KiteFactory.getInstance().update(0.05);
            var manager = middleware.MiddlewareManager.getInstance();
            manager.update(0.05);
            manager.render(0.05);
        }
    }

    // ---- the callers --------------------------------------------------------------------

    // An ending may have taken the shared data (or the factory) away: it is loaded again.
    function loaded() {
        Owners.prepare();
        if (!spine.retainSkeletonData('hero')) {
            spine.initSkeletonData('hero', SHOWCASE_JSON, SHOWCASE_ATLAS, {'showcase.png': new middleware.Texture2D()}, 1);
        } else {
            spine.disposeSkeletonData('hero');
        }
        var factory = dragonBones.KiteFactory.getInstance();
        if (!factory.getDragonBonesData('tester')) {
            factory.parseDragonBonesData(DRAGONBONES_SKE, 'tester');
            factory.parseTextureAtlasData(DRAGONBONES_TEX, new middleware.Texture2D(), 'tester');
        }
        T.errors();
    }

    // A node with an assembler to draw into, from a pool of this sweep's own (made after
    // the one the argument sweep's owners make, so it is the one nodes are looked up in).
    var nodePool = null;
    function drawnNode() {
        loaded();
        if (nodePool === null) {
            nodePool = new renderer.NodeMemPool();
            nodePool.updateCommonData(0, new Uint16Array([0, 1]), new Uint16Array(2).fill(1));
            nodePool.updateNodeData(0, new Uint32Array(1), new Float32Array(10), new Float32Array(16), new Float32Array(16),
                                    new Uint32Array(2), new Int32Array(1), new Int32Array(1).fill(1),
                                    new Uint8Array(1).fill(255), new Uint8Array(1), new Float64Array(1), new Float32Array(2));
        }
        var node = new renderer.NodeProxy(0, 0, 'reentry', 'node');
        node.setAssembler(new renderer.CustomAssembler());
        return node;
    }

    function firstAnimation(display) { return display.getAnimation().getAnimationNames()[0]; }

    // Each caller: how one is made (with the objects that own it), how a member hands it a
    // function, and what makes every kind of its callbacks come.
    var CALLERS = {
        'spine.SkeletonAnimation': {
            make: function () {
                loaded();
                var a = new spine.SkeletonAnimation();
                a.initWithUUID('hero');
                a.setAnimation(0, 'walk', false);
                return {caller: a, owners: [a.getState(), spine.SkeletonDataMgr.getInstance(),
                                            middleware.MiddlewareManager.getInstance()], namespace: spine};
            },
            // An entry's listener goes on every entry the drive sets.
            listen: function (a, member, f, made) {
                if (/^setTrack/.test(member)) {
                    made.onEntry = function (entry) { if (entry) a[member](entry, f); };
                    made.onEntry(a.getCurrent(0));
                } else {
                    a[member](f);
                }
            },
            drive: function (a, made) {
                var onEntry = made.onEntry || function () {};
                onEntry(a.setAnimation(0, 'walk', false));
                frames(30);
                onEntry(a.addAnimation(0, 'idle', false, 0.1));
                onEntry(a.addAnimation(0, 'walk', false, 0.1));
                frames(30);
                onEntry(a.setAnimation(0, 'idle', false));
                frames(5);
                a.clearTracks();
            },
            args: {initWithUUID: ['hero'], initWithJsonFile: ['missing.json', 'missing.atlas'], setSkeletonData: [null],
                   // The data of the state it replaces.
                   setAnimationStateData: function (made) { return [made.caller.getState() && made.caller.getState().getData()]; },
                   disposeSkeletonData: ['hero'], clearTrack: [0], removeSkeletonCache: ['hero']},
        },
        'spine.SkeletonCacheAnimation': {
            make: function () {
                loaded();
                var k = new spine.SkeletonCacheAnimation('hero', random() < 0.5);
                k.setAnimation('walk', false);
                return {caller: k, owners: [spine.SkeletonCacheMgr.getInstance(), spine.SkeletonDataMgr.getInstance()],
                        namespace: spine};
            },
            listen: function (k, member, f) { k[member](f); },
            drive: function (k) {
                k.setAnimation('walk', false);
                frames(30);
                k.setAnimation('idle', false);
                frames(30);
            },
            args: {disposeSkeletonData: ['hero'], removeSkeletonCache: ['hero']},
        },
        // The manager tells of each texture of a skeleton's data when the data goes.
        'spine.SkeletonDataMgr': {
            make: function () {
                loaded();
                var texture = new middleware.Texture2D();
                texture.setRealTextureIndex(5);
                spine.initSkeletonData('reentry', SHOWCASE_JSON, SHOWCASE_ATLAS, {'showcase.png': texture}, 1);
                var a = new spine.SkeletonAnimation();
                a.initWithUUID('reentry');
                a.setAnimation(0, 'walk', true);
                return {caller: spine.SkeletonDataMgr.getInstance(), owners: [a], namespace: spine};
            },
            listen: function (m, member, f) { m[member](f); },
            drive: function (m, made) {
                spine.disposeSkeletonData('reentry');
                made.owners[0].initWithUUID('hero');
                frames(5);
            },
            args: {initWithUUID: ['reentry'], disposeSkeletonData: ['reentry']},
        },
        'dragonBones.KiteArmatureDisplay': {
            make: function () {
                loaded();
                var d = dragonBones.KiteFactory.getInstance().buildArmatureDisplay('tester', 'tester', '', 'tester');
                d.armature().setClock(dragonBones.KiteFactory.getClock());
                return {caller: d, owners: [d.armature(), d.getAnimation(), dragonBones.KiteFactory.getInstance(),
                                            middleware.MiddlewareManager.getInstance()],
                        namespace: dragonBones};
            },
            // The adapter hands the display one callback and names the kinds it listens to.
            listen: function (d, member, f) {
                d.setDBEventCallback(f);
                ['start', 'loopComplete', 'complete', 'fadeIn', 'fadeInComplete', 'fadeOut', 'fadeOutComplete', 'frameEvent',
                 'soundEvent'].forEach(function (type) {
                    if (d instanceof dragonBones.KiteArmatureCacheDisplay) d.addDBEventListener(type);
                    else d.addDBEventListener(type, f);
                });
            },
            drive: function (d) {
                var animation = d.getAnimation();
                if (animation) animation.play(firstAnimation(d), 2);
                frames(40);
                if (d.getAnimation()) d.getAnimation().fadeIn(firstAnimation(d), 0.1, 1, 0, '', 3);
                frames(20);
            },
            args: {removeDragonBonesDataByUUID: ['tester'], removeTextureAtlasDataByIndex: ['tester', 0],
                   remove: [null], removeDBEventListener: ['start', null]},
            // As a game's component does when it goes: what is left at the engine's end is
            // the teardown sweep's.
            end: function (d) { d.dispose(); },
        },
        'dragonBones.KiteArmatureCacheDisplay': {
            make: function () {
                loaded();
                var c = new dragonBones.KiteArmatureCacheDisplay('tester', 'tester', 'tester', random() < 0.5);
                return {caller: c, owners: [c.armature(), c.getAnimation(), dragonBones.KiteFactory.getInstance()],
                        namespace: dragonBones};
            },
            listen: function (c, member, f) { CALLERS['dragonBones.KiteArmatureDisplay'].listen(c, member, f); },
            drive: function (c) {
                c.playAnimation(c.getAnimation() ? firstAnimation(c) : '', 2);
                frames(40);
                c.playAnimation(c.getAnimation() ? firstAnimation(c) : '', 1);
                frames(20);
            },
            args: {removeDragonBonesDataByUUID: ['tester'], removeTextureAtlasDataByIndex: ['tester', 0],
                   removeDBEventListener: ['start']},
            end: function (c) { c.dispose(); },
        },
        'middleware.ParticleSimulator': {
            make: function () {
                var p = new middleware.ParticleSimulator();
                p.bindNodeProxy(drawnNode());
                p.setEffect(new renderer.EffectVariant());
                p.updateUVs([0, 1, 1, 1, 0, 0, 1, 0]);
                p.emissionRate = 40; p.totalParticles = 8; p.life = 0.1; p.duration = 0.3;
                p.onEnable();
                return {caller: p, owners: [middleware.MiddlewareManager.getInstance()], namespace: middleware};
            },
            listen: function (p, member, f) { p[member](f); },
            drive: function (p) {
                frames(20);
                p.stop();
                frames(20);
                p.onDisable();
            },
        },
        'jsb.AudioEngine': {
            make: function () {
                var id = jsb.AudioEngine.play2d('tone.wav', false, 0.1);
                return {caller: jsb.AudioEngine, owners: [], id: id};
            },
            listen: function (engine, member, f, made) { engine[member](made.id, f); },
            drive: function (engine, made) { R.untilFinished(made.id); },
            args: {stop: 'id', uncache: ['tone.wav']},
        },
    };

    // The main thread's work (transfers' reports come through it) until `done` holds, or a
    // bounded number of turns.
    function pumpUntil(done) {
        for (var turn = 0; turn < 400 && !done(); ++turn) R.pumpFor(1);
    }

    // Requests report through properties script sets, not through a member.
    var REQUEST_EVENTS = ['onloadstart', 'onprogress', 'onreadystatechange', 'onload', 'onloadend', 'onerror', 'onabort',
                          'ontimeout'];
    CALLERS['XMLHttpRequest'] = {
        make: function () {
            var x = new XMLHttpRequest();
            x.open('GET', R.url(random() < 0.5 ? '/hello' : '/big'));
            return {caller: x, owners: []};
        },
        properties: REQUEST_EVENTS,
        listen: function (x, property, f) { x[property] = f; },
        drive: function (x) {
            if (x.readyState !== 1) x.open('GET', R.url('/hello'));
            x.send();
            pumpUntil(function () { return x.readyState === 4 || x.readyState === 0; });
            x.open('GET', R.url('/missing'));
            x.send();
            pumpUntil(function () { return x.readyState === 4 || x.readyState === 0; });
        },
        args: {open: ['GET', 'http://127.0.0.1:9/reentry']},
    };
    CALLERS['jsb.Downloader'] = {
        make: function () { return {caller: new jsb.Downloader(), owners: [], tasks: 0}; },
        listen: function (d, member, f) { d[member](f); },
        drive: function (d, made) {
            var path = jsb.FileUtils.getInstance().getWritablePath() + T.seed() + '-' + (made.tasks++) + '.bin';
            d.createDownloadFileTask(R.url('/big'), path);
            d.createDownloadFileTask(R.url('/missing'), path + '.missing');
            R.pumpFor(60);
        },
    };

    // The hot update against the suite's server, which offers 1.0.1 (a.txt changed).
    var updates = 0;
    function localManifest() {
        var base = R.url('');
        return new jsb.Manifest(JSON.stringify({version: '1.0.0', packageUrl: base + '/',
            remoteManifestUrl: base + '/project.manifest', remoteVersionUrl: base + '/version.manifest',
            assets: {'a.txt': {md5: 'a-1.0.0'}}, searchPaths: []}), '');
    }
    CALLERS['jsb.AssetsManager'] = {
        make: function () {
            var storage = jsb.FileUtils.getInstance().getWritablePath() + 'update-' + (updates++) + '/';
            var manager = new jsb.AssetsManager('', storage);
            manager.loadLocalManifest(localManifest(), storage);
            return {caller: manager, owners: [], storage: storage};
        },
        listen: function (manager, member, f) {
            if (member === 'setEventCallback') {
                manager.setEventCallback(function (event) {
                    f.call(this, event);
                    if (event.getEventCode() === 3) manager.update();
                });
            } else if (member === 'setVerifyCallback') {
                manager.setVerifyCallback(function () { f.apply(this, arguments); return true; });
            } else {
                manager.setVersionCompareHandle(function (a, b) { f.apply(this, arguments); return a === b ? 0 : -1; });
            }
        },
        drive: function (manager) {
            manager.checkUpdate();
            R.pumpFor(100);
            manager.update();
            R.pumpFor(100);
        },
        args: {loadLocalManifest: function (made) { return [localManifest(), made.storage]; },
               loadRemoteManifest: function () { return [localManifest()]; }},
    };

    CALLERS['WebSocket'] = {
        make: function () { return {caller: new WebSocket(R.wsUrl('/echo')), owners: []}; },
        properties: ['onopen', 'onmessage', 'onerror', 'onclose'],
        listen: function (ws, property, f) { ws[property] = f; },
        drive: function (ws) {
            pumpUntil(function () { return ws.readyState !== 0; });
            if (ws.readyState === 1) {
                ws.send('one');
                ws.send(new Uint8Array(3));
                R.pumpFor(20);
                ws.close();
            }
            pumpUntil(function () { return ws.readyState === 3; });
        },
    };
    CALLERS['SocketIO'] = {
        make: function () { return {caller: SocketIO.connect(R.socketIOUrl('/')), owners: [SocketIO]}; },
        listen: function (socket, member, f) {
            ['connect', 'message', 'echo', 'disconnect', 'error'].forEach(function (event) { socket.on(event, f); });
        },
        drive: function (socket) {
            R.pumpFor(60);
            socket.emit('chat', 'one');
            socket.send('two');
            R.pumpFor(60);
            socket.disconnect();
            R.pumpFor(20);
        },
    };

    // ---- calls into objects script handed in ---------------------------------------------

    // Every place the runtime calls a method of an object script handed it, or reads an
    // accessor script gave it (R.outcallSites lists them, as the runtime registers them):
    // how one is made with `inside` running within that call, and what makes the call
    // come. From inside, each nested call of `nested` (the caller's members that draw,
    // re-initialise or let go of something), every ending of the caller, and dropping the
    // caller with a collection; then the drive again, frames and a collection.
    function labelRenderer(component) {
        var r = new jsb.LabelRenderer();
        r.init(component);
        r.string = 'Kite\nre-entry';
        r.fontPath = LABEL_FONT;
        r.setEffect(new renderer.EffectVariant());
        r.bindNodeProxy(drawnNode());
        return r;
    }
    function quietNode() { return {setContentSize: function () {}}; }
    var LABEL = {
        nested: {render: [], init: function () { return [{node: quietNode()}]; }, ctor: [],
                 setJsComponent: [null], bindNodeProxy: [null], setEffect: [null]},
        // A change of string, then of font and layout, lays out again and calls again.
        drive: function (r) {
            r.render();
            r.string = 'Kite ' + random();
            new DataView(r._cfg).setInt32(0, 1, true);
            r.render();
            new DataView(r._cfg).setInt32(0, -1, true);
            r.render();
        },
    };
    var OUTCALLS = {
        'jsb.LabelRenderer: node.setContentSize': {
            make: function (inside) {
                var made = {};
                made.caller = labelRenderer({node: {setContentSize: function () { inside(made.caller, made); }}});
                return made;
            },
            nested: LABEL.nested, drive: LABEL.drive,
        },
        'jsb.LabelRenderer: component.node': {
            make: function (inside) {
                var made = {}, node = quietNode();
                made.caller = labelRenderer({get node() { inside(made.caller, made); return node; }});
                return made;
            },
            nested: LABEL.nested, drive: LABEL.drive,
        },
        'jsb.LabelRenderer: this.string and this.fontPath': {
            make: function (inside) {
                var made = {}, text = 'Kite';
                made.caller = labelRenderer({node: quietNode()});
                Object.defineProperty(made.caller, 'string', {
                    get: function () { inside(made.caller, made); return text; },
                    set: function (v) { text = v; }, configurable: true,
                });
                return made;
            },
            nested: LABEL.nested, drive: LABEL.drive,
        },
    };

    // Every class on the surface made with `new` and no arguments, with a "_ctor" on its
    // prototype that calls, on the new object, each of its members that end something, its
    // "ctor" (a new native object) or a collection. Objects of the classes without a
    // finalizer are destroyed after, as script must.
    var DESTROYED_BY_SCRIPT = {'jsb.VideoPlayer': 1, 'jsb.WebView': 1};
    // A new object of c with `ctorFunction` as its "_ctor"; false when construction threw.
    function constructWith(c, ctorFunction) {
        var proto = c.ctor.prototype, own = Object.getOwnPropertyDescriptor(proto, '_ctor'), made = null;
        proto._ctor = ctorFunction;
        try {
            made = new c.ctor();
            if (DESTROYED_BY_SCRIPT[c.path]) made.destroy();
        } catch (e) {}
        if (own) Object.defineProperty(proto, '_ctor', own); else delete proto._ctor;
        return made !== null;
    }
    function sweepConstructors(site) {
        Torture.discover().classes.forEach(function (c) {
            if (/[\^@]/.test(c.path) || Torture.skipped[c.path + ' new'] !== undefined) return;
            // Only the classes whose constructor comes as far as "_ctor" without arguments.
            var reached = false;
            constructWith(c, function () { reached = true; });
            T.collect();
            T.errors();
            if (!reached) return;
            var names = membersOf(c.ctor.prototype).filter(function (name) {
                return (ENDS.test(name) || name === 'ctor') && !skippedEnd(c.path + '.prototype', name);
            });
            names.concat([null]).forEach(function (name) {
                T.note('re-entry ' + site + ': ' + c.path + (name ? ' ' + name : ' a collection'));
                var calls = 0;
                constructWith(c, function () {
                    log.heard++;
                    log.byKind[site] = (log.byKind[site] || 0) + 1;
                    if (calls++ > 0) return;
                    if (name !== null) try { this[name](); } catch (e) {}
                    T.collect();
                });
                runEnded();
            });
        });
    }
    OUTCALLS["bound constructors: this._ctor"] = {sweep: sweepConstructors};
    // Handlers script sets as properties, found at each event: the callers above drive them.
    OUTCALLS['XMLHttpRequest: this.on<event>'] = {drivenBy: 'XMLHttpRequest'};
    OUTCALLS['WebSocket: this.on<event>'] = {drivenBy: 'WebSocket'};

    // The sites the runtime lists that no entry above drives, and entries of sites it no
    // longer lists.
    function undrivenOutcalls() {
        var listed = R.outcallSites();
        var missing = listed.filter(function (site) { return OUTCALLS[site] === undefined; });
        var stale = Object.keys(OUTCALLS).filter(function (site) { return listed.indexOf(site) < 0; })
            .map(function (site) { return site + ' (no longer listed)'; });
        return missing.concat(stale);
    }

    function sweepOutcall(site) {
        var plan = OUTCALLS[site];
        if (plan.drivenBy) return;
        if (plan.sweep) return plan.sweep(site);
        var probe = plan.make(function () {});
        var nested = Object.keys(plan.nested).map(function (name) {
            return {label: 'caller.' + name, target: probe.caller, name: name};
        });
        var ends = nested.concat(endings({caller: probe.caller, owners: []}, plan))
            .concat([{label: 'dropping the caller', drop: true}]);
        probe = null;
        T.collect();
        ends.forEach(function (ending) {
            var what = site + ': ' + ending.label;
            T.note('re-entry ' + what);
            var calls = 0;
            var inside = function (caller, made) {
                log.heard++;
                log.byKind[site] = (log.byKind[site] || 0) + 1;
                if (calls++ > 0) return;
                if (ending.drop) {
                    made.caller = null;
                    caller = null;
                    T.collect();
                    return;
                }
                var target = ending.target === T ? T : (Object.getPrototypeOf(ending.target) ===
                    Object.getPrototypeOf(caller) ? caller : ending.target);
                var given = plan.nested[ending.name];
                var args = typeof given === 'function' ? given() : (given || argsFor(plan, ending.name, made));
                try { target[ending.name].apply(target, args); } catch (e) {}
                if (random() < 0.5) T.collect();
            };
            var made = plan.make(inside);
            try {
                plan.drive(made.caller, made);
                frames(5);
                if (made.caller) plan.drive(made.caller, made);
            } catch (e) {}
            made = null;
            inside = null;
            runEnded();
        });
    }

    // ---- the sweep ----------------------------------------------------------------------

    function membersOf(object) {
        var found = [];
        for (var p = object; p !== null && p !== Object.prototype && p !== Function.prototype; p = Object.getPrototypeOf(p)) {
            Object.getOwnPropertyNames(p).forEach(function (name) {
                var desc = Object.getOwnPropertyDescriptor(p, name);
                if (desc && typeof desc.value === 'function' && name !== 'constructor' && found.indexOf(name) < 0) found.push(name);
            });
        }
        return found;
    }
    // Class paths as the surface names them.
    var classes = null;
    function surfaceClasses() {
        if (classes === null) {
            classes = {byCtor: new Map(), byPath: {}};
            Torture.discover().classes.forEach(function (c) {
                classes.byCtor.set(c.ctor, c.path);
                classes.byPath[c.path] = c.ctor;
            });
        }
        return classes;
    }
    function nameOf(ctor) { return surfaceClasses().byCtor.get(ctor); }
    function pathOf(object) {
        if (typeof object === 'function') return nameOf(object);
        return nameOf(Object.getPrototypeOf(object).constructor) + '.prototype';
    }
    // Keys are surface paths: "close" is the global function, not a socket's.
    function skippedEnd(path, name) {
        var full = path === '' ? name : path + '.' + name;
        return NOT_CALLED[full] !== undefined || Torture.skipped[full] !== undefined;
    }

    // Every member that takes a callback, by caller; those of no caller and not named above
    // are what the suite has yet to drive.
    function callbackMembers() {
        var byCaller = {}, undriven = [];
        var surface = Torture.discover();
        surface.classes.forEach(function (c) {
            var members = c.members.map(function (m) { return [c.path + '.prototype.' + m.name, m.name]; })
                .concat(c.statics.map(function (m) { return [c.path + '.' + m.name, m.name]; }));
            members.forEach(function (pair) {
                if (!TAKES_CALLBACK.test(pair[1]) || NOT_DRIVEN[pair[0]]) return;
                // Driven by the caller of that class, or of a class that inherits the member.
                var callers = Object.keys(CALLERS).filter(function (name) {
                    var cls = surfaceClasses().byPath[name] || (name === 'jsb.AudioEngine' ? jsb.AudioEngine : null);
                    return cls && (cls === c.ctor || cls.prototype instanceof c.ctor);
                });
                if (callers.length === 0) undriven.push(pair[0]);
                callers.forEach(function (caller) {
                    var list = byCaller[caller] = byCaller[caller] || [];
                    if (list.indexOf(pair[1]) < 0) list.push(pair[1]);
                });
            });
        });
        surface.functions.forEach(function (f) {
            var name = f.path.split('.').pop();
            if (TAKES_CALLBACK.test(name) && !NOT_DRIVEN[f.path]) undriven.push(f.path);
        });
        return {byCaller: byCaller, undriven: undriven};
    }

    // What ends something: on the caller, on each owner, and the namespace's functions.
    function endings(made, plan) {
        var list = [];
        function add(target, label) {
            if (target === null || target === undefined) return;
            var path = pathOf(target);
            membersOf(typeof target === 'function' ? target : Object.getPrototypeOf(target)).forEach(function (name) {
                if (ENDS.test(name) && !skippedEnd(path, name)) list.push({label: label + '.' + name, target: target, name: name});
            });
            var ctor = typeof target === 'function' ? null : Object.getPrototypeOf(target).constructor;
            if (ctor && nameOf(ctor)) {
                Object.getOwnPropertyNames(ctor).forEach(function (name) {
                    if (typeof ctor[name] === 'function' && ENDS.test(name) && !skippedEnd(nameOf(ctor), name)) {
                        list.push({label: nameOf(ctor) + '.' + name, target: ctor, name: name});
                    }
                });
            }
        }
        // A collection inside the callback frees what script let go of meanwhile.
        list.push({label: 'a collection', target: T, name: 'collect'});
        add(made.caller, 'caller');
        made.owners.forEach(function (o, i) { add(o, 'owner ' + pathOf(o)); });
        if (made.namespace) {
            Object.getOwnPropertyNames(made.namespace).forEach(function (name) {
                var v = made.namespace[name];
                if (typeof v === 'function' && ENDS.test(name) && !nameOf(v) && !skippedEnd('', name)) {
                    list.push({label: 'namespace ' + name, target: made.namespace, name: name});
                }
            });
        }
        return list;
    }

    function argsFor(plan, name, made) {
        var given = plan.args && plan.args[name];
        if (given === 'id') return [made.id];
        if (typeof given === 'function') return given(made);
        return given || [];
    }

    var log = {runs: 0, heard: 0, byKind: {}};

    // After each run, with the run's own references dropped: a collection and more frames.
    function runEnded() {
        log.runs++;
        T.collect();
        frames(2);
        T.errors();
    }

    // One caller: for every member that takes a callback and every ending, a fresh caller
    // whose callback calls that ending the first time it comes, then its drive again, more
    // frames and a collection.
    function sweepCaller(name, members) {
        var plan = CALLERS[name];
        var probe = plan.make();
        var ends = endings(probe, plan);
        probe = null;
        T.collect();
        members.forEach(function (member) {
            ends.forEach(function (ending) {
                var what = name + ': ' + ending.label + ' from ' + member;
                T.note('re-entry ' + what);
                var made = plan.make(), calls = 0;
                var target = ending.target;
                // The same ending on this run's own objects.
                if (target !== made.namespace && target !== T && typeof target !== 'function') {
                    var at = [made.caller].concat(made.owners).filter(function (o) {
                        return o && Object.getPrototypeOf(o) === Object.getPrototypeOf(target);
                    });
                    target = at[0] || target;
                }
                var callback = function () {
                    log.heard++;
                    log.byKind[name + '.' + member] = (log.byKind[name + '.' + member] || 0) + 1;
                    if (calls++ > 0) return;
                    try { target[ending.name].apply(target, argsFor(plan, ending.name, made)); } catch (e) {}
                    if (random() < 0.5) T.collect();
                };
                try {
                    plan.listen(made.caller, member, callback, made);
                    plan.drive(made.caller, made);
                    frames(5);
                    plan.drive(made.caller, made);
                    if (plan.end) plan.end(made.caller);
                } catch (e) {}
                made = null;
                callback = null;
                runEnded();
            });
        });
    }

    // The callers named (a list split by commas, to replay a failure with less around it),
    // or all of them but those named in `except`.
    function sweep(only, except) {
        var found = callbackMembers();
        Object.keys(CALLERS).forEach(function (name) {
            if (CALLERS[name].properties) found.byCaller[name] = CALLERS[name].properties;
        });
        var named = function (list, name) { return list !== undefined && list.split(',').indexOf(name) >= 0; };
        var chosen = function (name) { return only === undefined ? !named(except, name) : named(only, name); };
        // The calls into handed-in objects first: a downloader made after the sockets' runs
        // leaves a socket of theirs unfreed at the engine's end.
        Object.keys(OUTCALLS).forEach(function (site) {
            if (chosen(site.split(':')[0])) sweepOutcall(site);
        });
        Object.keys(found.byCaller).forEach(function (name) {
            if (chosen(name)) sweepCaller(name, found.byCaller[name]);
        });
        T.note('the engine\'s cleanup after the re-entry sweep');
        T.errors();
        return log;
    }

    return {
        sweep: sweep,
        undriven: function () { return callbackMembers().undriven; },
        undrivenOutcalls: undrivenOutcalls,
        outcalls: function () { return Object.keys(OUTCALLS); },
        callers: function () { return Object.keys(CALLERS); },
        log: log,
    };
})();
