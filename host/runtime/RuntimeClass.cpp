/*
 * Keeps class methods in a map by selector and makes instances through an optional factory; the
 * setters return the class so that registrations can be chained.
 */
#include "host/runtime/RuntimeClass.h"

namespace kite {
namespace host {

RuntimeClass& RuntimeClass::addClassMethod(const std::string& selector, RuntimeMethod method) {
    // emplace leaves an existing entry untouched, so the old one goes first and the latest
    // registration wins.
    _classMethods.erase(selector);
    _classMethods.emplace(selector, std::move(method));
    return *this;
}

// The pointer leads into the map and is no longer valid once the selector is registered again.
const RuntimeMethod* RuntimeClass::findClassMethod(const std::string& selector) const {
    auto found = _classMethods.find(selector);
    return found != _classMethods.end() ? &found->second : nullptr;
}

const MethodSignature* RuntimeClass::getClassMethodSignature(const std::string& selector) const {
    const RuntimeMethod* method = findClassMethod(selector);
    return method != nullptr ? &method->getSignature() : nullptr;
}

RuntimeClass& RuntimeClass::setFactory(Factory factory) {
    _factory = std::move(factory);
    return *this;
}

RuntimeObjectPtr RuntimeClass::createInstance() const {
    return _factory ? _factory() : nullptr;
}

}  // namespace host
}  // namespace kite
