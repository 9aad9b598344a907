#pragma once

#include "bindings/core/BindingStyle.h"
#include "bindings/core/SourceFile.h"
#include "bindings/core/NativeObjects.h"

namespace kite {
namespace bindings {

inline constexpr SourceFile kMiddlewareSource = sourceFile("kite/scripting/js-bindings/auto/jsb_kite_editor_support_auto.cpp");

// The `middleware` namespace: the middleware manager and its textures, wrappers named
// "js_kite_editor_support_<Class>_<op>".
struct MiddlewareModule {
    static constexpr const char* name = "middleware";
    static constexpr const char* prefix = "js_kite_editor_support_";
    static constexpr const SourceFile* source = &kMiddlewareSource;
    static constexpr const BindingStyle* style = &kStandardStyle;
    static constexpr Pairing pairing = Pairing::Retain;
};

}  // namespace bindings
}  // namespace kite
