#pragma once

namespace se {
class Object;
}

// `jsb.onError(handler)`: the game's own handler of uncaught script exceptions, called
// with the location, message and stack texts after the engine's report. Replacing the
// handler releases the one before; a cleanup of the machine drops it, so a handler of an
// earlier machine is never called.
void registerScriptErrorHandler(se::Object* jsb);
