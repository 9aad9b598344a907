#pragma once

namespace se {
class Object;
}

// Module register callback: the hand-written members of the `jsb` engine classes (the
// label renderer's `init`) and the label records' published field descriptions.
bool registerEngineManualBindings(se::Object* global);
