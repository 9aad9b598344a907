#pragma once

#include "bindings/core/BindingStyle.h"
#include "bindings/core/NativeObjects.h"

namespace kite {
namespace bindings {

// The `jsb` namespace's networking classes.
struct NetworkModule {
    static constexpr const char* name = "jsb";
    static constexpr const char* prefix = "js_network_";
    static constexpr const BindingStyle* style = &kStandardStyle;
    static constexpr Pairing pairing = Pairing::Retain;
};

}  // namespace bindings
}  // namespace kite
