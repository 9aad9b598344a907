// Argument values whose conversion would never end if it were walked naively: objects and
// arrays that hold themselves, nesting a hundred thousand deep, an array of length 2^32-1
// that holds one element, arrays whose length or elements change while they are read
// (through getters and proxies) and objects that claim a length they do not hold. The
// argument sweep hands them to every member in every place (ShapeSweepTest.cpp).
var Shapes = (function () {
    'use strict';

    function nest(depth, make) {
        var top = make(), at = top;
        for (var i = 1; i < depth; ++i) {
            var next = make();
            if (Array.isArray(at)) at.push(next); else at.n = next;
            at = next;
        }
        return top;
    }

    function values() {
        var cyclic = {a: 1, b: [2]};
        cyclic.self = cyclic;
        cyclic.b.push(cyclic);
        var cyclicArray = [1, 'two'];
        cyclicArray.push(cyclicArray);
        // Its own text: the engine's join of 2^32-1 holes (String(a) in script) takes as
        // long as the length, and no string conversion can do it quicker.
        var sparse = [];
        sparse[0xFFFFFFFE] = 'x';
        sparse.toString = function () { return 'sparse'; };
        // Each read of its first element adds elements, up to a bound so the sweep ends.
        var growing = [0, 1, 2];
        Object.defineProperty(growing, 0, {
            get: function () {
                for (var i = 0; i < 64 && growing.length < 4096; ++i) growing.push(growing.length);
                return 0;
            },
            enumerable: true,
        });
        // Each read of its first element cuts it to one element or fills it again.
        var shrinking = [0, 1, 2, 3, 4, 5, 6, 7];
        Object.defineProperty(shrinking, 0, {
            get: function () {
                if (shrinking.length > 1) shrinking.length = 1;
                else for (var i = 1; i < 8; ++i) shrinking.push(i);
                return 0;
            },
            enumerable: true,
        });
        // Every property read gives a new object one level deeper.
        var deeper = {
            get: function () { return new Proxy({}, deeper); },
            has: function () { return true; },
            ownKeys: function () { return ['k', 'length']; },
            getOwnPropertyDescriptor: function () { return {value: 1, enumerable: true, configurable: true}; },
        };
        // An array behind a proxy that claims the greatest length.
        var longest = new Proxy([1, 2, 3], {
            get: function (target, key) {
                if (key === 'toString') return function () { return 'longest'; };
                return key === 'length' ? 0xFFFFFFFF : target[key];
            },
        });
        return [cyclic, cyclicArray, nest(100000, function () { return {}; }), nest(100000, function () { return []; }),
                sparse, [sparse], growing, shrinking, new Proxy({}, deeper), longest,
                {length: 0xFFFFFFFF, 0: 'a'}];
    }

    return {values: values, nest: nest};
})();
