#pragma once

#include "bindings/core/BindingStyle.h"
#include "bindings/core/SourceFile.h"
#include "bindings/core/NativeObjects.h"

namespace kite {
namespace bindings {

inline constexpr SourceFile kRendererSource = sourceFile("kite/scripting/js-bindings/auto/jsb_renderer_auto.cpp");
inline constexpr SourceFile kRendererManualSource = sourceFile("kite/scripting/js-bindings/manual/jsb_renderer_manual.cpp");

// The `renderer` namespace: materials, cameras, lights, views, scenes, renderers, node
// proxies and assemblers, wrappers named "js_renderer_<Class>_<op>".
struct RendererModule {
    static constexpr const char* name = "renderer";
    static constexpr const char* prefix = "js_renderer_";
    static constexpr const SourceFile* source = &kRendererSource;
    static constexpr const SourceFile* handWrittenSource = &kRendererManualSource;
    static constexpr const BindingStyle* style = &kStandardStyle;
    static constexpr Pairing pairing = Pairing::Retain;
};

}  // namespace bindings
}  // namespace kite
