#pragma once

namespace se {
class Object;
}

// `jsb.PlistParser.getInstance` and `parse` on the prototype the class registration
// installed.
void registerPlistParserManualBindings(se::Object* jsb);
