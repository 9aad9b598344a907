/*
 * Lays the registered binding tables over the names found on a started engine, giving a tree of
 * namespaces and classes that the declaration writer walks. Collecting the tree matches each class
 * to a table by name and records, per native type, the script path it was found at; that map later
 * turns bound argument types into class paths. The tree holds pointers into the stored surface and
 * into the catalog's entries, so both have to outlive it. Lookups by path work only once the
 * finished tree has been indexed.
 */
#include "tools/api-docs/ApiModel.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>

namespace kite {
namespace apidocs {

using bindings::ApiCatalog;

namespace {

std::string join(const std::string& path, const std::string& name) { return path.empty() ? name : path + "." + name; }

// The table registered under this name: the module's of the namespace, else the only one
// of that name. Of two tables of one name in one namespace the later stands, as on the
// namespace object.
const ApiCatalog::ClassEntry* tableNamed(const std::string& namespaceName, const std::string& name) {
    const ApiCatalog::ClassEntry* inNamespace = nullptr;
    const ApiCatalog::ClassEntry* only = nullptr;
    int count = 0;
    for (const ApiCatalog::ClassEntry& entry : ApiCatalog::classes()) {
        if (entry.name != name) continue;
        if (entry.namespaceName == namespaceName) inNamespace = &entry;
        only = &entry;
        ++count;
    }
    if (inNamespace != nullptr) return inNamespace;
    // With tables of this name in two other namespaces there is no telling which one is meant, so
    // the class goes without a table.
    return count == 1 ? only : nullptr;
}

// The table that registered a native type under a script name.
const ApiCatalog::ClassEntry* tableOfNative(const std::string& nativeType) {
    for (const ApiCatalog::ClassEntry& entry : ApiCatalog::classes()) {
        if (!entry.name.empty() && entry.nativeType == nativeType) return &entry;
    }
    return nullptr;
}

// "SkeletonRenderer" of the mangled name of spine::SkeletonRenderer.
std::string unqualifiedNativeName(const std::string& mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. A name it
    // can't demangle gives "".
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                     std::free);
    const std::string name = status == 0 && demangled ? demangled.get() : "";
    const size_t colons = name.rfind("::");
    // For "spine::SkeletonRenderer" the last "::" is at 5, so the name starts at 7.
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

}  // namespace

ApiModel::ApiModel(std::vector<SurfaceEntry> surface) : _surface(std::move(surface)) {
    // Collects from the member, not the moved-from parameter, since the tree keeps addresses of
    // these entries. Indexing has to wait until the tree is in _global, because it stores the
    // addresses of the classes there.
    _global = collect("", _surface);
    index(_global);
    // A table shadowed by a later one of the same name in the same namespace is not missing.
    std::set<std::string> placed;
    for (const ApiCatalog::ClassEntry& entry : ApiCatalog::classes()) {
        if (_pathOfNative.count(entry.nativeType) > 0) placed.insert(join(entry.namespaceName, entry.name));
    }
    for (const ApiCatalog::ClassEntry& entry : ApiCatalog::classes()) {
        if (!entry.name.empty() && placed.count(join(entry.namespaceName, entry.name)) == 0) {
            _unplaced.push_back(join(entry.namespaceName, entry.name));
        }
    }
}

ApiClass ApiModel::classAt(const std::string& path, const std::string& namespaceName, const SurfaceEntry& entry) {
    ApiClass cls;
    cls.path = join(path, entry.name);
    cls.name = entry.name;
    cls.surface = &entry;
    cls.parentPath = entry.parentPath;
    cls.table = tableNamed(namespaceName, entry.name);
    if (cls.table != nullptr) {
        // emplace keeps the first path: if a second class falls back to the same table, values of
        // the native type are still declared with the path collected first.
        _pathOfNative.emplace(cls.table->nativeType, cls.path);
        for (const ApiCatalog::ClassEntry& added : ApiCatalog::classes()) {
            // An entry without a name registers no class of its own; its rows belong to the class
            // of the same native type.
            if (added.name.empty() && added.nativeType == cls.table->nativeType) cls.addedRows.push_back(&added);
        }
    }
    return cls;
}

ApiNamespace ApiModel::collect(const std::string& path, const std::vector<SurfaceEntry>& entries) {
    ApiNamespace space;
    space.path = path;
    // Tables are matched by the last segment of the path alone: "a.b" looks for "b", and the
    // global object for "".
    const std::string namespaceName = path.substr(path.rfind('.') == std::string::npos ? 0 : path.rfind('.') + 1);
    for (const SurfaceEntry& entry : entries) {
        if (entry.kind == "class") {
            ApiClass cls = classAt(path, namespaceName, entry);
            // Must come before the move below: it sets the class's parentPath, and puts the bases
            // ahead of the class in the list.
            if (!entry.hiddenParent.empty()) addHiddenBases(space, cls, entry);
            space.classes.push_back(std::move(cls));
        } else if (entry.kind == "object" && !entry.members.empty()) {
            space.children.push_back(collect(join(path, entry.name), entry.members));
        } else {
            // Functions and plain values end up here, and so do objects without members.
            space.values.push_back(&entry);
        }
    }
    return space;
}

// Calls itself up the chain of hidden parents; the entry passed in must have one, as front() is
// read unchecked.
void ApiModel::addHiddenBases(ApiNamespace& space, ApiClass& cls, const SurfaceEntry& entry) {
    const SurfaceEntry& base = entry.hiddenParent.front();
    // The table of the base is the one the class's own table names as its parent.
    const ApiCatalog::ClassEntry* table =
        cls.table != nullptr && !cls.table->parentNativeType.empty() ? tableOfNative(cls.table->parentNativeType) : nullptr;
    // A parent table registered under another name than the base's constructor describes some
    // other class, so it is not used.
    if (table != nullptr && table->name != base.name) table = nullptr;
    std::string name = table != nullptr ? unqualifiedNativeName(table->nativeType) : "";
    // The hidden base needs a name other than its script name. A base "Skeleton" bound to
    // spine::SkeletonRenderer becomes "SkeletonRenderer"; bound to a native Skeleton, or without a
    // table, it becomes "SkeletonBase".
    if (name.empty() || name == base.name) name = base.name + "Base";
    ApiClass hidden;
    hidden.path = join(space.path, name);
    hidden.name = name;
    hidden.surface = &base;
    hidden.table = table;
    hidden.parentPath = base.parentPath;
    hidden.hidden = true;
    hidden.scriptName = base.name;
    hidden.firstChild = cls.path;
    cls.parentPath = hidden.path;
    if (table != nullptr) {
        _pathOfNative.emplace(table->nativeType, hidden.path);
        for (const ApiCatalog::ClassEntry& added : ApiCatalog::classes()) {
            if (added.name.empty() && added.nativeType == table->nativeType) hidden.addedRows.push_back(&added);
        }
    }
    // Runs before the base is stored, since it rewrites hidden.parentPath and the list receives a
    // copy. The outermost base is therefore appended first.
    if (!base.hiddenParent.empty()) addHiddenBases(space, hidden, base);
    for (const ApiClass& each : space.classes) {
        // The class already points at this path through its parentPath, so dropping the duplicate
        // loses no link; firstChild stays the class that came first.
        if (each.path == hidden.path) return;  // a base two classes share is declared once
    }
    space.classes.push_back(hidden);
}

void ApiModel::index(const ApiNamespace& space) {
    for (const ApiClass& cls : space.classes) _classAtPath[cls.path] = &cls;
    for (const ApiNamespace& child : space.children) index(child);
}

std::string ApiModel::nativeClassName(const ApiCatalog::ClassEntry& table) {
    return unqualifiedNativeName(table.nativeType);
}

const ApiClass* ApiModel::findClass(const std::string& path) const {
    const auto found = _classAtPath.find(path);
    return found != _classAtPath.end() ? found->second : nullptr;
}

const ApiCatalog::Member* ApiModel::ancestorMember(const ApiClass& cls, const std::string& member,
                                                  const ApiClass** owner) const {
    // The search starts at the parent, so the class's own member is never returned, and ends at a
    // parent path no class has. Rows added to a parent are looked through before its own table,
    // and owner is written only on a hit.
    for (const ApiClass* parent = findClass(cls.parentPath); parent != nullptr; parent = findClass(parent->parentPath)) {
        std::vector<const ApiCatalog::ClassEntry*> tables = parent->addedRows;
        if (parent->table != nullptr) tables.push_back(parent->table);
        for (const ApiCatalog::ClassEntry* table : tables) {
            for (const ApiCatalog::Member& each : table->members) {
                if (each.name != member) continue;
                *owner = parent;
                return &each;
            }
        }
    }
    return nullptr;
}

std::string ApiModel::classPathNamed(const std::string& name) const {
    for (const auto& pair : _pathOfNative) {
        const std::string& path = pair.second;
        // Matches whole trailing segments: "AudioEngine" fits "jsb.AudioEngine", "Engine" does
        // not, as the character before it is no dot. The size test keeps the unsigned subtraction
        // from wrapping. If several paths fit, the one whose native type name sorts first wins.
        if (path == name || (path.size() > name.size() && path.compare(path.size() - name.size() - 1, std::string::npos, "." + name) == 0)) {
            return path;
        }
    }
    return "";
}

std::string ApiModel::typeOf(const ApiCatalog::Value& value) const {
    if (value.boundType.empty()) return value.scriptType.empty() ? "any" : value.scriptType;
    const auto found = _pathOfNative.find(value.boundType);
    // A bound type whose class has no script path can't be named in a declaration, so it becomes
    // "any"; one that has a path also admits null.
    return found != _pathOfNative.end() ? found->second + " | null" : "any";
}

}  // namespace apidocs
}  // namespace kite
