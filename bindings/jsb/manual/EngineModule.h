/*
 * Describes the `jsb` engine bindings to the templates that register them. Three module types
 * share the script namespace, style and pairing but differ in wrapper prefix and in the source
 * they name: the engine classes use the generated path with the manual path beside it, the two
 * hand-written groups the manual path alone. A group of members gets its wording from the module
 * it is declared with, as the canvas accessors and functions do.
 */
#pragma once

#include "bindings/core/BindingStyle.h"
#include "bindings/core/SourceFile.h"
#include "bindings/core/NativeObjects.h"

namespace kite {
namespace bindings {

// No line table is passed here, in contrast to the downloader's sources.
inline constexpr SourceFile kEngineSource = sourceFile("kite/scripting/js-bindings/auto/jsb_kite_auto.cpp");
inline constexpr SourceFile kEngineManualSource = sourceFile("kite/scripting/js-bindings/manual/jsb_kite_manual.cpp");

// The engine classes of the `jsb` namespace: wrappers named "js_engine_<Class>_<op>".
struct EngineModule {
    static constexpr const char* name = "jsb";
    static constexpr const char* prefix = "js_engine_";
    static constexpr const SourceFile* source = &kEngineSource;
    static constexpr const SourceFile* handWrittenSource = &kEngineManualSource;
    static constexpr const BindingStyle* style = &kStandardStyle;
    static constexpr Pairing pairing = Pairing::Retain;
};

// The hand-written accessors of the canvas context: "js_cls_get_<property>" and
// "js_cls_set_<property>".
struct EngineAccessorModule {
    static constexpr const char* name = "jsb";
    static constexpr const char* prefix = "js_cls_";
    static constexpr const SourceFile* source = &kEngineManualSource;
    // Leaves the class out of the wrapper name, so the getter of lineWidth is
    // js_cls_get_lineWidth.
    static constexpr bool namesClass = false;
    static constexpr const AccessorWording* accessors = &kHandWrittenAccessors;
    static constexpr const BindingStyle* style = &kStandardStyle;
    static constexpr Pairing pairing = Pairing::Retain;
};

// Other hand-written members of the namespace: "js_<Class>_<op>".
struct EngineManualModule {
    static constexpr const char* name = "jsb";
    static constexpr const char* prefix = "js_";
    static constexpr const SourceFile* source = &kEngineManualSource;
    static constexpr const BindingStyle* style = &kStandardStyle;
    static constexpr Pairing pairing = Pairing::Retain;
};

}  // namespace bindings
}  // namespace kite
