#pragma once

#include <cstddef>

#include "bindings/core/BindingStyle.h"
#include "bindings/core/SourceFile.h"

namespace kite {
namespace bindings {

// One wrapper as its failure messages name it: "js_" module prefix, native class, the
// operation, its module's source file, the line of its table row (unless the file's table
// knows the message by another), and its family's wording. Built only when something is
// reported, so calls that succeed never touch it.
struct WrapperSite {
    const BindingStyle* style;
    const char* prefix;           // "js_gfx_", "js_kite_spine_", "JSB_gl"
    const char* nativeClass;      // mangled type name of the class (its last component is used), or ""
    const char* operationPrefix;  // "", or "prop_get" / "prop_set" before a property's name
    const char* operation;        // "setBlendFuncSeparate", "constructor", "Usage" ...
    const SourceFile* source;
    int line;
    // What reportBadArguments says instead of "Error processing arguments"; null for that.
    const char* badArgumentsText = nullptr;
    // The name of the entry the "Failed to invoke" line names, where it is not the
    // wrapper's own (a hand-written entry named apart from its messages); null for that.
    const char* entryName = nullptr;

    // The wrapper's name, at most capacity - 1 characters.
    void name(char* out, size_t capacity) const;
    // The line a message of the given kind names.
    int lineOf(MessageKind kind, const char* text = nullptr) const;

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

   private:
    void reportPreconditionAt(int atLine, const char* text) const;
    void reportCountLine(const char* message) const;
    void reportCountPrecondition() const;
};

// The simple name of a class from its mangled type name: "N4kite8renderer7ProgramE" gives
// "Program". Writes at most capacity - 1 characters.
void simpleClassName(const char* mangled, char* out, size_t capacity);

}  // namespace bindings
}  // namespace kite
