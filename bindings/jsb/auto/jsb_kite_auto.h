#pragma once

namespace se {
class Object;
}

// Module register callback: the generated classes of the `jsb` object ("LabelRenderer").
bool registerEngineModule(se::Object* global);
