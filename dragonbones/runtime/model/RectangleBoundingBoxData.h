/*
 * Defines the rectangular hit shape. The members work on the centred rectangle given by width and
 * height, and the static function accepts any minimum and maximum corner.
 */
#pragma once

#include "dragonbones/runtime/model/BoundingBoxData.h"

namespace dragonBones {

// A width x height rectangle centred on the slot's origin.
class RectangleBoundingBoxData : public BoundingBoxData {
    DRAGONBONES_POOLED_CLASS(RectangleBoundingBoxData)

public:
    // Takes corner limits rather than a size, and expects each minimum not to exceed its maximum.
    static int rectangleIntersectsSegment(float xA, float yA, float xB, float yB, float xMin, float yMin, float xMax,
                                          float yMax, Point* intersectionPointA = nullptr,
                                          Point* intersectionPointB = nullptr, Point* normalRadians = nullptr);

    RectangleBoundingBoxData() { clearObject(); }
    ~RectangleBoundingBoxData() override { clearObject(); }

    bool containsPoint(float pX, float pY) override;
    int intersectsSegment(float xA, float yA, float xB, float yB, Point* intersectionPointA = nullptr,
                          Point* intersectionPointB = nullptr, Point* normalRadians = nullptr) override;

protected:
    void clearObject() override {
        BoundingBoxData::clearObject();
        type = BoundingBoxType::Rectangle;
    }
};

}  // namespace dragonBones
