// The whole bound surface as script sees it, found by walking the global object, and every
// member of it called in the ways a careless or hostile game script could call it.
// `torture.T` is the suite's native helper (seed, collected standard error, collection,
// the note a crash report prints); `__tortureBuiltins` are the global names the engine had
// before any binding module ran.
var Torture = (function () {
    'use strict';
    var T = torture.T;

    // Members never called by the sweep, each with the reason. Keys are listing paths
    // ("ns.Class.prototype.member", "ns.Class.member", "name" for a global function;
    // "ns.Class new" for the constructor).
    var SKIPPED = {
        // End or replace the process or the engine under the sweep's feet.
        'close': 'ends the process',
        '__restartVM': 'replaces the engine the sweep runs in (restarts are swept from C++)',
        // Would reach outside the machine or block the sweep.
        'jsb.openURL': 'opens a browser',
        'jsb.Downloader.prototype.createDownloadFileTask': 'downloads from the string it is given',
        'XMLHttpRequest.prototype.send': 'sends to the host of the string it is given',
    };

    // Members that connect to the address in their first argument: it is always the
    // loopback one (any other text, a number's included, could be looked up as a host).
    var LOOPBACK_ONLY = {
        'SocketIO.connect': 'connects to the address it is given',
    };

    // Classes without a finalizer: script ends their objects itself, and the sweep ends
    // every one it made.
    var ENDED_BY_SCRIPT = {
        'jsb.VideoPlayer': 'destroy',
        'jsb.WebView': 'destroy',
    };

    // Members that do nothing, and say nothing, on a receiver without their native object
    // (a socket closed or never made, a player or view already destroyed).
    var QUIET_WITHOUT_NATIVE = {
        'SocketIO.prototype.disconnect': 1, 'SocketIO.prototype.emit': 1, 'SocketIO.prototype.on': 1,
        'SocketIO.prototype.send': 1, 'WebSocket.prototype.close': 1, 'WebSocket.prototype.send': 1,
        'jsb.VideoPlayer.prototype.destroy': 1, 'jsb.WebView.prototype.destroy': 1,
    };

    // Members that read no native object of their receiver: any receiver may answer.
    var RECEIVER_FREE = {
        'jsb.PlistParser.prototype.parse': 'parses with the machine\'s one parser',
    };

    function skipped(path) { return SKIPPED[path] !== undefined; }

    // Values a careless script puts where an argument belongs.
    var LOOPBACK = 'http://127.0.0.1:9/kite-torture';
    var argumentValues = null;  // the values of the sweep under way, when it brings its own
    function hostileValues(other) {
        if (argumentValues !== null) return argumentValues.concat([other]);
        return [undefined, null, NaN, 1e300, -4294967297, LOOPBACK, {x: 1, length: 2}, new Int8Array(3),
                new Float64Array(1), other];
    }

    // mulberry32: small, seeded, the same sequence on every machine.
    var state = T.seed() >>> 0;
    function random() {
        state = (state + 0x6D2B79F5) >>> 0;
        var t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    }
    function pick(list) { return list[Math.floor(random() * list.length)]; }

    // The suite's own script is no part of the surface: called with hostile counts its
    // loops would not end.
    var builtins = new Set(__tortureBuiltins.concat(['torture', 'Torture', '__tortureBuiltins', 'Owners', 'Teardown',
                                                     'Shapes', '__teardownKept']));
    var functionOwnNames = new Set(['length', 'name', 'prototype', 'arguments', 'caller']);

    // ---- the surface --------------------------------------------------------------------

    function ownNames(object) {
        try { return Object.getOwnPropertyNames(object); } catch (e) { return []; }
    }
    function descriptorOf(object, name) {
        try { return Object.getOwnPropertyDescriptor(object, name); } catch (e) { return undefined; }
    }
    function isClass(fn) {
        var proto = fn.prototype;
        if (proto === null || typeof proto !== 'object') return false;
        if (ownNames(proto).length > 1 || Object.getPrototypeOf(proto) !== Object.prototype) return true;
        return ownNames(fn).some(function (n) { return !functionOwnNames.has(n); });
    }

    function Surface() {
        this.classes = [];      // {path, ctor, statics: [{name, desc}], members: [{name, desc}]}
        this.functions = [];    // {path, fn}
        this.instances = [];    // objects of bound classes found on namespaces
        this.byCtor = new Map();
        this.seen = new Set();
    }
    Surface.prototype.addClass = function (path, ctor) {
        if (this.byCtor.has(ctor)) return;
        var record = {path: path, ctor: ctor, statics: [], members: []};
        this.byCtor.set(ctor, record);
        this.classes.push(record);
        var self = this;
        ownNames(ctor).forEach(function (name) {
            if (functionOwnNames.has(name)) return;
            var desc = descriptorOf(ctor, name);
            if (desc === undefined) return;
            if (desc.get || desc.set || typeof desc.value === 'function') record.statics.push({name: name, desc: desc});
            else self.walk(desc.value, path + '.' + name);
        });
        ownNames(ctor.prototype).forEach(function (name) {
            if (name === 'constructor') return;
            var desc = descriptorOf(ctor.prototype, name);
            if (desc !== undefined && (desc.get || desc.set || typeof desc.value === 'function')) {
                record.members.push({name: name, desc: desc});
            }
        });
    };
    Surface.prototype.walk = function (value, path, owner) {
        if (value === null || (typeof value !== 'object' && typeof value !== 'function')) return;
        if (this.seen.has(value)) return;
        this.seen.add(value);
        if (typeof value === 'function') {
            if (isClass(value)) this.addClass(path, value);
            else this.functions.push({path: path, fn: value, owner: owner});
            return;
        }
        if (ArrayBuffer.isView(value) || Array.isArray(value)) return;
        var proto = Object.getPrototypeOf(value);
        // An object of a bound class on a namespace (`__gl`, `sys.localStorage`): a receiver,
        // and its own functions are part of the surface.
        if (proto !== null && proto !== Object.prototype) this.instances.push({path: path, object: value});
        var self = this;
        ownNames(value).forEach(function (name) {
            var desc = descriptorOf(value, name);
            if (desc === undefined) return;
            if (desc.get || desc.set) {
                self.functions.push({path: path + '.' + name, accessor: desc, owner: value});
                return;
            }
            self.walk(desc.value, path === '' ? name : path + '.' + name, value);
        });
    };
    // Parents reachable only through a prototype chain (a class's base that no namespace
    // names) are named after the first class found above them.
    Surface.prototype.addParents = function () {
        for (var i = 0; i < this.classes.length; ++i) {
            var record = this.classes[i];
            var proto = Object.getPrototypeOf(record.ctor.prototype);
            if (proto === null || proto === Object.prototype) continue;
            var ctor = descriptorOf(proto, 'constructor');
            if (ctor && typeof ctor.value === 'function') this.addClass(record.path + '^', ctor.value);
        }
        var self = this;
        this.instances.forEach(function (found) {
            var ctor = Object.getPrototypeOf(found.object).constructor;
            if (typeof ctor === 'function') self.addClass(found.path + '@class', ctor);
        });
    };

    function discover() {
        var surface = new Surface();
        ownNames(globalThis).forEach(function (name) {
            if (builtins.has(name)) return;
            var desc = descriptorOf(globalThis, name);
            if (desc === undefined) return;
            if (desc.get || desc.set) surface.functions.push({path: name, accessor: desc, owner: globalThis});
            else surface.walk(desc.value, name);
        });
        surface.addParents();
        return surface;
    }

    function kindOf(desc) {
        if (typeof desc.value === 'function') return '';
        return ' [' + (desc.get ? 'get' : '') + (desc.get && desc.set ? ',' : '') + (desc.set ? 'set' : '') + ']';
    }
    function listing(surface) {
        var lines = [];
        surface.classes.forEach(function (c) {
            lines.push(c.path + ' [class]');
            c.statics.forEach(function (m) { lines.push(c.path + '.' + m.name + kindOf(m.desc)); });
            c.members.forEach(function (m) { lines.push(c.path + '.prototype.' + m.name + kindOf(m.desc)); });
        });
        surface.functions.forEach(function (f) { lines.push(f.path + (f.accessor ? kindOf(f.accessor) : '')); });
        return lines.sort().join('\n');
    }

    // ---- calling ------------------------------------------------------------------------

    var log = {calls: 0, accepted: [], thrownByNative: []};

    function invoke(note, fn, receiver, args) {
        T.note(note);
        T.errors();
        var result, threw = false;
        log.calls++;
        try {
            result = fn.apply(receiver, args);
        } catch (e) {
            threw = true;
        }
        return {result: result, threw: threw, errors: T.errors()};
    }
    // A bound function's length is 0 whatever it takes: then three places are tried; a
    // sweep of its own values tries the count the binding expects, which `probe` (the call
    // without arguments) makes it say, or each of one to four when it names none.
    function argumentSets(count, other, probe) {
        var values = hostileValues(other);
        var sets = [[]];
        var widths = [count > 0 ? Math.min(count, 4) : 3];
        if (argumentValues !== null && count === 0 && probe) {
            var expecting = /was expecting (\d+)/.exec(probe().errors);
            widths = expecting ? [Math.min(Number(expecting[1]), 4)] : [1, 2, 3, 4];
            sets = [];
        }
        widths.forEach(function (width) {
            for (var position = 0; position < width; ++position) {
                values.forEach(function (v) {
                    var args = [];
                    for (var i = 0; i < width; ++i) args.push(i === position ? v : pick(values));
                    sets.push(args);
                });
            }
        });
        return sets;
    }
    function probeOf(call, receiver, keep) {
        return function () {
            var outcome = invoke(call.what + ' without arguments', call.fn, receiver, []);
            if (keep) keep(outcome.result);
            return outcome;
        };
    }
    function callsOf(path, desc) {
        var calls = [];
        if (typeof desc.value === 'function') calls.push({fn: desc.value, arity: desc.value.length, what: path});
        if (desc.get) calls.push({fn: desc.get, arity: 0, what: path + ' get'});
        if (desc.set) calls.push({fn: desc.set, arity: 1, what: path + ' set'});
        return calls;
    }

    // A receiver without a native object of the class: the call is refused with the
    // binding's message (or quietly by the members that say nothing) or throws in the
    // engine, and it gives nothing back.
    function expectRefused(outcome, path, what, kind) {
        if (outcome.threw) return;
        if (outcome.result !== undefined) {
            log.accepted.push(what + ' on ' + kind + ' gave ' + String(outcome.result));
        } else if (outcome.errors === '' && !QUIET_WITHOUT_NATIVE[path]) {
            log.accepted.push(what + ' on ' + kind + ' was refused without a message');
        }
    }

    function makeInstances(record, other, ended) {
        var made = [];
        if (skipped(record.path + ' new')) return made;
        var forms = [[]].concat(hostileValues(other).map(function (v) { return [v]; }));
        forms.push([pick(hostileValues(other)), pick(hostileValues(other)), pick(hostileValues(other))]);
        forms.forEach(function (args) {
            T.note('new ' + record.path + ' with ' + args.length + ' arguments');
            try {
                var o = Reflect.construct(record.ctor, args);
                if (made.length < 2) made.push(o);
                if (ENDED_BY_SCRIPT[record.path]) ended.push(o);
            } catch (e) {
            }
        });
        T.errors();
        return made;
    }

    var pool = [];  // bound objects seen so far: receivers of other classes, pointer arguments
    function remember(value) {
        if (value !== null && typeof value === 'object' && Object.getPrototypeOf(value) !== Object.prototype &&
            !ArrayBuffer.isView(value) && !Array.isArray(value) && pool.length < 400) {
            pool.push(value);
        }
    }
    function otherThan(record) {
        for (var tries = 0; tries < 8 && pool.length > 0; ++tries) {
            var o = pick(pool);
            if (!(o instanceof record.ctor)) return o;
        }
        return {};
    }

    // What a static made of a class without a finalizer is ended with the class's sweep.
    function sweepStatics(record, ended) {
        function keep(result) {
            remember(result);
            if (ENDED_BY_SCRIPT[record.path] && result instanceof record.ctor) ended.push(result);
        }
        record.statics.forEach(function (m) {
            var path = record.path + '.' + m.name;
            if (skipped(path)) return;
            callsOf(path, m.desc).forEach(function (call) {
                argumentSets(call.arity, otherThan(record), probeOf(call, record.ctor, keep)).forEach(function (args) {
                    if (LOOPBACK_ONLY[path]) args = [LOOPBACK].concat(args.slice(1));
                    keep(invoke(call.what, call.fn, record.ctor, args).result);
                });
            });
        });
    }

    function nameOf(object) {
        var ctor = object !== null && typeof object === 'object' ? Object.getPrototypeOf(object).constructor : null;
        return (ctor && surfaceNameOf(ctor)) || typeof object;
    }

    function sweepMembers(record, receivers) {
        // What `new` made without binding a native object (a class without a constructor
        // of its own, or arguments it refused) must be refused like any other such object.
        var emptyMade = receivers.filter(function (o) { return !__isObjectValid(o); });
        receivers = receivers.filter(function (o) { return __isObjectValid(o); });
        var other = otherThan(record);
        var members = record.members.slice();
        members.sort(function () { return random() - 0.5; });
        // Made afresh for every call: "ctor" makes whatever object it is called on an
        // instance of its class (the way script subclasses get their native object), so
        // an object it ran on is no longer one without a native object.
        function refusing() {
            return emptyMade.map(function (o) { return ['a made instance without a native object', o]; }).concat([
                ['Object.create(prototype)', Object.create(record.ctor.prototype), true],
                ['an instance of another class (' + nameOf(other) + ')', other],
                ['a plain object', {}, true],
                ['undefined', undefined],
                ['null', null],
            ]);
        }
        members.forEach(function (m) {
            var path = record.path + '.prototype.' + m.name;
            if (skipped(path)) return;
            var binds = m.name === 'ctor';
            callsOf(path, m.desc).forEach(function (call) {
                // Real receivers first, so the refusals go through the warm receiver check too.
                receivers.forEach(function (receiver) {
                    argumentSets(call.arity, otherThan(record), probeOf(call, receiver)).forEach(function (args) {
                        remember(invoke(call.what + ' on a made instance', call.fn, receiver, args).result);
                    });
                });
                [0, 1].forEach(function (round) {
                    refusing().forEach(function (r) {
                        if ((r[1] instanceof record.ctor && emptyMade.indexOf(r[1]) < 0) || RECEIVER_FREE[path]) return;
                        // "ctor" runs only on the objects made afresh for the call: on undefined
                        // it would bind a native object to the global object, and on the shared
                        // receivers it would make them instances for the calls after it.
                        if (binds && !r[2]) return;
                        var args = round === 0 ? [] : argumentSets(call.arity, other)[1 + Math.floor(random() * call.arity)];
                        var outcome = invoke(call.what + ' on ' + r[0], call.fn, r[1], args || []);
                        if (!binds) expectRefused(outcome, path, call.what, r[0]);
                    });
                });
            });
        });
    }

    function sweepFunctions(surface) {
        surface.functions.forEach(function (f) {
            if (skipped(f.path)) return;
            var calls = f.accessor ? callsOf(f.path, f.accessor) : [{fn: f.fn, arity: f.fn.length, what: f.path}];
            calls.forEach(function (call) {
                argumentSets(call.arity, pick(pool.concat([{}])), probeOf(call, f.owner)).forEach(function (args) {
                    invoke(call.what, call.fn, f.owner, args);
                });
            });
        });
    }

    // The classes of one shard (their place in the walk modulo the shard count); the
    // global functions go with the first shard. `values`, when given, are the arguments
    // tried instead of the usual wrong kinds.
    function sweep(shard, shards, values) {
        argumentValues = values || null;
        try {
            return sweepShard(shard, shards);
        } finally {
            argumentValues = null;
        }
    }
    function sweepShard(shard, shards) {
        var surface = discover();
        var chosen = surface.classes.filter(function (c, i) { return i % shards === shard; });
        surface.instances.forEach(function (found) { remember(found.object); });
        var endedByClass = new Map();
        chosen.forEach(function (record) {
            endedByClass.set(record, []);
            sweepStatics(record, endedByClass.get(record));
        });
        chosen.forEach(function (record) {
            var ended = endedByClass.get(record);
            // Objects of the game's own making first: they warm the receiver checks that
            // what `new` made then goes through.
            var receivers = [];
            pool.forEach(function (o) { if (o instanceof record.ctor && receivers.length < 2) receivers.push(o); });
            receivers = receivers.concat(makeInstances(record, otherThan(record), ended));
            sweepMembers(record, receivers);
            ended.forEach(function (o) { invoke('ending a ' + record.path, o[ENDED_BY_SCRIPT[record.path]], o, []); });
            T.collect();
        });
        if (shard === 0) sweepFunctions(surface);
        return log;
    }

    // ---- released natives ---------------------------------------------------------------

    // Everything reachable from `root` through getters without arguments, a few levels deep.
    function harvest(root, depth) {
        var found = [root];
        var seen = new Set([root]);
        for (var level = 0; level < depth; ++level) {
            var next = [];
            found.slice().forEach(function (o) {
                for (var p = Object.getPrototypeOf(o); p !== null && p !== Object.prototype; p = Object.getPrototypeOf(p)) {
                    ownNames(p).forEach(function (name) {
                        var desc = descriptorOf(p, name);
                        if (!/^get[A-Z]/.test(name) || !desc || typeof desc.value !== 'function') return;
                        T.note('harvest ' + name);
                        var value;
                        try { value = desc.value.call(o); } catch (e) { return; }
                        (Array.isArray(value) ? value : [value]).forEach(function (v) {
                            if (v !== null && typeof v === 'object' && !seen.has(v) &&
                                Object.getPrototypeOf(v) !== Object.prototype && !ArrayBuffer.isView(v)) {
                                seen.add(v);
                                next.push(v);
                            }
                        });
                    });
                }
            });
            found = found.concat(next);
        }
        T.errors();
        return found;
    }

    // Every member of every object, its natives gone: nothing may be read or written.
    function callEverything(objects, label) {
        objects.forEach(function (o) {
            for (var p = Object.getPrototypeOf(o); p !== null && p !== Object.prototype; p = Object.getPrototypeOf(p)) {
                ownNames(p).forEach(function (name) {
                    if (name === 'constructor') return;
                    var desc = descriptorOf(p, name);
                    var ctor = p.constructor;
                    var path = (surfaceNameOf(ctor) || '?') + '.prototype.' + name;
                    if (!desc || skipped(path)) return;
                    callsOf(label + ' ' + path, desc).forEach(function (call) {
                        [[], hostileValues({}).slice(0, 4)].forEach(function (args) {
                            invoke(call.what, call.fn, o, args);
                        });
                    });
                });
            }
        });
        T.errors();
    }
    var namesByCtor = null;
    function surfaceNameOf(ctor) {
        if (namesByCtor === null) {
            namesByCtor = new Map();
            discover().classes.forEach(function (c) { namesByCtor.set(c.ctor, c.path); });
        }
        return namesByCtor.get(ctor);
    }

    // Names in the lists above that the surface no longer has: a list that outlived its
    // member would skip nothing and mislead.
    function staleNames() {
        var surface = discover();
        var known = new Set();
        surface.classes.forEach(function (c) {
            known.add(c.path + ' new');
            known.add(c.path);
            c.statics.forEach(function (m) { known.add(c.path + '.' + m.name); });
            c.members.forEach(function (m) { known.add(c.path + '.prototype.' + m.name); });
        });
        surface.functions.forEach(function (f) { known.add(f.path); });
        return Object.keys(SKIPPED).concat(Object.keys(RECEIVER_FREE), Object.keys(ENDED_BY_SCRIPT), Object.keys(LOOPBACK_ONLY),
                                           Object.keys(QUIET_WITHOUT_NATIVE))
            .filter(function (name) { return !known.has(name); });
    }

    return {
        discover: discover,
        staleNames: staleNames,
        listing: function () { return listing(discover()); },
        sweep: sweep,
        harvest: harvest,
        callEverything: callEverything,
        remember: remember,
        log: log,
        skipped: SKIPPED,
    };
})();
