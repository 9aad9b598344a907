#pragma once

#include <cstddef>

#include "bindings/core/BindingStyle.h"

namespace kite {
namespace bindings {

// One wrapper as its failure messages name it: "js_" module prefix, native class, the
// operation, the source file and line of its table row, and its family's wording. Built
// only when something is reported, so calls that succeed never touch it.
struct WrapperSite {
    const BindingStyle* style;
    const char* prefix;           // "js_gfx_", "js_kite_spine_", "JSB_gl"
    const char* nativeClass;      // mangled type name of the class (its last component is used), or ""
    const char* operationPrefix;  // "", or "prop_get" / "prop_set" before a property's name
    const char* operation;        // "setBlendFuncSeparate", "constructor", "Usage" ...
    const char* file;
    int line;
    // What reportBadArguments says instead of "Error processing arguments"; null for that.
    const char* badArgumentsText = nullptr;

    // The wrapper's name, at most capacity - 1 characters.
    void name(char* out, size_t capacity) const;

    // "jsb: ERROR: File %s: Line: %d, Function: %s\n", then the text (after the wrapper's
    // name where the style says so) without a line end.
    void reportPrecondition(const char* text) const;
    // The same header, then a conversion's or operation's own text as it is.
    void reportRefusal(const char* text) const;
    void reportInvalidNativeObject() const;
    void reportBadArguments() const;
    void reportWrongCount(size_t argc, size_t expected) const;
    void reportWrongOverloadCount(size_t argc) const;
    // "[ERROR] (file, line): " and the text, then a line end.
    void reportErrorLine(const char* text) const;
    // The count line naming the expectation as it is (">=2", "> 0").
    void reportWrongCountExpecting(size_t argc, const char* expectation) const;
    // "[ERROR] Failed to invoke %s, location: %s:%d\n".
    void reportInvokeFailure() const;
};

// The simple name of a class from its mangled type name: "N4kite8renderer7ProgramE" gives
// "Program". Writes at most capacity - 1 characters.
void simpleClassName(const char* mangled, char* out, size_t capacity);

}  // namespace bindings
}  // namespace kite
