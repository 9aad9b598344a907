#pragma once

// Installs the script engine's side of the renderer's script typed-array hooks, through
// which the renderer and the middleware hold, make and release script typed arrays.
// Called at engine start-up (module registration); installing again changes nothing.
void installScriptTypedArrayHooks();
