/*
 * Keeps event callbacks in lists keyed by type name and calls the list of a type in the order of
 * adding. The proxy is a heap object that deletes itself in dbClear, so whoever creates it must
 * not.
 */
#include "tools/dragonbones/HeadlessArmatureProxy.h"

#include "dragonbones/runtime/armature/Armature.h"

namespace dragonBones {

bool HeadlessArmatureProxy::hasDBEventListener(const std::string& type) const {
    auto found = _listeners.find(type);
    return found != _listeners.end() && !found->second.empty();
}

void HeadlessArmatureProxy::dispatchDBEvent(const std::string& type, EventObject* value) {
    auto found = _listeners.find(type);
    if (found == _listeners.end()) {
        return;
    }
    const auto listeners = found->second;  // a listener may change the list
    for (const auto& listener : listeners) {
        listener(value);
    }
}

void HeadlessArmatureProxy::addDBEventListener(const std::string& type,
                                               const std::function<void(EventObject*)>& listener) {
    _listeners[type].push_back(listener);
}

// A std::function cannot be compared with another, so the listener passed in is ignored and the
// whole list of the type goes.
void HeadlessArmatureProxy::removeDBEventListener(const std::string& type,
                                                  const std::function<void(EventObject*)>&) {
    _listeners.erase(type);
}

void HeadlessArmatureProxy::dbClear() {
    _armature = nullptr;
    _listeners.clear();
    // Must stay the last statement: no member may be touched after it.
    delete this;
}

void HeadlessArmatureProxy::dispose(bool) {
    if (_armature) {
        _armature->dispose();
    }
}

}  // namespace dragonBones
