/*
 * Lists what scripts can see on the global object by running a walk inside the engine itself and
 * carrying the result back to C++ as JSON. The walk first maps each class it can reach to its
 * path, then describes the names, so that a base class can be given by path wherever it sorts.
 * read() evaluates the walk, parses its string and rebuilds the tree through entryFrom(), then
 * drops top-level names that builtinNames() also lists, with two exceptions. The result shows the
 * engine as it stands at the call, so bindings have to be registered before read() runs.
 */
#include "tools/api-docs/ScriptSurface.h"

#include <algorithm>

#include <rapidjson/document.h>

#include "scripting/jswrapper/FreshContext.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace apidocs {

namespace {

// Reads descriptors only, so no getter of a native object runs.
constexpr const char* kWalkScript = R"JS(
(function () {
    var DEPTH = 2;
    // Where each class is reachable from the global object, to name the bases of the others.
    var pathOf = new Map();
    function placeClasses(object, prefix, depth) {
        Object.getOwnPropertyNames(object).sort().forEach(function (name) {
            var descriptor = Object.getOwnPropertyDescriptor(object, name);
            var value = descriptor ? descriptor.value : undefined;
            if (typeof value === 'function' && !pathOf.has(value)) pathOf.set(value, prefix + name);
            else if (value && typeof value === 'object' && value !== globalThis && depth > 0) {
                placeClasses(value, prefix + name + '.', depth - 1);
            }
        });
    }
    placeClasses(globalThis, '', DEPTH);
    function kindOf(value, descriptor) {
        if (descriptor && descriptor.get) return 'accessor';
        if (value === globalThis) return 'global';
        if (typeof value === 'function') {
            var proto = value.prototype;
            var named = proto ? Object.getOwnPropertyNames(proto).filter(function (n) { return n !== 'constructor'; }) : [];
            return named.length > 0 || /^[A-Z]/.test(value.name || '') ? 'class' : 'function';
        }
        if (value === null || value === undefined) return 'other';
        if (typeof value === 'object') return 'object';
        if (typeof value === 'number' || typeof value === 'string' || typeof value === 'boolean') return typeof value;
        return 'other';
    }
    function newEntry(name, kind) {
        return { name: name, kind: kind, length: 0, members: [], prototypeNames: [], className: '', parentPath: '',
                 hiddenParent: [] };
    }
    function describeClass(entry, value) {
        entry.members = describe(value, 0).filter(function (m) {
            return ['length', 'name', 'prototype', 'arguments', 'caller'].indexOf(m.name) < 0;
        });
        entry.prototypeNames = value.prototype ? Object.getOwnPropertyNames(value.prototype).sort() : [];
        // The base as the prototype chain has it: by its path, or described when no path reaches it.
        var base = value.prototype ? Object.getPrototypeOf(value.prototype) : null;
        var made = base && base !== Object.prototype ? base.constructor : null;
        if (typeof made !== 'function' || made.prototype !== base) return;
        if (pathOf.has(made)) {
            entry.parentPath = pathOf.get(made);
        } else {
            var hidden = newEntry(made.name || '', 'class');
            hidden.length = made.length;
            describeClass(hidden, made);
            entry.hiddenParent = [hidden];
        }
    }
    function describe(object, depth) {
        return Object.getOwnPropertyNames(object).sort().map(function (name) {
            var descriptor = Object.getOwnPropertyDescriptor(object, name);
            var value = descriptor ? descriptor.value : undefined;
            var entry = newEntry(name, kindOf(value, descriptor));
            if (entry.kind === 'function' || entry.kind === 'class') entry.length = value.length;
            if (entry.kind === 'class') {
                describeClass(entry, value);
            } else if (entry.kind === 'object') {
                if (depth > 0) entry.members = describe(value, depth - 1);
                var proto = Object.getPrototypeOf(value);
                var made = proto && proto !== Object.prototype && proto.constructor;
                entry.className = made && made.name ? made.name : '';
            }
            return entry;
        });
    }
    return JSON.stringify(describe(globalThis, DEPTH));
})()
)JS";

// Rebuilds one entry and, by recursion, those nested in it. Keys are read without a check for
// their presence, which holds because newEntry() in the walk sets each of them, even on entries
// they don't apply to. A key added or renamed here has to change there too.
SurfaceEntry entryFrom(const rapidjson::Value& json) {
    SurfaceEntry entry;
    entry.name = json["name"].GetString();
    entry.kind = json["kind"].GetString();
    // Stays 0 unless the entry is a function or a class.
    entry.length = json["length"].GetInt();
    // The walk bounds this nesting: from a global object it goes down two levels, so for a.b.c an
    // object c is listed but its own members are not.
    for (const auto& member : json["members"].GetArray()) entry.members.push_back(entryFrom(member));
    for (const auto& name : json["prototypeNames"].GetArray()) entry.prototypeNames.push_back(name.GetString());
    entry.className = json["className"].GetString();
    entry.parentPath = json["parentPath"].GetString();
    // Holds one entry at most, and only when parentPath is empty. A hidden base can carry a hidden
    // base of its own, so the chain nests here until a base with a path or no further base is met.
    for (const auto& hidden : json["hiddenParent"].GetArray()) entry.hiddenParent.push_back(entryFrom(hidden));
    return entry;
}

}  // namespace

std::vector<std::string> ScriptSurface::builtinNames() { return se::FreshContext::globalNames(); }

// Entries keep the walk's sorted order. A failed evaluation, a result that is no string and
// unparsable JSON all give an empty list, with no error reported from here.
std::vector<SurfaceEntry> ScriptSurface::read() {
    se::Value result;
    std::vector<SurfaceEntry> entries;
    if (!se::ScriptEngine::getInstance()->evalString(kWalkScript, -1, &result, "api-walk.js") || !result.isString()) {
        return entries;
    }
    rapidjson::Document document;
    // Parse copies the text into the document, so the temporary string may go once this statement
    // ends.
    document.Parse(result.toString().c_str());
    if (document.HasParseError() || !document.IsArray()) return entries;
    // Fetched once, since each entry below searches the list.
    const std::vector<std::string> builtins = builtinNames();
    for (const auto& json : document.GetArray()) {
        SurfaceEntry entry = entryFrom(json);
        // The engine's own console replaces the language's, and names of the engine's own
        // ("__jsb_gc__", from its flags) are in every context: both are the runtime's.
        const bool builtin = std::find(builtins.begin(), builtins.end(), entry.name) != builtins.end();
        // Only top-level names are filtered; members pass untouched. rfind with position 0 matches
        // a prefix alone, so "__jsb_gc__" is kept while a builtin "a__b" would be dropped. The
        // name is tested before the entry is moved from.
        if (!builtin || entry.name == "console" || entry.name.rfind("__", 0) == 0) entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace apidocs
}  // namespace kite
