#pragma once

#include "scripting/jswrapper/Class.h"
#include "scripting/jswrapper/Object.h"

namespace kite {
namespace bindings {

// The script class bound to native type T and its prototype, written by the class's
// registration at every start of the machine and forgotten when the machine goes.
// Subclass registrations read the parent's prototype here; constructors and results
// that must be of exactly this class read the class.
template <typename T>
struct KeptClass {
    static inline se::Class* cls = nullptr;
    static inline se::Object* proto = nullptr;
};

// True when cls is expected or inherits from it.
inline bool isSameOrSubclass(const se::Class* cls, const se::Class* expected) {
    for (; cls != nullptr; cls = cls->getParentClass()) {
        if (cls == expected) return true;
    }
    return false;
}

}  // namespace bindings
}  // namespace kite
