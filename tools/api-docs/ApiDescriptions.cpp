#include "tools/api-docs/ApiDescriptions.h"

namespace kite {
namespace apidocs {

namespace {

using Description = ApiDescriptions::Description;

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
    {"__isObjectValid", "(object: any): boolean", "Whether the object still has its native object."},
    {"close", "(): void", "Ends the application (the process exits with status 0)."},
    {"forceGC", "(): void", "Collects garbage now."},
    {"log", "(...values: any[]): void", "Writes the values to the log, after \"JS: \"."},
    {"performance", nullptr, "The clock of the script machine."},
    {"performance.now", "(): number", "Milliseconds since the script machine started, to the microsecond."},
    {"innerWidth", nullptr, "The width of the screen in points (also `window.innerWidth`)."},
    {"innerHeight", nullptr, "The height of the screen in points (also `window.innerHeight`)."},
    {"scriptEngineType", nullptr, "The script engine underneath: \"V8\"."},
    {"window", nullptr, "The global object itself; the adapter adds the browser-style names to it."},
    {"console", nullptr, "The script engine's console; its methods that print write \"JS: \" lines to standard output."},
    {"__PrivateData", nullptr, "The class of the objects that carry native pointers for objects without their own."},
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
    {"jsb.showInputBox", "(options: any): void", "Shows the text input box with the keyboard."},
    {"jsb.hideInputBox", "(): void", "Hides the text input box."},
    {"jsb.updateInputBoxRect", "(rect: any): void", "Moves the text input box."},
    {"jsb.onError", "(handler: (location: string, message: string, stack: string) => void): void",
     "The game's handler of uncaught exceptions."},
    {"jsb.AudioEngine", nullptr, "Sound effects and music through OpenAL: `play2d(path, loop, volume)` gives an id."},
    {"jsb.AudioEngine.play2d", nullptr, "Plays a sound file; the id names the playing sound in the other calls."},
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
    {"sys.localStorage.length", nullptr, "How many keys are saved."},
    {"XMLHttpRequest", nullptr, "HTTP(S) requests, as in browsers."},
    {"WebSocket", nullptr, "WebSocket connections (ws and wss), as in browsers."},
    {"SocketIO", nullptr, "Socket.IO connections."},
    {"renderer", nullptr, "The batched 2D renderer: nodes, effects, the render flow."},
    {"gfx", nullptr, "The graphics device: textures, buffers, programs, frame buffers."},
    {"middleware", nullptr, "The shared vertex buffers and textures of Spine and DragonBones."},
    {"spine", nullptr, "Spine skeletons: data, animation and their rendering."},
    {"dragonBones", nullptr, "DragonBones armatures: factories, animation and their rendering."},
};

using Event = ApiDescriptions::Event;

const Event kEvents[] = {
    {"XMLHttpRequest", "onloadstart", "() => void", "The request started."},
    {"XMLHttpRequest", "onreadystatechange", "() => void", "`readyState` changed."},
    {"XMLHttpRequest", "onload", "() => void", "The response arrived whole."},
    {"XMLHttpRequest", "onerror", "() => void", "The request failed."},
    {"XMLHttpRequest", "onabort", "() => void", "`abort` ended the request."},
    {"XMLHttpRequest", "ontimeout", "() => void", "`timeout` passed before the response."},
    {"XMLHttpRequest", "onloadend", "() => void", "The request ended, however it did."},
    {"WebSocket", "onopen", "(event: any) => void", "The connection is open."},
    {"WebSocket", "onmessage", "(event: { data: string | ArrayBuffer }) => void",
     "A message arrived: text, or binary as an ArrayBuffer."},
    {"WebSocket", "onerror", "(event: any) => void", "The connection failed."},
    {"WebSocket", "onclose", "(event: any) => void", "The connection closed."},
};

using Hook = ApiDescriptions::Hook;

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

const Shape kShapes[] = {
    {"jsb", "Touch", "{ identifier: number; clientX: number; clientY: number; pageX: number; pageY: number }",
     "A touch: its index among the touches of the event and where it is, in points from the top left "
     "(y downwards); `pageX` and `pageY` are `clientX` and `clientY`."},
    {"jsb", "DecodedImage", "{ texture: gfx.Texture2D | null; width: number; height: number; errorMsg?: undefined }",
     "What `loadImage` calls back with when the image decoded: its texture and size in pixels."},
    {"jsb", "ImageError", "{ errorMsg: string; texture?: undefined; width?: undefined; height?: undefined }",
     "What `loadImage` calls back with when a download failed or GL refused the pixels."},
    {"", "KiteModules", "{}",
     "The exports of the modules `require` runs, by path: a module's declaration file adds its own "
     "(`interface KiteModules { 'src/scene.js': SceneLayer.Exports }`)."},
};

// The rows of a table whose field is the value, in the order of the table.
template <typename Row, size_t N>
std::vector<const Row*> rowsWhere(const Row (&rows)[N], const char* Row::*field, const std::string& value) {
    std::vector<const Row*> found;
    for (const Row& row : rows) {
        if (value == row.*field) found.push_back(&row);
    }
    return found;
}

}  // namespace

std::vector<const Event*> ApiDescriptions::eventsOf(const std::string& classPath) {
    return rowsWhere(kEvents, &Event::classPath, classPath);
}

std::vector<const Hook*> ApiDescriptions::hooksOf(const std::string& namespacePath) {
    return rowsWhere(kHooks, &Hook::namespacePath, namespacePath);
}

std::vector<const Shape*> ApiDescriptions::shapesOf(const std::string& namespacePath) {
    return rowsWhere(kShapes, &Shape::namespacePath, namespacePath);
}

const Description* ApiDescriptions::find(const std::string& path) {
    for (const Description& description : kDescriptions) {
        if (path == description.path) return &description;
    }
    return nullptr;
}

}  // namespace apidocs
}  // namespace kite
