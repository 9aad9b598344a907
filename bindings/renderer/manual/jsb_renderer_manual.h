#pragma once

namespace se {
class Object;
}

// Module register callback of the hand-written `renderer` members: the class "Config",
// the stage functions of the namespace and the methods it adds to the prototypes that
// registerRendererModule kept, so it runs after that one.
bool registerRendererManualBindings(se::Object* global);
