// Every name of the global object, of jsb and of gl once the starter adapter has run: the
// check runs this game with the sample's adapter and compiles each name against the
// runtime's declarations and the adapter's.
(function () {
    function list(kind, object) {
        Object.getOwnPropertyNames(object).forEach(function (name) { log(kind + ' ' + name); });
    }
    list('global', globalThis);
    list('jsb', jsb);
    list('gl', gl);
})();
