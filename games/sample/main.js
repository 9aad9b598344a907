// The sample game: a colour that drifts with time and jumps where the player touches.
// It draws through the runtime's gl functions when they are there, and only keeps
// time otherwise.
(function (global) {
    'use strict';

    var width = global.innerWidth || 0;
    var height = global.innerHeight || 0;
    var touchPoint = null;
    var frames = 0;

    log('sample: ' + width + 'x' + height + ' points');

    jsb.addEventListener('touchstart', function (touches) {
        if (touches.length > 0) touchPoint = { x: touches[0].clientX, y: touches[0].clientY };
    });
    jsb.addEventListener('touchend', function () { touchPoint = null; });
    jsb.addEventListener('resize', function (size) {
        log('sample: resized to ' + size.width + 'x' + size.height + ' pixels');
    });

    function colourAt(milliseconds) {
        var phase = milliseconds / 1000;
        var red = 0.5 + 0.4 * Math.sin(phase);
        var green = 0.5 + 0.4 * Math.sin(phase + 2.1);
        var blue = 0.5 + 0.4 * Math.sin(phase + 4.2);
        if (touchPoint && width > 0 && height > 0) {
            red = touchPoint.x / width;
            green = touchPoint.y / height;
        }
        return [red, green, blue];
    }

    global.gameTick = function (milliseconds) {
        frames += 1;
        var gl = global.gl;
        if (gl && typeof gl.clearColor === 'function' && typeof gl.clear === 'function') {
            var colour = colourAt(milliseconds);
            gl.clearColor(colour[0], colour[1], colour[2], 1);
            gl.clear(gl.COLOR_BUFFER_BIT);
        }
        if (frames % 60 === 0) log('sample: ' + frames + ' frames');
    };
})(this);
