// The adapter between the runtime's native objects and the game: it runs before main.js
// and gives the game browser-like names for what the runtime offers.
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
})(this);
