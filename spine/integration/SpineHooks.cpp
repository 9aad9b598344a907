/*
 * Keeps two program-wide function pointers that start null; a setter replaces the earlier value
 * and passing null removes it, so check a getter's result before calling.
 */
#include "spine/integration/SpineHooks.h"

namespace spine {

namespace {
AtlasTextureResolver atlasTextureResolver = nullptr;
ObjectDisposeHook objectDisposeHook = nullptr;
}  // namespace

void setAtlasTextureResolver(AtlasTextureResolver resolver) { atlasTextureResolver = resolver; }
AtlasTextureResolver getAtlasTextureResolver() { return atlasTextureResolver; }
void setObjectDisposeHook(ObjectDisposeHook hook) { objectDisposeHook = hook; }
ObjectDisposeHook getObjectDisposeHook() { return objectDisposeHook; }

}  // namespace spine
