#pragma once

namespace se {
class Object;
}

// Module register callback of the `middleware` namespace: `MiddlewareManager`, then
// `Texture2D`. Later modules may add classes to the same namespace object.
bool registerMiddlewareModule(se::Object* global);
