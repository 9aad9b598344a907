#pragma once

#include "scripting/jswrapper/Class.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ReceiverCheck.h"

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

using se::isSameOrSubclass;

}  // namespace bindings
}  // namespace kite
