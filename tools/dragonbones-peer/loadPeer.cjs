// Loads the DragonBones runtime bundled in the Eva plugin as a black box: the plugin's
// CommonJS file is compiled as a module with one line appended that exports the runtime's
// public namespace. Browser globals get do-nothing stand-ins so the bundle loads under Node.
const fs = require('fs');
const path = require('path');
const Module = require('module');

function installBrowserStandIns() {
  const imageData = () => ({ data: new Uint8ClampedArray(16) });
  const context2d = new Proxy({}, {
    get: (target, key) => (key === 'getImageData' || key === 'createImageData' ? imageData : () => ({})),
    set: () => true,
  });
  const element = () => ({
    style: {}, getContext: () => context2d, addEventListener() {}, removeEventListener() {},
    setAttribute() {}, appendChild() {}, width: 1, height: 1,
  });
  const doc = {
    createElement: element, createElementNS: element, addEventListener() {}, removeEventListener() {},
    body: { appendChild() {} }, documentElement: { style: {} }, getElementById: () => null,
  };
  const win = globalThis;
  win.window = win;
  win.document = doc;
  if (!('navigator' in win)) win.navigator = { userAgent: 'node', platform: 'node' };
  win.requestAnimationFrame = win.requestAnimationFrame || (() => 0);
  win.cancelAnimationFrame = win.cancelAnimationFrame || (() => {});
  win.addEventListener = win.addEventListener || (() => {});
  win.removeEventListener = win.removeEventListener || (() => {});
  win.devicePixelRatio = 1;
}

function loadDragonBones() {
  installBrowserStandIns();
  const pluginMain = require.resolve('@eva/plugin-renderer-dragonbone/dist/plugin-renderer-dragonbone.cjs.js',
    { paths: [__dirname] });
  const text = fs.readFileSync(pluginMain, 'utf8') + '\nmodule.exports.__db = dragonBones;\n';
  const mod = new Module(pluginMain, module);
  mod.filename = pluginMain;
  mod.paths = Module._nodeModulePaths(path.dirname(pluginMain));
  mod._compile(text, pluginMain);
  return mod.exports.__db;
}

module.exports = { loadDragonBones };
