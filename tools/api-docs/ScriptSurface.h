#pragma once

#include <string>
#include <vector>

namespace kite {
namespace apidocs {

// What a started engine has on its global object, read from script: every name with its
// kind, namespace objects two levels down, and the own names of classes and prototypes.
struct SurfaceEntry {
    std::string name;
    // "class", "function", "object", "number", "string", "boolean", "accessor", "global"
    // (an object that is the global object itself) or "other".
    std::string kind;
    int length = 0;  // of functions
    std::vector<SurfaceEntry> members;  // objects: their own names; classes: statics
    std::vector<std::string> prototypeNames;  // classes
    std::string className;  // objects made by a class: its name
    // Classes: the base their prototype chain has, by the path that reaches it from the global
    // object ("gfx.Texture"), or, when no path does, described here (at most one entry).
    std::string parentPath;
    std::vector<SurfaceEntry> hiddenParent;
};

class ScriptSurface {
public:
    // The global object's names that a fresh context of the engine does not have.
    static std::vector<SurfaceEntry> read();
    // The names of a fresh context's global object (the language's own).
    static std::vector<std::string> builtinNames();
};

}  // namespace apidocs
}  // namespace kite
