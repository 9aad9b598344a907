/*
 * Keeps the process-wide map from names to runtime classes and makes instances through it. The map
 * owns each class, so a reference or pointer handed out stays valid while other classes are
 * registered and dangles once its own name is unregistered.
 */
#include "host/runtime/ClassRegistry.h"

namespace kite {
namespace host {

ClassRegistry& ClassRegistry::getInstance() {
    static ClassRegistry registry;
    return registry;
}

RuntimeClass& ClassRegistry::registerClass(const std::string& name) {
    std::unique_ptr<RuntimeClass>& entry = _classes[name];
    if (!entry) entry = std::make_unique<RuntimeClass>(name);
    return *entry;
}

void ClassRegistry::unregisterClass(const std::string& name) { _classes.erase(name); }

RuntimeClass* ClassRegistry::findClass(const std::string& name) const {
    auto found = _classes.find(name);
    return found != _classes.end() ? found->second.get() : nullptr;
}

RuntimeObjectPtr ClassRegistry::createInstance(const std::string& className) const {
    RuntimeClass* runtimeClass = findClass(className);
    return runtimeClass != nullptr ? runtimeClass->createInstance() : nullptr;
}

// Names come out in the map's sorted order, not in order of registration.
std::vector<std::string> ClassRegistry::getClassNames() const {
    std::vector<std::string> names;
    for (const auto& entry : _classes) names.push_back(entry.first);
    return names;
}

}  // namespace host
}  // namespace kite
