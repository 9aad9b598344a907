#pragma once

// Conversions the engine-side DragonBones classes share.

#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "foundation/math/Color4B.h"

namespace kite {
namespace bindings {

// A colour object {r, g, b, a}; anything else writes the conversion's own message.
template <>
struct StdArg<kite::Color4B> {
    static bool from(const se::Value& v, kite::Color4B* out) { return seval_to_Color4B(v, out); }
};

}  // namespace bindings
}  // namespace kite
