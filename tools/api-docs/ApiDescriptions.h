#pragma once

#include <string>
#include <vector>

namespace kite {
namespace apidocs {

// The one-line meanings of the reference, and the declared signatures of the functions no
// binding table describes (hand-written ones), by script path ("jsb.loadImage").
class ApiDescriptions {
public:
    struct Description {
        const char* path;
        // "(path: string): any", overloads one a line; null: from the tables or any arguments.
        const char* signature;
        const char* meaning;
    };
    // Null when the path has none.
    static const Description* find(const std::string& path);
    // The declared overloads of the path, one a line of its signature; empty without one.
    static std::vector<std::string> signaturesOf(const std::string& path);

    // The names of a bound member's arguments, in order ("filePath, loop, volume"), by its
    // path or, for a name many classes of a namespace bind alike, "spine.*.setAnimation".
    // Empty when none are given: the arguments are then argN. shared, when given, tells
    // whether the names are the namespace's shared ones.
    static std::vector<std::string> argumentNamesOf(const std::string& path, bool* shared = nullptr);
    // "filePath, loop" as a list of names.
    static std::vector<std::string> namesIn(const char* list);

    // A handler property the runtime calls on an object of a class ("onload"): the bindings
    // look these up by name when something happens, so no table row describes them.
    struct Event {
        const char* classPath;
        const char* name;
        const char* handler;  // the handler's type: "(event: { data: string | ArrayBuffer }) => void"
        const char* meaning;
    };
    // The events of the class at this path, in the order of the table.
    static std::vector<const Event*> eventsOf(const std::string& classPath);

    // A data property the bindings put on each object of a class as they make it or hand it
    // over (a connection's `url`): it is the object's own, on no prototype, so no table row
    // describes it. Script reads it; the runtime sets it.
    struct Field {
        const char* classPath;
        const char* name;
        const char* type;
        const char* meaning;
    };
    // The fields of the class at this path, in the order of the table.
    static std::vector<const Field*> fieldsOf(const std::string& classPath);

    // A name the game sets and the runtime calls or reads (the frame's `gameTick`, the touch
    // callbacks of `jsb`): nothing defines it before the game does, so no started engine has it.
    struct Hook {
        const char* namespacePath;  // "" for the global object
        const char* name;
        const char* type;  // "((milliseconds: number) => void) | undefined"
        const char* meaning;
    };
    static std::vector<const Hook*> hooksOf(const std::string& namespacePath);

    // The shape of a plain object the runtime hands to script (a touch, an image's result),
    // declared as an interface of the namespace.
    struct Shape {
        const char* namespacePath;
        const char* name;
        const char* body;  // "{ identifier: number; clientX: number }"
        const char* meaning;
    };
    static std::vector<const Shape*> shapesOf(const std::string& namespacePath);
};

}  // namespace apidocs
}  // namespace kite
