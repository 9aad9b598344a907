// Every name of the global object as the runtime hands it to the game, before any script of
// the game defines one, and the prototype chain of every class a path from it reaches
// (namespace objects two levels down): "chain PATH: BASE ...", a base no path reaches as
// "(ITS CONSTRUCTOR'S NAME)".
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
})();
