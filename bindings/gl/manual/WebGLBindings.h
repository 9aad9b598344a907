#pragma once

// The `gl` interface on the `__gl` object: the WebGL classes and the functions, defined
// by JSB_register_opengl (bindings/core/ModuleCallbacks.h) at every engine start.

namespace se {
class Object;
}

namespace kite {
namespace bindings {
namespace webgl {

// Defines the `gl` functions on the object, in their order.
void defineWebGLFunctions(se::Object* gl);

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
