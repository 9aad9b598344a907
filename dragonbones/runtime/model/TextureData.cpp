/*
 * Owns a region's optional frame: setting another deletes the old one, and clearing sets null to
 * free it.
 */
#include "dragonbones/runtime/model/TextureData.h"

namespace dragonBones {

void TextureData::setFrame(Rectangle* value) {
    if (frame != value) {
        delete frame;
    }
    frame = value;
}

void TextureData::clearObject() {
    rotated = false;
    name.clear();
    region.clear();
    setFrame(nullptr);
    parent = nullptr;
}

}  // namespace dragonBones
