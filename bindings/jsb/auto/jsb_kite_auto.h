#pragma once

namespace se {
class Object;
}

// Module register callback of the engine classes of the `jsb` namespace; the
// hand-written `jsb` callback adds to the prototypes it installs, so it runs first.
bool registerEngineModule(se::Object* global);
