#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace se {
class Object;
}

// Module register callback: defines `loadFont` on the `jsb` object and, before each
// engine cleanup, unregisters every loaded font and forgets the family names.
bool register_platform_bindings(se::Object* global);

// The family name each game name given to `jsb.loadFont` was registered under.
const std::unordered_map<std::string, std::string>& getFontFamilyNameMap();

// The font family names of the current font configuration.
std::vector<std::string> availableFontFamilyNames();
