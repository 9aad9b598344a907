/*
 * Keeps an instance's methods by selector and runs them by name: addMethod fills the table through
 * storeMethod, and performSelector looks there and hands the parameters to RuntimeMethod::invoke.
 */
#include "host/runtime/RuntimeObject.h"

#include <cstdio>

#include "host/runtime/RuntimeMethod.h"

namespace kite {
namespace host {

RuntimeObject::RuntimeObject(std::string className) : _className(std::move(className)) {}

RuntimeObject::~RuntimeObject() = default;

std::string RuntimeObject::description() const {
    char text[64];
    snprintf(text, sizeof(text), ": %p>", static_cast<const void*>(this));
    return "<" + _className + text;
}

bool RuntimeObject::respondsToSelector(const std::string& selector) const {
    return _methods.count(selector) != 0;
}

RuntimeValue RuntimeObject::performSelector(const std::string& selector, const Parameters& parameters) {
    auto found = _methods.find(selector);
    if (found == _methods.end()) return RuntimeValue();
    // Held for the call, so a method may replace its own entry.
    std::shared_ptr<RuntimeMethod> method = found->second;
    return method->invoke(parameters);
}

void RuntimeObject::storeMethod(const std::string& selector, RuntimeMethod method) {
    // A fresh object replaces the pointer, not the method it points to, so a call in progress
    // keeps the one it started with.
    _methods[selector] = std::make_shared<RuntimeMethod>(std::move(method));
}

}  // namespace host
}  // namespace kite
