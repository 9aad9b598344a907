#pragma once

namespace se {
class Object;
}

// Module register callback: the classes "AssetsManager", "EventAssetsManager" and
// "Manifest" of the `jsb` object.
bool registerExtensionModule(se::Object* global);
