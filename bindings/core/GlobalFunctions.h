#pragma once

#include <memory>

namespace kite {
class ThreadPool;
}
namespace se {
class Object;
}

// The `jsb` object on the global object, held while a machine lives; the event dispatcher
// and the engine bindings find `jsb` through it.
extern se::Object* jsbObject;
// The global `__gl` object, the WebGL-style interface's context.
extern se::Object* glObject;
// The image-decoding pool of `jsb.loadImage`, made anew at every engine start.
extern std::shared_ptr<kite::ThreadPool> imageThreadPool;

// The first module: the runtime's global functions, `jsb` and its functions, `performance`
// and `__gl`.
bool jsb_register_global_variables(se::Object* global);

// Gives a binding class the script-side `kt.Class.extend` helper as its `extend`.
bool jsb_set_class_extend(const char* namespaceName, const char* className);
