/*
 * Releases or borrows vertex data: clear returns a weight object only when it is owned, and
 * shareFrom borrows another's offset and weight pointer.
 */
#include "dragonbones/runtime/model/VerticesData.h"

#include "dragonbones/runtime/model/WeightData.h"

namespace dragonBones {

void VerticesData::clear() {
    if (!isShared && weight) {
        weight->returnToPool();
    }
    isShared = false;
    inheritDeform = false;
    offset = 0;
    data = nullptr;
    weight = nullptr;
}

void VerticesData::shareFrom(const VerticesData& value) {
    isShared = true;
    offset = value.offset;
    weight = value.weight;
}

}  // namespace dragonBones
