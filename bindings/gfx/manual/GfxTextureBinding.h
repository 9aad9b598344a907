#pragma once

namespace se {
class Class;
}

// The script class `Texture2D` of the `gfx` namespace, bound to kite::renderer::Texture2D.
// Made by registerGfxModule at every engine start; null while no machine runs.
extern se::Class* gfxTexture2DClass;
