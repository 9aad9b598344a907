#pragma once

#include "bindings/core/SourceFile.h"

namespace kite {
namespace bindings {

// The conversions between script values and native values, as their messages name them,
// and the lines log readers know some of them by.
inline constexpr LocationLine kConversionsLines[] = {
    {"seval_to_Mat4", MessageKind::Refusal, 378},  // "%u, not supported type in matrix"
};
inline constexpr SourceFile kConversionsSource =
    sourceFile("kite/scripting/js-bindings/manual/jsb_conversions.cpp", kConversionsLines);
// The global functions, the script loader and the reflection bridge.
inline constexpr SourceFile kGlobalSource = sourceFile("kite/scripting/js-bindings/manual/jsb_global.cpp");

}  // namespace bindings
}  // namespace kite
