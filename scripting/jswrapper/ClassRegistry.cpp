#include "scripting/jswrapper/ClassRegistry.h"

#include <new>

namespace se {

ClassRegistry::Map* ClassRegistry::_registry = nullptr;

namespace {
// Some ABIs mark type names with a leading '*' (the name pointer's high flag bit on
// others); the registry keys are the bare names.
std::string bareTypeName(const std::string& name) {
    return !name.empty() && name[0] == '*' ? name.substr(1) : name;
}
}  // namespace

bool ClassRegistry::createClassRegistry() {
    if (_registry == nullptr) {
        _registry = new (std::nothrow) Map();
        if (_registry != nullptr) _registry->max_load_factor(1.0f);
    }
    return _registry != nullptr;
}

void ClassRegistry::destroyClassRegistry() {
    delete _registry;
    _registry = nullptr;
}

void ClassRegistry::registerClass(const std::string& typeName, Class* cls) {
    if (_registry != nullptr) _registry->emplace(bareTypeName(typeName), cls);
}

Class* ClassRegistry::find(const std::string& typeName) {
    if (_registry == nullptr) return nullptr;
    auto it = _registry->find(bareTypeName(typeName));
    return it != _registry->end() ? it->second : nullptr;
}

}  // namespace se
