#pragma once

namespace se {

// The source paths the engine layer's messages name, and the line log readers know a
// failed call by: independent of where the project keeps the code or where it was built.
struct EngineSourcePaths {
    static constexpr const char* object = "kite/scripting/js-bindings/jswrapper/v8/Object.cpp";
    static constexpr int failedCallLine = 574;
    static constexpr const char* engine = "kite/scripting/js-bindings/jswrapper/v8/ScriptEngine.cpp";
};

}  // namespace se
