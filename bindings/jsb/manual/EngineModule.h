#pragma once

#include "bindings/core/BindingStyle.h"
#include "bindings/core/NativeObjects.h"

namespace kite {
namespace bindings {

// The engine classes of the `jsb` object, wrappers named "js_engine_<Class>_<op>".
struct EngineModule {
    static constexpr const char* name = "jsb";
    static constexpr const char* prefix = "js_engine_";
    static constexpr const BindingStyle* style = &kStandardStyle;
    static constexpr Pairing pairing = Pairing::Retain;
};

}  // namespace bindings
}  // namespace kite
