/*
 * Holds the descriptions of a script API in constant tables and answers lookups by dotted path.
 * Signatures come from kDescriptions through find and signaturesOf; argument names come from
 * kArgumentNames through argumentNamesOf, which can fall back on a row shared by a namespace.
 * Events, fields, hooks and shapes have a table each, filtered by owner through the template
 * rowsWhere. The tables do not change, so calls may come in any order and the row pointers handed
 * out stay good while the program runs. An unknown path is no error: it gives null or an empty
 * list.
 */
#include "tools/api-docs/ApiDescriptions.h"

#include <sstream>

namespace kite {
namespace apidocs {

namespace {

using Description = ApiDescriptions::Description;

// Each row has a path, a signature and a text. The path is compared whole, so wildcards have no
// effect here. A null signature means that none is given, as for "performance"; a null text leaves
// the signature to speak for itself, as for "console.clear". Overloads are separated by a line
// break inside the signature, constructors are written as "Class.constructor" without a return
// type, and a property has its bare type, such as "number". Neighbouring literals join without a
// space or a comma: a comma forgotten between signature and text still compiles and merges the
// two.
const Description kDescriptions[] = {
    // The global object.
    {"require", "<P extends keyof KiteModules>(path: P): KiteModules[P]\n(path: string): any",
     "Runs the script file, again at every call, and gives its completion value: the value of its last "
     "expression statement, so a file that ends with `module.exports = ...` gives its exports. Typed as "
     "`KiteModules` names the path."},
    {"requireModule", "<P extends keyof KiteModules>(path: P): KiteModules[P]\n(path: string): any",
     "Runs a module once, in a function scope with its own `exports` and its folder as `currentScriptDir`, and "
     "gives its `module.exports`, kept by full path for later calls. Typed as `KiteModules` names the path."},
    {"__getPlatform", "(): number", "4 on phones, 5 on tablets."},
    {"__getOS", "(): string", "The system's name: \"iOS\"."},
    {"__getOSVersion", "(): string", "The system version of the device."},
    {"__getCurrentLanguage", "(): string", "The name of the current language (\"en\", \"zh\", ...)."},
    {"__getCurrentLanguageCode", "(): string", "The first of the user's preferred languages, as the system gives it."},
    {"__getVersion", "(): void", "Nothing; kept for the adapters that call it."},
    {"__restartVM", "(): void", "Restarts the script machine after this frame: both start scripts run again."},
    {"__cleanScript", "(): void", "Nothing; kept for the adapters that call it."},
    {"__isObjectValid", "(object: unknown): boolean", "Whether the object still has its native object."},
    {"close", "(): void", "Ends the application (the process exits with status 0)."},
    {"forceGC", "(): void", "Collects garbage now."},
    {"log", "(...values: unknown[]): void", "Writes the values to the log, after \"JS: \"."},
    {"performance", nullptr, "The clock of the script machine."},
    {"performance.now", "(): number", "Milliseconds since the script machine started, to the microsecond."},
    {"innerWidth", nullptr, "The width of the screen in points (also `window.innerWidth`)."},
    {"innerHeight", nullptr, "The height of the screen in points (also `window.innerHeight`)."},
    {"scriptEngineType", nullptr, "The script engine underneath: \"V8\"."},
    {"window", nullptr, "The global object itself; the adapter adds the browser-style names to it."},
    {"console", nullptr, "The script engine's console; its methods that print write \"JS: \" lines to standard output."},
    {"console.assert", "(condition?: boolean, ...data: unknown[]): void", nullptr},
    {"console.clear", "(): void", nullptr},
    {"console.context", "(name?: string): typeof console", nullptr},
    {"console.count", "(label?: string): void", nullptr},
    {"console.countReset", "(label?: string): void", nullptr},
    {"console.debug", "(...data: unknown[]): void", nullptr},
    {"console.dir", "(item?: unknown, options?: object): void", nullptr},
    {"console.dirxml", "(...data: unknown[]): void", nullptr},
    {"console.error", "(...data: unknown[]): void", nullptr},
    {"console.group", "(...data: unknown[]): void", nullptr},
    {"console.groupCollapsed", "(...data: unknown[]): void", nullptr},
    {"console.groupEnd", "(): void", nullptr},
    {"console.info", "(...data: unknown[]): void", nullptr},
    {"console.log", "(...data: unknown[]): void", nullptr},
    {"console.profile", "(label?: string): void", nullptr},
    {"console.profileEnd", "(label?: string): void", nullptr},
    {"console.table", "(data: unknown, properties?: string[]): void", nullptr},
    {"console.time", "(label?: string): void", nullptr},
    {"console.timeEnd", "(label?: string): void", nullptr},
    {"console.timeLog", "(label?: string, ...data: unknown[]): void", nullptr},
    {"console.timeStamp", "(label?: string): void", nullptr},
    {"console.trace", "(...data: unknown[]): void", nullptr},
    {"console.warn", "(...data: unknown[]): void", nullptr},
    {"__PrivateData", "(): void", "The class of the objects that carry native pointers for objects without their own."},
    {"__jsb_gc__", "(): void", "The engine's own collection, which forceGC calls."},
    {"__gl", nullptr, "The WebGL 1 context over OpenGL ES; the adapter names it `gl`."},
    {"jsb", nullptr, "The runtime's own services: images, input box, audio, files, networking, the device."},
    {"jsb.loadImage", "(path: string, callback: (image?: jsb.DecodedImage | jsb.ImageError) => void): void",
     "Decodes an image (a file of the game, a base64 data URL or an HTTP(S) address) off the main thread and "
     "calls back once on the main thread with its texture and size; a file that does not decode calls back "
     "with no argument, a failed download with `errorMsg`. A file that does not exist is refused at once: an "
     "error line and no callback."},
    {"jsb.saveImageData", "(data: Uint8Array, width: number, height: number, path: string): boolean",
     "Writes RGBA pixels to a PNG or JPEG file."},
    {"jsb.garbageCollect", "(): void", "Collects garbage now."},
    {"jsb.openURL", "(url: string): void", "Has the system open the URL."},
    {"jsb.copyTextToClipboard", "(text: string): void", "Puts the text on the pasteboard."},
    {"jsb.setPreferredFramesPerSecond", "(fps: number): void", "The frame rate the game asks for."},
    {"jsb.showInputBox",
     "(options: { defaultValue: string; maxLength: number; multiple: boolean; confirmHold?: boolean; "
     "confirmType?: string; inputType?: string; originX?: number; originY?: number; width?: number; "
     "height?: number }): void",
     "Shows the text input box with the keyboard; `jsb.onTextInput` hears what is typed."},
    {"jsb.hideInputBox", "(): void", "Hides the text input box."},
    {"jsb.updateInputBoxRect", "(x: number, y: number, width: number, height: number): void",
     "Moves the text input box (the box stays above the keyboard on this platform)."},
    {"jsb.onError", "(handler: (location: string, message: string, stack: string) => void): void",
     "The game's handler of uncaught exceptions."},
    {"jsb.AudioEngine", nullptr, "Sound effects and music through OpenAL: `play2d(path, loop, volume)` gives an id."},
    {"jsb.AudioEngine.play2d", nullptr,
     "Plays the sound file from the start, looping or once, at a volume of 0 to 1 (clamped) and counted against "
     "an optional profile; gives the id that names the playing sound in the other calls, or -1 when the file does "
     "not exist, the engine is disabled or an instance limit refuses it."},
    {"jsb.AudioEngine.stop", nullptr, "Stops the sound of the id."},
    {"jsb.AudioEngine.pause", nullptr, "Pauses the sound of the id."},
    {"jsb.AudioEngine.resume", nullptr, "Resumes the sound of the id."},
    {"jsb.AudioEngine.setVolume", nullptr, "The volume of the sound of the id, 0 to 1."},
    {"jsb.AudioEngine.preload", nullptr, "Decodes a file ahead, calling back when it is ready."},
    {"jsb.FileUtils", nullptr, "The file system of the bundle and the writable folder."},
    {"JavaScriptObjCBridge", nullptr, "Calls native class methods by name (the bridge to the game's shell)."},
    {"sys", nullptr, "The device and the game's storage."},
    {"sys.localStorage", nullptr, "The game's saved key-value texts, kept in its writable folder."},
    {"sys.localStorage.getItem", "(key: string): string | null", "The text saved under the key, or null."},
    {"sys.localStorage.setItem", "(key: string, value: string): void", "Saves the text under the key."},
    {"sys.localStorage.removeItem", "(key: string): void", "Forgets the key."},
    {"sys.localStorage.clear", "(): void", "Forgets every key."},
    {"sys.localStorage.key", "(index: number): string", "The key at the index, in the order they were first saved (\"\" past the last)."},
    {"sys.localStorage.length", "number", "How many keys are saved."},
    {"XMLHttpRequest", nullptr, "HTTP(S) requests, as in browsers."},
    {"XMLHttpRequest.constructor", "()", nullptr},
    {"XMLHttpRequest.open", "(method: string, url: string, ...ignored: unknown[]): boolean",
     "Starts a request of the method to the URL; arguments past the URL (async, user, password) are ignored."},
    {"XMLHttpRequest.send", "(body?: string | ArrayBuffer | ArrayBufferView | null): void",
     "Sends the request with the body, if any."},
    {"XMLHttpRequest.setRequestHeader", "(name: string, value: string): void", "Adds a header to the request."},
    {"XMLHttpRequest.getResponseHeader", "(name: string): string", "The value of the response header (\"\" without one)."},
    {"XMLHttpRequest.overrideMimeType", "(mimeType: string): void", "The MIME type to read the response as."},
    {"XMLHttpRequest.responseXML", "null", "Always null: no documents."},
    {"XMLHttpRequest.response", "unknown",
     "The body by `responseType`: a string, an ArrayBuffer, or the parsed JSON value (null before the end or "
     "when it does not parse)."},
    {"XMLHttpRequest.responseType", "\"text\" | \"arraybuffer\" | \"json\" | \"document\" | undefined",
     "How `response` reads the body; after \"document\" it reads as undefined."},
    {"XMLHttpRequest.withCredentials", "undefined", "Not implemented: reading it prints a line and gives undefined."},
    {"WebSocket.constructor", "(url: string, protocols?: string | string[], caFilePath?: string)",
     "Opens a connection; `caFilePath` names the certificates a wss server is checked against."},
    {"WebSocket.close", "(code?: number, reason?: string): void\n(reason: string): void",
     "Closes the connection (with a code, a reason, or both)."},
    {"SocketIO.connect", "(url: string, options?: object | string, caFilePath?: string): SocketIO",
     "Connects to a Socket.IO server; a string second argument is the certificate file."},
    {"UnzipExtend.unzipBuffer", "(zip: ArrayBufferView): number", "Opens a zip archive in memory; gives its entry count."},
    {"UnzipExtend.getNextZipFile", "(): { fileName: string | null; fileContent: string | null }",
     "The next entry of the archive."},
    {"JavaScriptObjCBridge.constructor", "()", nullptr},
    {"JavaScriptObjCBridge.callStaticMethod", "(className: string, methodName: string, ...args: (string | number | boolean)[]): unknown",
     "Calls the class method of the shell by name with the arguments; gives its result."},
    {"WebGLActiveInfo.constructor", "()", nullptr},
    {"WebGLObject.constructor", "()", nullptr},
    {"WebGLBuffer.constructor", "()", nullptr},
    {"WebGLFramebuffer.constructor", "()", nullptr},
    {"WebGLProgram.constructor", "()", nullptr},
    {"WebGLRenderbuffer.constructor", "()", nullptr},
    {"WebGLRenderingContext.constructor", "()", nullptr},
    {"WebGLShader.constructor", "()", nullptr},
    {"WebGLTexture.constructor", "()", nullptr},
    {"jsb.loadFont", "(family: string, source?: string): string | null",
     "Registers the font file named in `source` (\"url('fonts/x.ttf')\") under the family; gives the family "
     "name to use, or null."},
    {"jsb.disableBatchGLCommandsToNative", "(): void", nullptr},
    {"jsb.dumpNativePtrToSeObjectMap", "(): void", nullptr},
    {"jsb.openDebugView", "(): void", nullptr},
    {"jsb.setDebugViewText", "(index: number, text: string): void", nullptr},
    {"jsb.__isLittleEndian__", "boolean", "Whether the device stores numbers little end first."},
    {"jsb.FileUtils.listFilesRecursively", "(directory: string, files: string[]): void",
     "Appends the path of every file under the folder to the array."},
    {"jsb.Device.getDeviceMotionValue", "(): number[]",
     "The last motion sample: acceleration x, y, z, with gravity x, y, z, rotation rate alpha, beta, gamma."},
    {"jsb.LabelRenderer._cfgFields", "{ [field: string]: { type: string; offset: number; size: number } }",
     "Where each field of the shared `_cfg` record lies."},
    {"jsb.LabelRenderer._layoutFields", "{ [field: string]: { type: string; offset: number; size: number } }",
     "Where each field of the shared `_layout` record lies."},
    {"jsb.PlistParser.getInstance", "(): jsb.PlistParser", nullptr},
    {"jsb.PlistParser.parse", "(text: string): unknown", "The property list of the text, as script values."},
    {"jsb.Downloader.createDownloadFileTask",
     "(url: string, storagePath: string, identifier?: string): { identifier: string; requestURL: string; storagePath: string } | null",
     "Downloads the URL into the file; the task, or null when it could not start."},
    {"renderer.NodeProxy.constructor", "(unitId: number, index: number, id: string, name: string)",
     "The native proxy of the node in slot `index` of the node memory pool's unit `unitId`."},
    {"renderer.RenderFlow.constructor", "(device: gfx.Device | null, scene: renderer.Scene, forward: renderer.ForwardRenderer)",
     nullptr},
    {"renderer.EffectVariant.constructor", "(effect?: renderer.EffectNative | null)", nullptr},
    {"renderer.ProgramLib.constructor", "(device: gfx.Device | null, templates: { name: string; vert: string; frag: string }[])",
     nullptr},
    {"spine.SkeletonCacheAnimation.constructor", "(uuid: string, isShare: boolean)",
     "Plays the skeleton data kept under the uuid from baked frames, shared between the copies of one uuid when "
     "`isShare` is true."},
    {"dragonBones.KiteArmatureCacheDisplay.constructor",
     "(armatureName: string, armatureKey: string, atlasName: string, isShare: boolean)", nullptr},
    {"jsb.Downloader.constructor",
     "(hints?: { countOfMaxProcessingTasks: number; timeoutInSeconds: number; tempFileNameSuffix: string })", nullptr},
    {"jsb.AssetsManager.constructor",
     "(manifestUrl: string, storagePath: string, versionCompareHandle?: (versionA: string, versionB: string) => number)",
     nullptr},
    {"jsb.EventAssetsManager.constructor", "(eventName: string, manager: jsb.AssetsManager, code: number)", nullptr},
    {"jsb.Manifest.constructor", "(manifestUrl?: string)\n(content: string, manifestRoot: string)", nullptr},
    {"SocketIO.constructor", "()", "Makes an object with no connection: `SocketIO.connect` makes the connected ones."},
    {"SocketIO.send", "(data: string): void", "Sends a message."},
    {"SocketIO.emit", "(eventName: string, data?: string): void", "Sends an event, with its data as text."},
    {"SocketIO.on", "(eventName: string, callback: (data: string | null) => void): void",
     "Calls back on the event with its data (null without any); a second `on` replaces the first."},
    {"WebSocket.send", "(data: string | ArrayBuffer | ArrayBufferView): void",
     "Sends a text message, or a binary one of the bytes."},
    {"gfx.VertexBuffer.self", "(...ignored: unknown[]): number", "A number that is the same for the same native buffer."},
    {"gfx.IndexBuffer.self", "(...ignored: unknown[]): number", "A number that is the same for the same native buffer."},
    {"jsb.VideoPlayer.destroy", "(...ignored: unknown[]): void", "Removes the player and its view."},
    {"jsb.WebView.destroy", "(...ignored: unknown[]): void", "Removes the web view."},
    {"renderer.addStage", "(name: string): void", "Adds a render stage of that name."},
    {"renderer.stageID", "(name: string): number", "The bit of the stage."},
    {"renderer.stageIDs", "(names: string[]): number", "The bits of the stages, together."},
    {"renderer.Config.constructor", "()", nullptr},
    {"renderer.Config.addStage", "(name: string): void", "Adds a render stage of that name."},
    {"renderer.EffectNative.init", "(techniques: renderer.EffectTechnique[]): void",
     "Replaces the effect's techniques; a description that does not convert leaves the effect as it was."},
    {"renderer.EffectNative.self", "(): number", "A number that is the same for the same native effect."},
    {"renderer.EffectBase.setProperty", "(name: string, value: unknown, passIndex: number, directly: boolean): void",
     "Sets a property of the passes (of one pass when `passIndex` is not -1)."},
    {"renderer.Camera.setNode", "(node: { _proxy: renderer.NodeProxy | null }): void", nullptr},
    {"renderer.Camera.getNode", "(): object | null", "The script node whose proxy the camera follows."},
    {"renderer.Camera.screenToWorld",
     "<T extends object>(out: T, point: { x: number; y: number; z: number }, width: number, height: number): T & { x: number; y: number; z: number }",
     "Writes the world point of the screen point into `out` and gives it back."},
    {"renderer.Camera.worldToScreen",
     "<T extends object>(out: T, point: { x: number; y: number; z: number }, width: number, height: number): T & { x: number; y: number; z: number }",
     "Writes the screen point of the world point into `out` and gives it back."},
    {"renderer.View.getForward", "<T extends object>(out: T): T & { x: number; y: number; z: number }", nullptr},
    {"renderer.View.getPosition", "<T extends object>(out: T): T & { x: number; y: number; z: number }", nullptr},
    {"renderer.Light.setNode", "(node: { _proxy: renderer.NodeProxy | null }): void", nullptr},
    {"renderer.Light.extractView", "(view: renderer.View, stages: string[]): void", nullptr},
    {"spine.SkeletonAnimation.setStartListener", "(listener: (entry: spine.TrackEntry) => void): void", nullptr},
    {"spine.SkeletonAnimation.setInterruptListener", "(listener: (entry: spine.TrackEntry) => void): void", nullptr},
    {"spine.SkeletonAnimation.setEndListener", "(listener: (entry: spine.TrackEntry) => void): void", nullptr},
    {"spine.SkeletonAnimation.setDisposeListener", "(listener: (entry: spine.TrackEntry) => void): void", nullptr},
    {"spine.SkeletonAnimation.setCompleteListenerNative", "(listener: (entry: spine.TrackEntry) => void): void", nullptr},
    {"spine.SkeletonAnimation.setEventListener", "(listener: (entry: spine.TrackEntry, event: spine.Event) => void): void", nullptr},
    {"spine.SkeletonAnimation.setTrackStartListener",
     "(entry: spine.TrackEntry | null, listener: (entry: spine.TrackEntry) => void): void", nullptr},
    {"spine.SkeletonAnimation.setTrackInterruptListener",
     "(entry: spine.TrackEntry | null, listener: (entry: spine.TrackEntry) => void): void", nullptr},
    {"spine.SkeletonAnimation.setTrackEndListener",
     "(entry: spine.TrackEntry | null, listener: (entry: spine.TrackEntry) => void): void", nullptr},
    {"spine.SkeletonAnimation.setTrackDisposeListener",
     "(entry: spine.TrackEntry | null, listener: (entry: spine.TrackEntry) => void): void", nullptr},
    {"spine.SkeletonAnimation.setTrackCompleteListenerNative",
     "(entry: spine.TrackEntry | null, listener: (entry: spine.TrackEntry) => void): void", nullptr},
    {"spine.SkeletonAnimation.setTrackEventListener",
     "(entry: spine.TrackEntry | null, listener: (entry: spine.TrackEntry, event: spine.Event) => void): void",
     "Calls back on the events of the entry; a null entry sets nothing."},
    {"spine.initSkeletonData",
     "(uuid: string, skeleton: string, atlasText: string, textures: { [page: string]: middleware.Texture2D }, scale: number): spine.SkeletonData | undefined",
     "Loads skeleton data (JSON text, or the path of a binary .skel file) with its atlas and page textures, and "
     "keeps it under the uuid; the data kept under the uuid already when there is one, undefined when none loaded."},
    {"spine.retainSkeletonData", "(uuid: string): spine.SkeletonData | undefined",
     "The data kept under the uuid, counted once more."},
    {"spine.disposeSkeletonData", "(uuid: string): void", "Counts the data under the uuid once less."},
    {"spine.initSkeletonRenderer", "(renderer: spine.SkeletonRenderer, uuid: string): void",
     "Gives the renderer the data kept under the uuid."},
    {"__gl.getSupportedExtensions", "(): string[]", nullptr},
    {"__gl.activeTexture", "(unit: number): void", nullptr},
    {"__gl.attachShader", "(program: WebGLProgram | null, shader: WebGLShader | null): void", nullptr},
    {"__gl.bindAttribLocation", "(program: WebGLProgram | null, index: number, name: string): void", nullptr},
    {"__gl.bindBuffer", "(target: number, buffer: WebGLBuffer | null): void", nullptr},
    {"__gl.bindFramebuffer", "(target: number, framebuffer: WebGLFramebuffer | null): void", nullptr},
    {"__gl.bindRenderbuffer", "(target: number, renderbuffer: WebGLRenderbuffer | null): void", nullptr},
    {"__gl.bindTexture", "(target: number, texture: WebGLTexture | null): void", nullptr},
    {"__gl.blendColor", "(red: number, green: number, blue: number, alpha: number): void", nullptr},
    {"__gl.blendEquation", "(mode: number): void", nullptr},
    {"__gl.blendEquationSeparate", "(modeRGB: number, modeAlpha: number): void", nullptr},
    {"__gl.blendFunc", "(sfactor: number, dfactor: number): void", nullptr},
    {"__gl.blendFuncSeparate", "(srcRGB: number, dstRGB: number, srcAlpha: number, dstAlpha: number): void", nullptr},
    {"__gl.bufferData", "(target: number, source: number | ArrayBufferView | ArrayBuffer, usage: number): void", nullptr},
    {"__gl.bufferSubData", "(target: number, offset: number, data: ArrayBufferView | ArrayBuffer | null): void", nullptr},
    {"__gl.checkFramebufferStatus", "(target: number): number", nullptr},
    {"__gl.clear", "(mask: number): void", nullptr},
    {"__gl.clearColor", "(red: number, green: number, blue: number, alpha: number): void", nullptr},
    {"__gl.clearDepth", "(depth: number): void", nullptr},
    {"__gl.clearStencil", "(s: number): void", nullptr},
    {"__gl.colorMask", "(red: boolean, green: boolean, blue: boolean, alpha: boolean): void", nullptr},
    {"__gl.compileShader", "(shader: WebGLShader | null): void", nullptr},
    {"__gl.compressedTexImage2D", "(target: number, level: number, internalFormat: number, width: number, height: number, border: number, data: ArrayBufferView | ArrayBuffer | null): void", nullptr},
    {"__gl.compressedTexSubImage2D", "(target: number, level: number, xOffset: number, yOffset: number, width: number, height: number, format: number, imageSize: number, data: ArrayBufferView | ArrayBuffer | null): void", nullptr},
    {"__gl.copyTexImage2D", "(target: number, level: number, internalFormat: number, x: number, y: number, width: number, height: number, border: number): void", nullptr},
    {"__gl.copyTexSubImage2D", "(target: number, level: number, xOffset: number, yOffset: number, x: number, y: number, width: number, height: number): void", nullptr},
    {"__gl.createProgram", "(): WebGLProgram | null", nullptr},
    {"__gl.createShader", "(type: number): WebGLShader | null", nullptr},
    {"__gl.cullFace", "(mode: number): void", nullptr},
    {"__gl.deleteBuffer", "(buffer: WebGLBuffer | null): void", nullptr},
    {"__gl.deleteFramebuffer", "(framebuffer: WebGLFramebuffer | null): void", nullptr},
    {"__gl.deleteProgram", "(program: WebGLProgram | null): void", nullptr},
    {"__gl.deleteRenderbuffer", "(renderbuffer: WebGLRenderbuffer | null): void", nullptr},
    {"__gl.deleteShader", "(shader: WebGLShader | null): void", nullptr},
    {"__gl.deleteTexture", "(texture: WebGLTexture | null): void", nullptr},
    {"__gl.depthFunc", "(func: number): void", nullptr},
    {"__gl.depthMask", "(flag: boolean): void", nullptr},
    {"__gl.depthRange", "(zNear: number, zFar: number): void", nullptr},
    {"__gl.detachShader", "(program: WebGLProgram | null, shader: WebGLShader | null): void", nullptr},
    {"__gl.disable", "(cap: number): void", nullptr},
    {"__gl.disableVertexAttribArray", "(index: number): void", nullptr},
    {"__gl.drawArrays", "(mode: number, first: number, count: number): void", nullptr},
    {"__gl.drawElements", "(mode: number, count: number, type: number, offset: number): void", nullptr},
    {"__gl.enable", "(cap: number): void", nullptr},
    {"__gl.enableVertexAttribArray", "(index: number): void", nullptr},
    {"__gl.finish", "(): void", nullptr},
    {"__gl.flush", "(): void", nullptr},
    {"__gl.framebufferRenderbuffer", "(target: number, attachment: number, renderbufferTarget: number, renderbuffer: WebGLRenderbuffer | null): void", nullptr},
    {"__gl.framebufferTexture2D", "(target: number, attachment: number, textureTarget: number, texture: WebGLTexture | null, level: number): void", nullptr},
    {"__gl.frontFace", "(mode: number): void", nullptr},
    {"__gl.createBuffer", "(): WebGLBuffer | null", nullptr},
    {"__gl.createFramebuffer", "(): WebGLFramebuffer | null", nullptr},
    {"__gl.createRenderbuffer", "(): WebGLRenderbuffer | null", nullptr},
    {"__gl.createTexture", "(): WebGLTexture | null", nullptr},
    {"__gl.generateMipmap", "(target: number): void", nullptr},
    {"__gl.getActiveAttrib", "(program: WebGLProgram | null, index: number): WebGLActiveInfo | null", nullptr},
    {"__gl.getActiveUniform", "(program: WebGLProgram | null, index: number): WebGLActiveInfo | null", nullptr},
    {"__gl.getAttachedShaders", "(program: WebGLProgram | null): WebGLShader[] | null", nullptr},
    {"__gl.getAttribLocation", "(program: WebGLProgram | null, name: string): number", nullptr},
    {"__gl.getError", "(): number", nullptr},
    {"__gl.getProgramInfoLog", "(program: WebGLProgram | null): string", nullptr},
    {"__gl.getProgramParameter", "(program: WebGLProgram, pname: number): any", nullptr},
    {"__gl.getShaderInfoLog", "(shader: WebGLShader | null): string", nullptr},
    {"__gl.getShaderSource", "(shader: WebGLShader | null): string", nullptr},
    {"__gl.getShaderParameter", "(shader: WebGLShader, pname: number): any", nullptr},
    {"__gl.getFramebufferAttachmentParameter", "(target: number, attachment: number, pname: number): any", nullptr},
    {"__gl.getUniformLocation", "(program: WebGLProgram | null, name: string): number | null", nullptr},
    {"__gl.getUniform", "(program: WebGLProgram, location: number): any", nullptr},
    {"__gl.hint", "(target: number, mode: number): void", nullptr},
    {"__gl.isBuffer", "(object: WebGLObject | null): boolean", nullptr},
    {"__gl.isEnabled", "(cap: number): boolean", nullptr},
    {"__gl.isFramebuffer", "(object: WebGLObject | null): boolean", nullptr},
    {"__gl.isProgram", "(object: WebGLObject | null): boolean", nullptr},
    {"__gl.isRenderbuffer", "(object: WebGLObject | null): boolean", nullptr},
    {"__gl.isShader", "(object: WebGLObject | null): boolean", nullptr},
    {"__gl.isTexture", "(object: WebGLObject | null): boolean", nullptr},
    {"__gl.lineWidth", "(width: number): void", nullptr},
    {"__gl.linkProgram", "(program: WebGLProgram | null): void", nullptr},
    {"__gl.pixelStorei", "(pname: number, param: number): void", nullptr},
    {"__gl.polygonOffset", "(factor: number, units: number): void", nullptr},
    {"__gl.readPixels", "(x: number, y: number, width: number, height: number, format: number, type: number, pixels: ArrayBufferView | ArrayBuffer | null): void", nullptr},
    {"__gl.releaseShaderCompiler", "(): void", nullptr},
    {"__gl.renderbufferStorage", "(target: number, internalFormat: number, width: number, height: number): void", nullptr},
    {"__gl.sampleCoverage", "(value: number, invert: boolean): void", nullptr},
    {"__gl.scissor", "(x: number, y: number, width: number, height: number): void", nullptr},
    {"__gl.shaderSource", "(shader: WebGLShader | null, source: string): void", nullptr},
    {"__gl.stencilFunc", "(func: number, ref: number, mask: number): void", nullptr},
    {"__gl.stencilFuncSeparate", "(face: number, func: number, ref: number, mask: number): void", nullptr},
    {"__gl.stencilMask", "(mask: number): void", nullptr},
    {"__gl.stencilMaskSeparate", "(face: number, mask: number): void", nullptr},
    {"__gl.stencilOp", "(fail: number, zfail: number, zpass: number): void", nullptr},
    {"__gl.stencilOpSeparate", "(face: number, fail: number, zfail: number, zpass: number): void", nullptr},
    {"__gl.texImage2D", "(target: number, level: number, internalFormat: number, width: number, height: number, border: number, format: number, type: number, pixels: ArrayBufferView | ArrayBuffer | null, alignment: number): void", nullptr},
    {"__gl.texParameterf", "(target: number, pname: number, param: number): void", nullptr},
    {"__gl.texParameteri", "(target: number, pname: number, param: number): void", nullptr},
    {"__gl.texSubImage2D", "(target: number, level: number, xOffset: number, yOffset: number, width: number, height: number, format: number, type: number, pixels: ArrayBufferView | ArrayBuffer | null, alignment: number): void", nullptr},
    {"__gl.uniform1f", "(location: number, x: number): void", nullptr},
    {"__gl.uniform1fv", "(location: number, values: Float32Array | number[]): void", nullptr},
    {"__gl.uniform1i", "(location: number, x: number): void", nullptr},
    {"__gl.uniform1iv", "(location: number, values: Int32Array | number[]): void", nullptr},
    {"__gl.uniform2f", "(location: number, x: number, y: number): void", nullptr},
    {"__gl.uniform2fv", "(location: number, values: Float32Array | number[]): void", nullptr},
    {"__gl.uniform2i", "(location: number, x: number, y: number): void", nullptr},
    {"__gl.uniform2iv", "(location: number, values: Int32Array | number[]): void", nullptr},
    {"__gl.uniform3f", "(location: number, x: number, y: number, z: number): void", nullptr},
    {"__gl.uniform3fv", "(location: number, values: Float32Array | number[]): void", nullptr},
    {"__gl.uniform3i", "(location: number, x: number, y: number, z: number): void", nullptr},
    {"__gl.uniform3iv", "(location: number, values: Int32Array | number[]): void", nullptr},
    {"__gl.uniform4f", "(location: number, x: number, y: number, z: number, w: number): void", nullptr},
    {"__gl.uniform4fv", "(location: number, values: Float32Array | number[]): void", nullptr},
    {"__gl.uniform4i", "(location: number, x: number, y: number, z: number, w: number): void", nullptr},
    {"__gl.uniform4iv", "(location: number, values: Int32Array | number[]): void", nullptr},
    {"__gl.uniformMatrix2fv", "(location: number, transpose: boolean, values: Float32Array | number[]): void", nullptr},
    {"__gl.uniformMatrix3fv", "(location: number, transpose: boolean, values: Float32Array | number[]): void", nullptr},
    {"__gl.uniformMatrix4fv", "(location: number, transpose: boolean, values: Float32Array | number[]): void", nullptr},
    {"__gl.useProgram", "(program: WebGLProgram | null): void", nullptr},
    {"__gl.validateProgram", "(program: WebGLProgram | null): void", nullptr},
    {"__gl.vertexAttrib1f", "(index: number, x: number): void", nullptr},
    {"__gl.vertexAttrib1fv", "(index: number, values: Float32Array | number[]): void", nullptr},
    {"__gl.vertexAttrib2f", "(index: number, x: number, y: number): void", nullptr},
    {"__gl.vertexAttrib2fv", "(index: number, values: Float32Array | number[]): void", nullptr},
    {"__gl.vertexAttrib3f", "(index: number, x: number, y: number, z: number): void", nullptr},
    {"__gl.vertexAttrib3fv", "(index: number, values: Float32Array | number[]): void", nullptr},
    {"__gl.vertexAttrib4f", "(index: number, x: number, y: number, z: number, w: number): void", nullptr},
    {"__gl.vertexAttrib4fv", "(index: number, values: Float32Array | number[]): void", nullptr},
    {"__gl.vertexAttribPointer", "(index: number, size: number, type: number, normalized: boolean, stride: number, offset: number): void", nullptr},
    {"__gl.getVertexAttrib", "(index: number, pname: number): any", nullptr},
    {"__gl.getVertexAttribOffset", "(index: number, pname: number): number", nullptr},
    {"__gl.viewport", "(x: number, y: number, width: number, height: number): void", nullptr},
    {"__gl.getBufferParameter", "(target: number, pname: number): any", nullptr},
    {"__gl.getRenderbufferParameter", "(target: number, pname: number): any", nullptr},
    {"__gl._flushCommands", "(count: number, commands: Float32Array, unused: number): void",
     "Runs `count` GL commands recorded in the array (the batched command stream)."},
    {"__gl.getParameter", "(pname: number): any", "The value of the GL state `pname`: its type follows the name."},
    {"__gl.getShaderPrecisionFormat",
     "(shaderType: number, precisionType: number): { rangeMin: number; rangeMax: number; precision: number } | undefined",
     nullptr},
    {"__gl.getTexParameter", "(target: number, pname: number): number | undefined", nullptr},

    {"WebSocket", nullptr, "WebSocket connections (ws and wss), as in browsers."},
    {"SocketIO", nullptr, "Socket.IO connections."},
    {"renderer", nullptr, "The batched 2D renderer: nodes, effects, the render flow."},
    {"gfx", nullptr, "The graphics device: textures, buffers, programs, frame buffers."},
    {"middleware", nullptr, "The shared vertex buffers and textures of Spine and DragonBones."},
    {"spine", nullptr, "Spine skeletons: data, animation and their rendering."},
    {"dragonBones", nullptr, "DragonBones armatures: factories, animation and their rendering."},
};


// The argument names of bound members, after the names their native operations give them.
struct ArgumentNames {
    // Either a full path such as "spine.Skin.getAttachment", or a namespace, "*" and a member,
    // such as "spine.*.setMix", for that member on any class of the namespace. The star is no
    // pattern: argumentNamesOf builds the same text from the path it is asked for and compares the
    // two as a whole. It must therefore stand alone between two dots, and "spine.Skeleton*.setMix"
    // would match nothing.
    const char* path;
    // The names in the order of the arguments, separated by commas, as namesIn splits them. They
    // are bare names without types: a comma inside a type, as in a generic or a function type,
    // would be cut in two. Members that need types have a full signature in kDescriptions instead.
    const char* names;
};

// Supplies names for members whose parameters have no written signature. "jsb.AudioEngine.play2d"
// shows how the tables work together: its row in kDescriptions has a text but a null signature,
// and its argument names stand here. An exact row and a shared row for the same member may stand
// in either order, since argumentNamesOf prefers the exact one. A shared row reaches across the
// whole namespace, so a class whose member of that name takes other arguments needs a row of its
// own, as "spine.Skin.getAttachment" has.
const ArgumentNames kArgumentNames[] = {
    {"jsb.AudioEngine.play2d", "filePath, loop, volume, profile"},
    {"jsb.AudioEngine.setLoop", "audioId, loop"},
    {"jsb.AudioEngine.setVolume", "audioId, volume"},
    {"jsb.AudioEngine.pause", "audioId"},
    {"jsb.AudioEngine.resume", "audioId"},
    {"jsb.AudioEngine.stop", "audioId"},
    {"jsb.AudioEngine.uncache", "filePath"},
    {"jsb.AudioEngine.getDuration", "audioId"},
    {"jsb.AudioEngine.getDurationFromFile", "filePath"},
    {"jsb.AudioEngine.getCurrentTime", "audioId"},
    {"jsb.AudioEngine.setCurrentTime", "audioId, seconds"},
    {"jsb.AudioEngine.setFinishCallback", "audioId, callback"},
    {"jsb.AudioEngine.setMaxAudioInstance", "maxInstances"},
    {"jsb.AudioEngine.isLoop", "audioId"},
    {"jsb.AudioEngine.getVolume", "audioId"},
    {"jsb.AudioEngine.getState", "audioId"},
    {"jsb.AudioEngine.getProfile", "audioIdOrName"},
    {"jsb.AudioEngine.preload", "filePath, callback"},
    {"jsb.AudioEngine.setEnabled", "enabled"},
    {"jsb.FileUtils.getStringFromFile", "filename"},
    {"jsb.FileUtils.getDataFromFile", "filename"},
    {"jsb.FileUtils.isFileExist", "filename"},
    {"jsb.FileUtils.fullPathForFilename", "filename"},
    {"jsb.FileUtils.writeStringToFile", "text, fullPath"},
    {"jsb.FileUtils.writeDataToFile", "data, fullPath"},
    {"jsb.FileUtils.createDirectory", "dirPath"},
    {"jsb.FileUtils.removeDirectory", "dirPath"},
    {"jsb.FileUtils.isDirectoryExist", "dirPath"},
    {"jsb.FileUtils.removeFile", "filePath"},
    {"jsb.FileUtils.renameFile", "path, oldName, newName"},
    {"jsb.FileUtils.getFileSize", "filePath"},
    {"jsb.FileUtils.listFiles", "dirPath"},
    {"jsb.FileUtils.addSearchPath", "path, front"},
    {"jsb.FileUtils.setSearchPaths", "searchPaths"},
    {"spine.SkeletonAnimation.createWithJsonFile", "skeletonFile, atlasFile, scale"},
    {"spine.SkeletonAnimation.createWithBinaryFile", "skeletonFile, atlasFile, scale"},
    {"spine.*.initWithJsonFile", "skeletonFile, atlasFile, scale"},
    {"spine.*.initWithBinaryFile", "skeletonFile, atlasFile, scale"},
    {"spine.*.initWithSkeleton", "skeleton, ownsSkeleton, ownsSkeletonData, ownsAtlas"},
    {"spine.*.setAnimation", "trackIndex, name, loop"},
    {"spine.*.addAnimation", "trackIndex, name, loop, delay"},
    {"spine.*.setMix", "fromAnimation, toAnimation, duration"},
    {"spine.*.setTimeScale", "scale"},
    {"spine.*.initWithUUID", "uuid"},
    {"spine.*.setSkin", "skinName"},
    {"spine.*.findBone", "boneName"},
    {"spine.*.findSlot", "slotName"},
    {"spine.*.findAnimation", "name"},
    {"spine.*.setAttachment", "slotName, attachmentName"},
    {"spine.*.getAttachment", "slotName, attachmentName"},
    {"spine.Skin.getAttachment", "slotIndex, name"},
    {"spine.*.bindNodeProxy", "proxy"},
    {"spine.*.setEffect", "effect"},
    {"spine.*.setAttachUtil", "attachUtil"},
    {"spine.*.setColor", "color"},
    {"spine.*.setUseTint", "enabled"},
    {"spine.*.setBatchEnabled", "enabled"},
    {"spine.*.setDebugBonesEnabled", "enabled"},
    {"spine.*.setDebugSlotsEnabled", "enabled"},
    {"spine.*.setDebugMeshEnabled", "enabled"},
    {"spine.*.setOpacityModifyRGB", "value"},
    {"spine.*.setSlotsRange", "startSlotIndex, endSlotIndex"},
    {"spine.*.setToSetupPose", ""},
    {"spine.*.clearTrack", "trackIndex"},
    {"spine.*.getCurrent", "trackIndex"},
    {"spine.*.render", "deltaTime"},
    {"spine.*.update", "deltaTime"},
    {"spine.*.updateAnimationCache", "animationName"},
    {"spine.*.associateAttachedNode", "skeleton, proxy"},
    {"dragonBones.*.associateAttachedNode", "armature, proxy"},
    {"dragonBones.*.bindNodeProxy", "proxy"},
    {"dragonBones.*.setEffect", "effect"},
    {"dragonBones.*.setAttachUtil", "attachUtil"},
    {"dragonBones.*.setBatchEnabled", "enabled"},
    {"dragonBones.*.setTimeScale", "scale"},
    {"dragonBones.*.setColor", "color"},
    {"dragonBones.*.playAnimation", "animationName, playTimes"},
    {"dragonBones.*.play", "animationName, playTimes"},
    {"dragonBones.*.addDBEventListener", "type, listener"},
    {"dragonBones.*.removeDBEventListener", "type, listener"},
    {"dragonBones.*.setDBEventCallback", "callback"},
    {"dragonBones.*.buildArmatureDisplay", "armatureName, dragonBonesName, skinName, textureAtlasName"},
    {"dragonBones.*.parseDragonBonesDataByPath", "filePath, name"},
    {"dragonBones.*.parseTextureAtlasData", "atlasJson, texture, name"},
    {"middleware.Texture2D.setNativeTexture", "texture"},
    {"middleware.Texture2D.setPixelsWide", "width"},
    {"middleware.Texture2D.setPixelsHigh", "height"},
    {"middleware.Texture2D.setRealTextureIndex", "index"},
    {"renderer.*.setPosition", "x, y"},
    {"renderer.NodeProxy.setAssembler", "assembler"},
    {"renderer.*.setVertexFormat", "format"},
    {"renderer.*.setRenderDataList", "list"},
    {"renderer.*.setLocalData", "local"},
    {"renderer.*.setDirty", "flags"},
    {"renderer.*.updateEffect", "index, effect"},
    {"renderer.*.updateMesh", "index, vertices, indices"},
    {"renderer.*.setClearSubHandle", "clearHandle"},
    {"renderer.*.setImageStencil", "useImage"},
    {"renderer.*.setMaskInverted", "inverted"},
    {"renderer.Camera.setType", "type"},
    {"renderer.Camera.setOrthoHeight", "height"},
    {"renderer.Camera.setNear", "near"},
    {"renderer.Camera.setFar", "far"},
    {"renderer.Camera.setStages", "stages"},
    {"renderer.Camera.setColor", "r, g, b, a"},
    {"renderer.Camera.setClearFlags", "flags"},
    {"renderer.Camera.setWorldMatrix", "matrix"},
    {"renderer.Scene.addCamera", "camera"},
    {"renderer.Scene.removeCamera", "camera"},
    {"renderer.RenderFlow.render", "rootProxy, deltaTime, camera"},
    {"renderer.ForwardRenderer.init", "device, programs, defaultTexture, width, height"},
    {"renderer.MemPool.updateCommonData", "unitId, unitInfo, slotInfo"},
    {"renderer.NodeMemPool.updateNodeData",
     "unitId, dirty, trs, localMat, worldMat, parent, zOrder, cullingMask, opacity, is3D, nodePtr, skew"},
    {"renderer.NodeMemPool.removeNodeData", "unitId"},
};

using Event = ApiDescriptions::Event;

// Each row has the class, the name of the handler property, its type and when it is called. A
// class has as many rows as it has events, and eventsOf gives them in this order, so moving a row
// changes the order a caller sees. The two classes differ in shape: XMLHttpRequest handlers take
// no argument, while WebSocket handlers take an event object with its type and the socket as
// target. The same handler name may appear under both, as "onerror" does, because the lookup goes
// by class alone.
const Event kEvents[] = {
    {"XMLHttpRequest", "onloadstart", "() => void", "The request started."},
    {"XMLHttpRequest", "onreadystatechange", "() => void", "`readyState` changed."},
    {"XMLHttpRequest", "onload", "() => void", "The response arrived whole."},
    {"XMLHttpRequest", "onerror", "() => void", "The request failed."},
    {"XMLHttpRequest", "onabort", "() => void", "`abort` ended the request."},
    {"XMLHttpRequest", "ontimeout", "() => void", "`timeout` passed before the response."},
    {"XMLHttpRequest", "onloadend", "() => void", "The request ended, however it did."},
    {"WebSocket", "onopen", "(event: { type: \"open\"; target: WebSocket }) => void", "The connection is open."},
    {"WebSocket", "onmessage", "(event: { type: \"message\"; target: WebSocket; data: string | ArrayBuffer }) => void",
     "A message arrived: text, or binary as an ArrayBuffer."},
    {"WebSocket", "onerror", "(event: { type: \"error\"; target: WebSocket }) => void", "The connection failed."},
    {"WebSocket", "onclose", "(event: { type: \"close\"; target: WebSocket }) => void", "The connection closed."},
};

using Field = ApiDescriptions::Field;

// Properties by class, with type and text. A row counts for the class it names and no other:
// fieldsOf does not follow inheritance, so "_id" is found under "WebGLObject" but not under
// "WebGLBuffer". Names are case-sensitive, which is why "url" and "URL" of WebSocket are two rows.
const Field kFields[] = {
    {"WebGLActiveInfo", "size", "number", "The size of the attribute or uniform, in elements of its type."},
    {"WebGLActiveInfo", "type", "number", "Its GL type (`FLOAT_VEC4`, ...)."},
    {"WebGLActiveInfo", "name", "string", "Its name in the program."},
    {"WebGLObject", "_id", "number", "The object's GL name, as `_flushCommands` records carry it."},
    {"WebSocket", "url", "string", "The URL the connection was made with."},
    {"WebSocket", "URL", "string", "The same as `url`."},
    {"WebSocket", "protocol", "string", "The subprotocol the server chose; \"\" until the connection is open."},
};

using Hook = ApiDescriptions::Hook;

// Properties that the game assigns and the runtime calls or reads, by the namespace they are set
// on. The function types stand in brackets before "| undefined": without them TypeScript would
// read the undefined as part of the return type, and the property itself could no longer be left
// unset. A service that takes its handler as an argument is a function, not a hook, and is
// described in kDescriptions, as "jsb.onError" is.
const Hook kHooks[] = {
    {"", "gameTick", "((milliseconds: number) => void) | undefined",
     "Set by the game (`window.gameTick = ...`): called every frame with the milliseconds since the script "
     "machine started."},
    {"", "module", "{ exports: unknown }",
     "Where a module's script puts its exports (`module.exports = ...`). `requireModule` makes it; a game whose "
     "modules `require` runs sets it first (`window.module = { exports: undefined }`)."},
    {"jsb", "onTouchStart", "((touches: jsb.Touch[]) => void) | undefined",
     "Called with the touches that began (at most 10 at a time)."},
    {"jsb", "onTouchMove", "((touches: jsb.Touch[]) => void) | undefined", "Called with the touches that moved."},
    {"jsb", "onTouchEnd", "((touches: jsb.Touch[]) => void) | undefined", "Called with the touches that ended."},
    {"jsb", "onTouchCancel", "((touches: jsb.Touch[]) => void) | undefined",
     "Called with the touches the system cancelled."},
    {"jsb", "onResize", "((size: { width: number; height: number }) => void) | undefined",
     "Called when the view changes size, with its new width and height."},
    {"jsb", "onOrientationChanged", "((event: { rotation: number }) => void) | undefined",
     "Called when the device turns."},
    {"jsb", "onPause", "(() => void) | undefined", "Called when the application goes to the background."},
    {"jsb", "onResume", "(() => void) | undefined", "Called when the application comes back."},
    {"jsb", "onTextInput", "((type: \"input\" | \"confirm\" | \"complete\", text: string) => void) | undefined",
     "Called by the text input box: the text changed (\"input\"), the confirm button was tapped (\"confirm\") "
     "or entry finished (\"complete\"), with the box's current text."},
};

using Shape = ApiDescriptions::Shape;

// Named types that the signatures in the other tables refer to: "jsb.Touch" in the touch hooks,
// "jsb.DecodedImage" and "jsb.ImageError" in jsb.loadImage, "renderer.EffectTechnique" in
// EffectNative.init, and "KiteModules" in require and requireModule. Those references are plain
// text, so renaming a shape means changing them by hand; nothing here checks that they agree. The
// two image shapes declare each other's fields as optional and undefined, so that TypeScript lets
// a callback read errorMsg on either and tell them apart by it.
const Shape kShapes[] = {
    {"jsb", "Touch", "{ identifier: number; clientX: number; clientY: number; pageX: number; pageY: number }",
     "A touch: its index among the touches of the event and where it is, in points from the top left "
     "(y downwards); `pageX` and `pageY` are `clientX` and `clientY`."},
    {"jsb", "DecodedImage", "{ texture: gfx.Texture2D | null; width: number; height: number; errorMsg?: undefined }",
     "What `loadImage` calls back with when the image decoded: its texture and size in pixels."},
    {"jsb", "ImageError", "{ errorMsg: string; texture?: undefined; width?: undefined; height?: undefined }",
     "What `loadImage` calls back with when a download failed or GL refused the pixels."},
    {"renderer", "EffectPass",
     "{ _programName: string; _stage?: string; _properties?: { [name: string]: { type: number; value: unknown } }; "
     "_defines?: { [name: string]: unknown }; [state: string]: unknown }",
     "A pass of an effect technique: its program, stage, uniform properties (a type number and a value each), "
     "defines, and render states (`_blend`, `_blendSrc`, `_cullMode`, `_depthTest`, `_stencilFuncFront`, ...)."},
    {"renderer", "EffectTechnique", "{ _passes: renderer.EffectPass[]; _name?: string; [field: string]: unknown }",
     "A technique of an effect, as `EffectNative.init` takes it."},
    {"", "KiteModules", "{}",
     "The exports of the modules `require` runs, by path: a module's declaration file adds its own "
     "(`interface KiteModules { 'src/scene.js': SceneLayer.Exports }`)."},
};

// The rows of a table whose field is the value, in the order of the table.
template <typename Row, size_t N>
std::vector<const Row*> rowsWhere(const Row (&rows)[N], const char* Row::*field, const std::string& value) {
    // Collects pointers to the rows, not copies. They point into the constant tables, so the
    // caller neither frees them nor has to keep anything alive.
    std::vector<const Row*> found;
    // Goes through the whole table without stopping at the first match, because one owner can have
    // several rows and they need not stand next to each other.
    for (const Row& row : rows) {
        // Compares by content and in full: "Web" does not find "WebSocket", and case counts. The
        // field must not be null in any row, as comparing a std::string with a null pointer is
        // undefined; this holds for the owner column of each table searched here.
        if (value == row.*field) found.push_back(&row);
    }
    // Empty when no row matches, so a caller can loop over the result without a test.
    return found;
}

}  // namespace

// For "WebSocket" this gives four rows, from onopen to onclose, and for "XMLHttpRequest" seven.
// The path is that of the class, not of a member: "WebSocket.onopen" gives none.
std::vector<const Event*> ApiDescriptions::eventsOf(const std::string& classPath) {
    return rowsWhere(kEvents, &Event::classPath, classPath);
}

// For "WebGLActiveInfo" this gives size, type and name, in that order. A class can have rows here
// and in kEvents as well, as WebSocket has, so a full account of a class needs both lookups.
std::vector<const Field*> ApiDescriptions::fieldsOf(const std::string& classPath) {
    return rowsWhere(kFields, &Field::classPath, classPath);
}

// Takes the path of a namespace where eventsOf and fieldsOf take that of a class. For "jsb" it
// gives nine rows, from onTouchStart to onTextInput.
std::vector<const Hook*> ApiDescriptions::hooksOf(const std::string& namespacePath) {
    return rowsWhere(kHooks, &Hook::namespacePath, namespacePath);
}

// The names in the rows are without their namespace: "renderer" gives EffectPass and
// EffectTechnique, which signatures write as "renderer.EffectPass" and "renderer.EffectTechnique".
// A caller that matches the two has to add the prefix.
std::vector<const Shape*> ApiDescriptions::shapesOf(const std::string& namespacePath) {
    return rowsWhere(kShapes, &Shape::namespacePath, namespacePath);
}

// Splits the signature of a path into its overloads, one string each. "require" gives two forms,
// "close" gives one, and "sys.localStorage.length" gives the single form "number", which is a type
// and not a call. The caller has to tell these kinds apart by the text itself.
std::vector<std::string> ApiDescriptions::signaturesOf(const std::string& path) {
    std::vector<std::string> forms;
    const Description* description = find(path);
    // An unknown path and a known one without a signature, such as "window", both give an empty
    // list; find is what tells them apart. The null test is also needed for the stream below,
    // which cannot be built from a null pointer.
    if (description == nullptr || description->signature == nullptr) return forms;
    // Reads from a copy of the text, so the table's literal is left untouched.
    std::istringstream lines(description->signature);
    // getline drops the line break, so the forms come out ready to use, and text after the last
    // break counts as a form too. The order is kept, and it matters: TypeScript takes the first
    // overload that fits, so the typed form of "require" has to stay ahead of the one that takes
    // any string and gives any.
    for (std::string line; std::getline(lines, line);) forms.push_back(line);
    return forms;
}

// Looks for the names under two keys in one pass: the path itself and the shared form with the
// class replaced by a star. "spine.SkeletonAnimation.setMix" is also looked for as
// "spine.*.setMix" and gives fromAnimation, toAnimation and duration. The optional shared tells
// the caller that the names came from a shared row, and so were not written for this very class.
// It may be null when that is of no interest.
std::vector<std::string> ApiDescriptions::argumentNamesOf(const std::string& path, bool* shared) {
    // The last dot, where the member's name begins.
    const size_t memberAt = path.rfind('.');
    // The first dot, where the namespace ends. It is the same dot as memberAt when the path has
    // just two parts, and neither exists when it has one.
    const size_t namespaceEnd = path.find('.');
    // Needs at least three parts. "close" and "jsb.openURL" have no class between namespace and
    // member, so their shared path is empty and, as no row has an empty path, they can match
    // exactly only. With more than three parts everything between the first and the last dot
    // becomes the one star. The second substr starts at the dot itself, which is why ".*" is added
    // without one after it.
    const std::string sharedPath = memberAt == std::string::npos || namespaceEnd == memberAt
                                       ? std::string()
                                       : path.substr(0, namespaceEnd) + ".*" + path.substr(memberAt);
    // An exact path wins over the namespace's shared names.
    const ArgumentNames* found = nullptr;
    // Runs to the end of the table even after a match, because an exact row may still follow a
    // shared one. For "spine.Skin.getAttachment" the shared row comes first and offers slotName
    // and attachmentName; the exact row after it replaces them with slotIndex and name. Breaking
    // off at the first match would give the wrong names.
    for (const ArgumentNames& entry : kArgumentNames) {
        // Assigns without looking at found, and so replaces a shared row met earlier. Should a
        // path stand in the table twice, the later row would win.
        if (path == entry.path) found = &entry;
        // Taken only while nothing is found, so a shared row never replaces an exact one that
        // stands before it. Among equal shared rows the first would win.
        if (found == nullptr && sharedPath == entry.path) found = &entry;
    }
    // Written whenever the pointer is given, also when nothing is found, so the caller's variable
    // need not be set beforehand. The test of found comes first because the comparison reads
    // through it. An exact match gives false even where a shared row exists too: for
    // "spine.Skin.getAttachment" the paths compared are "spine.*.getAttachment" and the exact one.
    if (shared != nullptr) *shared = found != nullptr && sharedPath == found->path;
    // A path without a row gives an empty list, which says that no names are known and not that
    // the member takes no arguments.
    return found != nullptr ? namesIn(found->names) : std::vector<std::string>();
}

// Splits a list at its commas and takes the spaces off the front of each name: "audioId, loop"
// gives "audioId" and "loop". The names keep their order, which is that of the arguments, so a
// caller can pair them up by position.
std::vector<std::string> ApiDescriptions::namesIn(const char* list) {
    std::vector<std::string> names;
    // A null list counts as one without names. argumentNamesOf passes on what the row holds, and
    // the stream below could not be built from null.
    if (list == nullptr) return names;
    std::istringstream items(list);
    // Cuts at the comma alone, so every name after the first still has the space that follows the
    // comma in the table.
    for (std::string name; std::getline(items, name, ',');) {
        // Only spaces are looked for, not tabs or line breaks, so the lists have to be written
        // with plain spaces.
        const size_t first = name.find_first_not_of(' ');
        // A piece with nothing but spaces is left out, so a comma at the end or a doubled one adds
        // no empty name; the names after it then move up one position. Spaces behind a name are
        // kept: "a ,b" would give "a " and "b".
        if (first != std::string::npos) names.push_back(name.substr(first));
    }
    return names;
}

// Gives the row of exactly this path, or null. There is no fallback to a shared row or to the
// owner: "jsb.FileUtils.getFileSize" gives null although "jsb.FileUtils" has a row. The result
// points into the table, so it is not to be freed and can be kept.
const Description* ApiDescriptions::find(const std::string& path) {
    // Searches from the top at each call, without an index. The order of the rows therefore has no
    // meaning, except that the first of two rows with the same path hides the second.
    for (const Description& description : kDescriptions) {
        // The loop variable has to be a reference, as the address returned must be that of the
        // table's row and not of a copy that ends with the loop.
        if (path == description.path) return &description;
    }
    // Callers must test for this, as signaturesOf does: members can be missing here and still have
    // a row in kArgumentNames, such as "jsb.AudioEngine.getState".
    return nullptr;
}

}  // namespace apidocs
}  // namespace kite
