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

    // Squares that bounce across the screen, each drawn as a scissored clear.
    var scale = global.devicePixelRatio || 2;
    var squares = [
        { x: 0.2, y: 0.3, dx: 0.21, dy: 0.17, size: 60, colour: [0.95, 0.95, 0.95] },
        { x: 0.7, y: 0.6, dx: -0.15, dy: 0.23, size: 90, colour: [0.1, 0.1, 0.15] },
        { x: 0.5, y: 0.8, dx: 0.11, dy: -0.19, size: 40, colour: [0.9, 0.2, 0.3] },
    ];

    function bounce(position, speed, seconds) {
        var travelled = Math.abs((position + speed * seconds) % 2);
        return travelled > 1 ? 2 - travelled : travelled;
    }

    function drawSquares(gl, milliseconds) {
        if (typeof gl.scissor !== 'function' || typeof gl.enable !== 'function') return;
        var seconds = milliseconds / 1000;
        var pixelWidth = width * scale;
        var pixelHeight = height * scale;
        gl.enable(gl.SCISSOR_TEST);
        squares.forEach(function (square) {
            var side = square.size * scale;
            var left = Math.round(bounce(square.x, square.dx, seconds) * Math.max(0, pixelWidth - side));
            var bottom = Math.round(bounce(square.y, square.dy, seconds) * Math.max(0, pixelHeight - side));
            gl.scissor(left, bottom, side, side);
            gl.clearColor(square.colour[0], square.colour[1], square.colour[2], 1);
            gl.clear(gl.COLOR_BUFFER_BIT);
        });
        gl.disable(gl.SCISSOR_TEST);
    }

    global.gameTick = function (milliseconds) {
        frames += 1;
        var gl = global.gl;
        if (gl && typeof gl.clearColor === 'function' && typeof gl.clear === 'function') {
            var colour = colourAt(milliseconds);
            gl.clearColor(colour[0], colour[1], colour[2], 1);
            gl.clear(gl.COLOR_BUFFER_BIT);
            drawSquares(gl, milliseconds);
        }
        if (frames % 60 === 0) log('sample: ' + frames + ' frames');
    };
})(this);
