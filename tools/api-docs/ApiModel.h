#pragma once

#include <map>
#include <string>
#include <vector>

#include "bindings/core/ApiCatalog.h"
#include "tools/api-docs/ScriptSurface.h"

namespace kite {
namespace apidocs {

// A class as script sees it: where it is, and the table rows that made it when a table did.
struct ApiClass {
    std::string path;  // "jsb.AudioEngine", or "WebSocket" on the global object
    std::string name;
    const SurfaceEntry* surface = nullptr;
    const bindings::ApiCatalog::ClassEntry* table = nullptr;
    // Rows other tables added to the class's prototype.
    std::vector<const bindings::ApiCatalog::ClassEntry*> addedRows;
    std::string parentPath;  // the base the prototype chain has at run time, "" without one
    // A base no path from the global object reaches (its name taken over by another class):
    // declared by the name of its native class, as a type only. scriptName is its
    // constructor's name; firstChild the class whose chain showed it.
    bool hidden = false;
    std::string scriptName;
    std::string firstChild;
};

// The global object or a namespace object on it: its classes, its other names, and the
// namespace objects on it.
struct ApiNamespace {
    std::string path;  // "" for the global object
    std::vector<ApiClass> classes;
    std::vector<const SurfaceEntry*> values;
    std::vector<ApiNamespace> children;
};

// The script surface with the binding tables laid over it.
class ApiModel {
public:
    explicit ApiModel(std::vector<SurfaceEntry> surface);

    const ApiNamespace& global() const { return _global; }
    // The declaration type of a catalogued value: a bound class's path where it is one.
    std::string typeOf(const bindings::ApiCatalog::Value& value) const;
    // The class at this path, or null.
    const ApiClass* findClass(const std::string& path) const;
    // The nearest bound ancestor's member of this name, with that ancestor; null without one.
    const bindings::ApiCatalog::Member* ancestorMember(const ApiClass& cls, const std::string& member,
                                                       const ApiClass** owner) const;
    // The path of the table class of this script name, or "".
    std::string classPathNamed(const std::string& name) const;
    // The unqualified name of the native class a table binds ("SkeletonRenderer"), or "".
    static std::string nativeClassName(const bindings::ApiCatalog::ClassEntry& table);
    // The count of table classes no script path was found for (0 when all are placed).
    const std::vector<std::string>& unplacedTables() const { return _unplaced; }

private:
    ApiNamespace collect(const std::string& path, const std::vector<SurfaceEntry>& entries);
    ApiClass classAt(const std::string& path, const std::string& namespaceName, const SurfaceEntry& entry);
    // The hidden bases of the class, outermost last, appended to the namespace's classes.
    void addHiddenBases(ApiNamespace& space, ApiClass& cls, const SurfaceEntry& entry);
    void index(const ApiNamespace& space);

    std::vector<SurfaceEntry> _surface;
    ApiNamespace _global;
    std::map<std::string, std::string> _pathOfNative;
    std::map<std::string, const ApiClass*> _classAtPath;
    std::vector<std::string> _unplaced;
};

}  // namespace apidocs
}  // namespace kite
