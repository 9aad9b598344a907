#pragma once

#include <string>

namespace kite {
namespace apidocs {

// The parameter names of the native operations the binding rows call, read from the native
// headers by native-argument-names.py beside this file.
class NativeArgumentNames {
public:
    // "scale" for "SkeletonRenderer.setTimeScale" (native class, script name), comma-separated
    // in order; null when the operation's names are not known.
    static const char* find(const std::string& member);
};

}  // namespace apidocs
}  // namespace kite
