/*
 * Gives the binding templates one type carrying the settings shared by the gfx classes: names,
 * source labels, style and pairing. Its members are compile-time constants, read through the type
 * without an instance.
 */
#pragma once

#include "bindings/core/BindingStyle.h"
#include "bindings/core/SourceFile.h"
#include "bindings/core/NativeObjects.h"

namespace kite {
namespace bindings {

inline constexpr SourceFile kGfxSource = sourceFile("kite/scripting/js-bindings/auto/jsb_gfx_auto.cpp");
inline constexpr SourceFile kGfxManualSource = sourceFile("kite/scripting/js-bindings/manual/jsb_gfx_manual.cpp");

// The `gfx` namespace: graphics device classes, wrappers named "js_gfx_<Class>_<op>".
struct GfxModule {
    static constexpr const char* name = "gfx";
    static constexpr const char* prefix = "js_gfx_";
    static constexpr const SourceFile* source = &kGfxSource;
    static constexpr const SourceFile* handWrittenSource = &kGfxManualSource;
    static constexpr const BindingStyle* style = &kStandardStyle;
    // unpairDeviceObjects names the same pairing when it undoes a device's pairing, so change both
    // together.
    static constexpr Pairing pairing = Pairing::Retain;
};

}  // namespace bindings
}  // namespace kite
