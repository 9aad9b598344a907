// A starter adapter between the runtime and a game: it runs before main.js and gives the
// game browser-style names for what the runtime offers. It is game script, as on the
// device: copy it into a new game's jsb-adapter/ folder and change it as the game needs.
//
// What it adds, each only where the runtime has no such name itself:
//   gl                          the runtime's WebGL context (__gl), with a few constants
//   setTimeout, setInterval, clearTimeout, clearInterval,
//   requestAnimationFrame, cancelAnimationFrame
//                               timers driven by the frames: they run at the start of the
//                               frame whose time has reached them, before the game's gameTick
//   localStorage                the runtime's sys.localStorage (window is the global object,
//                               so window.localStorage too)
//   devicePixelRatio            pixels per point, from jsb.Device
//   jsb.fileUtils               the one jsb.FileUtils
//   jsb.addEventListener(name, listener)
//                               touchstart, touchmove, touchend, touchcancel, resize,
//                               orientationchange, pause and resume, from the runtime's jsb.on*
//                               callbacks
//
// The runtime calls the global gameTick(milliseconds) every frame, with the time since the
// script machine started. The game sets it as before (window.gameTick = function (ms) {...});
// the adapter runs the due timers and animation frames, then the game's function. (A
// top-level `function gameTick` declaration replaces the adapter's frame driver: the game's
// function still runs, the timers do not.)
(function (global) {
    'use strict';

    var jsb = global.jsb = global.jsb || {};

    // WebGL constants the runtime's gl functions take; the native object only has functions.
    var GL_CONSTANTS = {
        DEPTH_BUFFER_BIT: 0x0100,
        STENCIL_BUFFER_BIT: 0x0400,
        COLOR_BUFFER_BIT: 0x4000,
        SCISSOR_TEST: 0x0C11,
    };
    if (typeof global.__gl === 'object' && global.__gl !== null) {
        var gl = global.__gl;
        Object.keys(GL_CONSTANTS).forEach(function (name) {
            if (gl[name] === undefined) gl[name] = GL_CONSTANTS[name];
        });
        global.gl = gl;
    }

    // Native callbacks (animation events, particle ends) tie their script functions to the
    // objects that hold them: kept as a property, a function lives as long as its object.
    jsb.registerNativeRef = function (owner, target) {
        if (!owner || !target) return;
        var refs = owner.__nativeRefs || (owner.__nativeRefs = []);
        if (refs.indexOf(target) < 0) refs.push(target);
    };
    jsb.unregisterNativeRef = function (owner, target) {
        var refs = owner && owner.__nativeRefs;
        var at = refs ? refs.indexOf(target) : -1;
        if (at >= 0) refs.splice(at, 1);
    };
    if (jsb.FileUtils && !jsb.fileUtils) jsb.fileUtils = jsb.FileUtils.getInstance();

    // Touch and life-cycle callbacks fan out to listeners the game adds.
    var listeners = {};
    jsb.addEventListener = function (name, listener) {
        (listeners[name] = listeners[name] || []).push(listener);
    };
    function emit(name) {
        var args = Array.prototype.slice.call(arguments, 1);
        (listeners[name] || []).forEach(function (listener) { listener.apply(null, args); });
    }
    jsb.onTouchStart = function (touches) { emit('touchstart', touches); };
    jsb.onTouchMove = function (touches) { emit('touchmove', touches); };
    jsb.onTouchEnd = function (touches) { emit('touchend', touches); };
    jsb.onTouchCancel = function (touches) { emit('touchcancel', touches); };
    jsb.onResize = function (size) { emit('resize', size); };
    jsb.onOrientationChanged = function (event) { emit('orientationchange', event); };
    jsb.onPause = function () { emit('pause'); };
    jsb.onResume = function () { emit('resume'); };

    // Storage and the screen, from what the runtime has.
    if (global.localStorage === undefined && global.sys && global.sys.localStorage) {
        global.localStorage = global.sys.localStorage;
    }
    if (global.devicePixelRatio === undefined && jsb.Device && jsb.Device.getDevicePixelRatio) {
        global.devicePixelRatio = jsb.Device.getDevicePixelRatio();
    }

    // Timers and animation frames on the frames' clock.
    var frameTime = 0;
    var nextId = 1;
    var timers = [];          // { id, at, every, callback, args }, every null for a timeout
    var animationFrames = []; // { id, callback }

    function addTimer(callback, delay, every, args) {
        var id = nextId++;
        var wait = Math.max(0, Number(delay) || 0);
        timers.push({ id: id, at: frameTime + wait, every: every ? wait : null, callback: callback, args: args });
        return id;
    }
    function removeTimer(id) {
        timers = timers.filter(function (timer) { return timer.id !== id; });
    }
    // Due timers in the order of their times (ties in the order they were set); a timer set
    // by one of them waits for the next frame, so a zero interval runs once a frame.
    function runTimers() {
        var due = timers.filter(function (timer) { return timer.at <= frameTime; });
        due.sort(function (a, b) { return a.at - b.at || a.id - b.id; });
        due.forEach(function (timer) {
            if (timers.indexOf(timer) < 0) return;  // cleared by an earlier one
            if (timer.every === null) removeTimer(timer.id);
            else timer.at = frameTime + Math.max(timer.every, 1);
            timer.callback.apply(global, timer.args);
        });
    }
    function runAnimationFrames() {
        var running = animationFrames;
        animationFrames = [];
        running.forEach(function (frame) { frame.callback(frameTime); });
    }

    function define(name, value) {
        if (typeof global[name] !== 'function') global[name] = value;
    }
    define('setTimeout', function (callback, delay) {
        return addTimer(callback, delay, false, Array.prototype.slice.call(arguments, 2));
    });
    define('setInterval', function (callback, delay) {
        return addTimer(callback, delay, true, Array.prototype.slice.call(arguments, 2));
    });
    define('clearTimeout', removeTimer);
    define('clearInterval', removeTimer);
    define('requestAnimationFrame', function (callback) {
        var id = nextId++;
        animationFrames.push({ id: id, callback: callback });
        return id;
    });
    define('cancelAnimationFrame', function (id) {
        animationFrames = animationFrames.filter(function (frame) { return frame.id !== id; });
    });

    // The frame driver the runtime calls as gameTick; the game's own gameTick runs last.
    var gameFrame = null;
    function driveFrame(milliseconds) {
        frameTime = milliseconds;
        runTimers();
        runAnimationFrames();
        if (typeof gameFrame === 'function') gameFrame.call(global, milliseconds);
    }
    Object.defineProperty(global, 'gameTick', {
        configurable: true,
        enumerable: true,
        get: function () { return driveFrame; },
        set: function (frame) { gameFrame = frame; },
    });
})(this);
