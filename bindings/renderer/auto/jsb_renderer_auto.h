#pragma once

namespace se {
class Object;
}

// Module register callback of the `renderer` namespace (its 27 generated classes); the
// hand-written `renderer` callback adds to the prototypes it installs, so it runs first.
bool registerRendererModule(se::Object* global);
