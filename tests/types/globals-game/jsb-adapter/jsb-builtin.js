// Every name of the global object as the runtime hands it to the game, before any script of
// the game defines one.
(function () {
    Object.getOwnPropertyNames(globalThis).forEach(function (name) {
        log('global ' + name);
    });
})();
