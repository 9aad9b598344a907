#pragma once

// The Spine suites' fixtures: files of the runtime's fixture folder read whole, and texts
// handed to script as globals.

#include <fstream>
#include <sstream>
#include <string>

#include "scripting/jswrapper/SeApi.h"

namespace kite {
namespace testing {

inline std::string spineFixture(const char* name) {
    std::ifstream in(std::string(KITE_SPINE_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void setGlobalString(const char* name, const std::string& text) {
    se::ScriptEngine::getInstance()->getGlobalObject()->setProperty(name, se::Value(text));
}

}  // namespace testing
}  // namespace kite
