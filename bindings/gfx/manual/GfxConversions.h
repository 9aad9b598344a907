#pragma once

// The option records of textures as standard conversions of the `gfx` tables.

#include "bindings/core/StandardConversions.h"
#include "renderer/gfx/Texture.h"
#include "bindings/core/RendererConversions.h"

namespace kite {
namespace bindings {

template <>
struct StdArg<renderer::Texture::Options> {
    static bool from(const se::Value& v, renderer::Texture::Options* out) { return seval_to_TextureOptions(v, out); }
};

template <>
struct StdArg<renderer::Texture::ImageOption> {
    static bool from(const se::Value& v, renderer::Texture::ImageOption* out) {
        // What a level is when script names no size.
        out->width = 4;
        out->height = 4;
        return seval_to_TextureImageOption(v, out);
    }
};

template <>
struct StdArg<renderer::Texture::SubImageOption> {
    static bool from(const se::Value& v, renderer::Texture::SubImageOption* out) {
        return seval_to_TextureSubImageOption(v, out);
    }
};

}  // namespace bindings
}  // namespace kite
