#pragma once

#include <string>
#include <typeinfo>
#include <unordered_map>

namespace se {

class Class;

// The script class to use for a native type, keyed by the type's mangled run-time
// name. Lives from the before-init hook to the after-cleanup hook of one machine.
class ClassRegistry {
public:
    using Map = std::unordered_map<std::string, Class*>;

    // Before-init hook: creates the registry unless it exists; reports whether it does.
    static bool createClassRegistry();
    // After-cleanup hook.
    static void destroyClassRegistry();
    static bool exists() { return _registry != nullptr; }

    // The first class registered for a type name stays.
    static void registerClass(const std::string& typeName, Class* cls);
    template <typename T>
    static void registerClass(Class* cls) {
        registerClass(typeid(T).name(), cls);
    }
    static Class* find(const std::string& typeName);

private:
    static Map* _registry;
};

// The class for a native object by its dynamic type, falling back to the static type T.
// The object must not be null.
template <typename T>
Class* scriptClassForNative(const T* nativeObj) {
    Class* cls = ClassRegistry::find(typeid(*nativeObj).name());
    return cls != nullptr ? cls : ClassRegistry::find(typeid(T).name());
}

}  // namespace se
