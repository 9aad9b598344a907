// Every name of the global object as the runtime hands it to the game, before any script of
// the game defines one, and the prototype chain of every class a path from it reaches
// (namespace objects two levels down): "chain PATH: BASE ...", a base no path reaches as
// "(ITS CONSTRUCTOR'S NAME)"; and the own properties of objects the runtime makes.
(function () {
    Object.getOwnPropertyNames(globalThis).forEach(function (name) {
        log('global ' + name);
    });
    var pathOf = new Map();
    function placeClasses(object, prefix, depth) {
        Object.getOwnPropertyNames(object).sort().forEach(function (name) {
            var descriptor = Object.getOwnPropertyDescriptor(object, name);
            var value = descriptor ? descriptor.value : undefined;
            if (typeof value === 'function' && value.prototype && !pathOf.has(value)) pathOf.set(value, prefix + name);
            else if (value && typeof value === 'object' && value !== globalThis && depth > 0) {
                placeClasses(value, prefix + name + '.', depth - 1);
            }
        });
    }
    placeClasses(globalThis, '', 2);
    pathOf.forEach(function (path, made) {
        var chain = '';
        for (var proto = Object.getPrototypeOf(made.prototype); proto && proto !== Object.prototype;
             proto = Object.getPrototypeOf(proto)) {
            var base = proto.constructor;
            chain += ' ' + (pathOf.has(base) ? pathOf.get(base) : '(' + (base && base.name) + ')');
        }
        log('chain ' + path + ':' + chain);
    });
    // The own properties of the objects below, made as a game makes them, which no prototype
    // shows: "own CLASS NAME", CLASS the path of the nearest class a path reaches in the
    // object's chain. Each object of a class that gets properties of its own belongs here.
    function classPathOf(object) {
        for (var proto = Object.getPrototypeOf(object); proto; proto = Object.getPrototypeOf(proto)) {
            if (pathOf.has(proto.constructor)) return pathOf.get(proto.constructor);
        }
        return '';
    }
    function listOwn(object) {
        var path = object ? classPathOf(object) : '';
        if (path === '') return;
        Object.getOwnPropertyNames(object).forEach(function (name) {
            log('own ' + path + ' ' + name);
        });
    }
    var gl = __gl;
    var program = gl.createProgram();
    [[0x8B31, 'attribute vec4 position; void main() { gl_Position = position; }'],
     [0x8B30, 'void main() { gl_FragColor = vec4(1.0); }']].forEach(function (stage) {
        var shader = gl.createShader(stage[0]);
        gl.shaderSource(shader, stage[1]);
        gl.compileShader(shader);
        gl.attachShader(program, shader);
        listOwn(shader);
    });
    gl.linkProgram(program);
    listOwn(program);
    listOwn(gl.getActiveAttrib(program, 0));
    [gl.createBuffer(), gl.createTexture(), gl.createFramebuffer(), gl.createRenderbuffer()].forEach(listOwn);
    listOwn(new XMLHttpRequest());
    // Nothing listens on the discard port: the connection fails, and is closed at once.
    var socket = new WebSocket('ws://127.0.0.1:9');
    listOwn(socket);
    socket.close();
})();
