#include "scripting/jswrapper/ScriptOutcall.h"

#include <vector>

#include "scripting/jswrapper/Object.h"

namespace se {

namespace {

// Filled during static initialisation, before main; read only after.
std::vector<const ScriptOutcall*>& sites() {
    static std::vector<const ScriptOutcall*> registered;
    return registered;
}

}  // namespace

ScriptOutcall::ScriptOutcall(const char* name) : _name(name) { sites().push_back(this); }

bool ScriptOutcall::read(Object* target, const char* property, Value* out) const {
    if (target == nullptr) return false;
    // An accessor may let go of the last native hold on target.
    const Value held(target, true);
    return target->getProperty(property, out);
}

bool ScriptOutcall::callMethod(Object* target, const char* method, const ValueArray& args) const {
    // The receiver and the function are held by these values until the call returns.
    const Value receiver(target, true);
    Value function;
    if (!read(target, method, &function) || !function.isObject() || !function.toObject()->isFunction()) return false;
    return callFunction(function.toObject(), args, receiver.toObject());
}

bool ScriptOutcall::callFunction(Object* function, const ValueArray& args, Object* thisObject) const {
    if (function == nullptr) return false;
    const Value held(function, true);
    const Value receiver(thisObject, true);
    return function->call(args, thisObject);
}

void ScriptOutcall::forEach(const std::function<void(const ScriptOutcall&)>& visit) {
    for (const ScriptOutcall* site : sites()) visit(*site);
}

}  // namespace se
