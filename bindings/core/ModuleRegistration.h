#pragma once

// Wires every script binding module into the script engine: three engine hooks and the
// module register callbacks, in their fixed order. Called once per engine start, before
// the engine starts.
bool jsb_register_all_modules();
