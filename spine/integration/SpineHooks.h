#pragma once

namespace kite {
namespace middleware {
class Texture2D;
}
}  // namespace kite

namespace spine {

// Gives the texture of an atlas page path, or null; set only while the script entry point
// builds an atlas from the textures script handed in.
using AtlasTextureResolver = kite::middleware::Texture2D* (*)(const char* path);
// Hears the address of every runtime object about to be freed.
using ObjectDisposeHook = void (*)(void* address);

void setAtlasTextureResolver(AtlasTextureResolver resolver);
AtlasTextureResolver getAtlasTextureResolver();
void setObjectDisposeHook(ObjectDisposeHook hook);
ObjectDisposeHook getObjectDisposeHook();

}  // namespace spine
