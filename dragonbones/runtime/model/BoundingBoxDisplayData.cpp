/*
 * Returns the owned shape to its pool and resets the display, so a second clear finds nothing to
 * return.
 */
#include "dragonbones/runtime/model/BoundingBoxDisplayData.h"

#include "dragonbones/runtime/model/BoundingBoxData.h"

namespace dragonBones {

void BoundingBoxDisplayData::clearObject() {
    DisplayData::clearObject();
    if (boundingBox) {
        boundingBox->returnToPool();
    }
    type = DisplayType::BoundingBox;
    boundingBox = nullptr;
}

}  // namespace dragonBones
