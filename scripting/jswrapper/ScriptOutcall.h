#pragma once

// Native code calling into an object that script handed it (a method of the object, or an
// accessor script gave it) runs script in the middle of native work, and that script may
// reach the native object again. Every such call follows one rule:
//
// - The native object calling out stays whole until the call returns. It holds a reference
//   to itself for the length of the call, so neither collecting nor script binding a new
//   native object to its script object ("ctor") frees it before then. Its members that
//   would free or replace what the call is working on are refused while the call runs
//   (OutcallGuard): each writes a log line and does nothing, so the nested call gets the
//   member's result for "nothing done" (nothing drawn, false, undefined). Members that
//   only change what a later step reads again (flags, the objects it looks up afresh) are
//   let through.
// - The objects the call goes through (the handed-in object, the function) are held for
//   the length of the call, so script dropping them and collecting frees nothing in use.
//   A new object's "_ctor" is such a call: the object is held through it, and what it let
//   go of (its pairing, ended by a destroy) is read only after it returns.
// - Each place that makes such a call is a site: a ScriptOutcall at namespace scope of its
//   source file, named "<script class>: <what is called>". The sites are listed (forEach),
//   and the re-entry sweep drives every site listed, from inside the call.

#include <functional>

#include "scripting/jswrapper/Value.h"

namespace se {

class Object;

class ScriptOutcall {
public:
    explicit ScriptOutcall(const char* name);
    ScriptOutcall(const ScriptOutcall&) = delete;
    ScriptOutcall& operator=(const ScriptOutcall&) = delete;

    const char* name() const { return _name; }

    // target[property]; an accessor script defined runs here.
    bool read(Object* target, const char* property, Value* out) const;
    // target[method](args) with target as this; false when target has no such function
    // (nothing is called) or the function threw.
    bool callMethod(Object* target, const char* method, const ValueArray& args) const;
    // function(args) with thisObject (which may be null) as this.
    bool callFunction(Object* function, const ValueArray& args, Object* thisObject) const;

    // Every site of the program, in the order their files were initialised.
    static void forEach(const std::function<void(const ScriptOutcall&)>& visit);

private:
    const char* _name;
};

}  // namespace se
