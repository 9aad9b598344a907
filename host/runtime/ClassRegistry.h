#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime/RuntimeClass.h"

namespace kite {
namespace host {

// The class runtime's table of classes by name. Only registered classes exist, so
// whatever looks classes up by a name that came from outside (a script, a bundle file)
// can reach nothing else.
class ClassRegistry {
public:
    static ClassRegistry& getInstance();

    // The class of that name, made empty on first registration; registering again adds to it.
    RuntimeClass& registerClass(const std::string& name);
    void unregisterClass(const std::string& name);
    // Null when no class has that name.
    RuntimeClass* findClass(const std::string& name) const;
    // Null when the class is unknown or makes no instances.
    RuntimeObjectPtr createInstance(const std::string& className) const;
    std::vector<std::string> getClassNames() const;

private:
    std::map<std::string, std::unique_ptr<RuntimeClass>> _classes;
};

}  // namespace host
}  // namespace kite
