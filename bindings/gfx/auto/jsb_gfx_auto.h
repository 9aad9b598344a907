#pragma once

namespace se {
class Object;
}

// Module register callback of the `gfx` namespace (graphics device classes); the
// hand-written `gfx` callback adds to the prototypes it installs, so it runs first.
bool registerGfxModule(se::Object* global);
