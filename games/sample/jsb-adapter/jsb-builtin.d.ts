// What the starter adapter (jsb-builtin.js beside it) adds to the runtime's names, for a game
// written in TypeScript: compile with the runtime's types/kite.d.ts and this file. A game that
// changes the adapter changes these declarations with it.

/** The runtime's WebGL context (`__gl`), with the constants the adapter adds. */
declare var gl: typeof __gl;
declare namespace __gl {
    const DEPTH_BUFFER_BIT: number;
    const STENCIL_BUFFER_BIT: number;
    const COLOR_BUFFER_BIT: number;
    const SCISSOR_TEST: number;
}

/** Runs the callback once, at the start of the first frame at least `delay` milliseconds on. */
declare function setTimeout<A extends unknown[]>(callback: (...args: A) => void, delay?: number, ...args: A): number;
/** Runs the callback every `delay` milliseconds of the frames' clock (at most once a frame). */
declare function setInterval<A extends unknown[]>(callback: (...args: A) => void, delay?: number, ...args: A): number;
declare function clearTimeout(id?: number): void;
declare function clearInterval(id?: number): void;
/** Runs the callback once, at the start of the next frame, with that frame's time. */
declare function requestAnimationFrame(callback: (milliseconds: number) => void): number;
declare function cancelAnimationFrame(id: number): void;

/** The runtime's `sys.localStorage`. */
declare var localStorage: typeof sys.localStorage;
/** Pixels per point, from `jsb.Device`. */
declare var devicePixelRatio: number;

declare namespace jsb {
    /** The one `jsb.FileUtils`. */
    let fileUtils: FileUtils;
    /** Keeps `target` alive as long as `owner` (native callbacks held by native objects). */
    function registerNativeRef(owner: object, target: object): void;
    function unregisterNativeRef(owner: object, target: object): void;

    /** The events `addEventListener` fans the runtime's callbacks out to, with what each listener gets. */
    interface AdapterEvents {
        touchstart: [touches: Touch[]];
        touchmove: [touches: Touch[]];
        touchend: [touches: Touch[]];
        touchcancel: [touches: Touch[]];
        resize: [size: { width: number; height: number }];
        orientationchange: [event: { rotation: number }];
        pause: [];
        resume: [];
    }
    /** Adds a listener of a touch or life-cycle event; the adapter's `jsb.on*` callbacks call them in order. */
    function addEventListener<K extends keyof AdapterEvents>(name: K, listener: (...args: AdapterEvents[K]) => void): void;
}
