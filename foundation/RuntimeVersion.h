#pragma once

namespace kite {

// The runtime's own version, printed by --version of the player and the tools beside the
// version of V8 underneath. Games that need to know it ask for features, not this text.
class RuntimeVersion {
public:
    static constexpr const char* kText = "1.0.0";
};

}  // namespace kite
