#pragma once

#include "bindings/core/BindingStyle.h"
#include "bindings/core/SourceFile.h"
#include "bindings/core/NativeObjects.h"

namespace kite {
namespace bindings {

inline constexpr SourceFile kSpineSource = sourceFile("kite/scripting/js-bindings/auto/jsb_kite_spine_auto.cpp");
inline constexpr SourceFile kSpineManualSource = sourceFile("kite/scripting/js-bindings/manual/jsb_spine_manual.cpp");

// The `spine` namespace: wrappers named "js_kite_spine_<Class>_<op>". Runtime objects are
// owned by the Spine runtime, so their script objects stay rooted until the runtime frees
// them (the dispose hook ends the pairing) and nothing is retained.
struct SpineModule {
    static constexpr const char* name = "spine";
    static constexpr const char* prefix = "js_kite_spine_";
    static constexpr const SourceFile* source = &kSpineSource;
    static constexpr const SourceFile* handWrittenSource = &kSpineManualSource;
    static constexpr const BindingStyle* style = &kStandardStyle;
    static constexpr Pairing pairing = Pairing::Root;
    // The colour channels: "js_kite_spine_Color_get_r", " : Error processing new value".
    static constexpr const AccessorWording* accessors = &kFieldAccessors;
};

}  // namespace bindings
}  // namespace kite
