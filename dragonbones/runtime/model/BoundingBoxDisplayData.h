/*
 * Defines the display that carries a hit shape. Clearing it also releases the shape, so a shape
 * must not be shared between displays.
 */
#pragma once

#include "dragonbones/runtime/model/DisplayData.h"

namespace dragonBones {

class BoundingBoxData;

class BoundingBoxDisplayData : public DisplayData {
    DRAGONBONES_POOLED_CLASS(BoundingBoxDisplayData)

public:
    BoundingBoxDisplayData() { clearObject(); }
    ~BoundingBoxDisplayData() override { clearObject(); }

    BoundingBoxData* boundingBox = nullptr;  // owned

protected:
    void clearObject() override;
};

}  // namespace dragonBones
