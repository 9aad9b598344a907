#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/runtime/RuntimeMethod.h"
#include "host/runtime/RuntimeObject.h"

namespace kite {
namespace host {

// A class of the class runtime: its class methods by selector and, when it can make
// instances, the factory that allocates and initialises one.
class RuntimeClass {
public:
    using Factory = std::function<RuntimeObjectPtr()>;

    explicit RuntimeClass(std::string name) : _name(std::move(name)) {}

    const std::string& getName() const { return _name; }

    // A plain function as the class method of a selector; its signature comes from its
    // C++ types: addClassMethod("add:to:", &add).
    template <typename R, typename... A>
    RuntimeClass& addClassMethod(const std::string& selector, R (*function)(A...)) {
        return addClassMethod(selector, RuntimeMethod::fromFunction(std::function<R(A...)>(function)));
    }
    RuntimeClass& addClassMethod(const std::string& selector, RuntimeMethod method);

    // Null when the class has no class method of that selector.
    const RuntimeMethod* findClassMethod(const std::string& selector) const;
    const MethodSignature* getClassMethodSignature(const std::string& selector) const;
    bool hasSelector(const std::string& selector) const { return findClassMethod(selector) != nullptr; }

    template <typename T>
    RuntimeClass& setInstanceType() {
        _factory = [] { return std::make_shared<T>(); };
        return *this;
    }
    RuntimeClass& setFactory(Factory factory);
    bool canCreateInstances() const { return static_cast<bool>(_factory); }
    // Null when the class makes no instances.
    RuntimeObjectPtr createInstance() const;

private:
    std::string _name;
    std::map<std::string, RuntimeMethod> _classMethods;
    Factory _factory;
};

}  // namespace host
}  // namespace kite
