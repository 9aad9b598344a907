/*
 * Gives a headless atlas its texture entries, taken from the object pool.
 */
#include "tools/dragonbones/HeadlessTextureAtlasData.h"

namespace dragonBones {

TextureData* HeadlessTextureAtlasData::createTexture() const {
    return BaseObject::borrowObject<HeadlessTextureData>();
}

}  // namespace dragonBones
