#pragma once

#include "bindings/core/BindingStyle.h"
#include "bindings/core/NativeObjects.h"

namespace kite {
namespace bindings {

// The `gfx` namespace: graphics device classes, wrappers named "js_gfx_<Class>_<op>".
struct GfxModule {
    static constexpr const char* name = "gfx";
    static constexpr const char* prefix = "js_gfx_";
    static constexpr const BindingStyle* style = &kStandardStyle;
    static constexpr Pairing pairing = Pairing::Retain;
};

}  // namespace bindings
}  // namespace kite
