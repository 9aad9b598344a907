#pragma once

#include "renderer/core/EffectVariant.h"

#include <string>

namespace kite {
namespace test {

// An autoreleased variant of a one-pass effect of the program with the properties a
// label sets: "texture", "outlineColor" and "outlineSize".
renderer::EffectVariant* makeLabelEffect(const std::string& program = "label", const std::string& stage = "opaque");

// The texture a variant's first pass samples, and a number or colour property's floats.
renderer::Texture2D* textureOf(renderer::EffectBase* effect);
const float* floatsOf(renderer::EffectBase* effect, const std::string& name);

}  // namespace test
}  // namespace kite
