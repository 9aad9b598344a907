/*
 * Defines the elliptical hit shape. The members test the shape around the slot's origin, while the
 * static function takes any centre, so it can be used without an instance.
 */
#pragma once

#include "dragonbones/runtime/model/BoundingBoxData.h"

namespace dragonBones {

// An ellipse of the given width and height centred on the slot's origin.
class EllipseBoundingBoxData : public BoundingBoxData {
    DRAGONBONES_POOLED_CLASS(EllipseBoundingBoxData)

public:
    // widthH and heightH are half extents, unlike the full width and height fields; if either is
    // not positive the result is 0.
    static int ellipseIntersectsSegment(float xA, float yA, float xB, float yB, float xC, float yC, float widthH,
                                        float heightH, Point* intersectionPointA = nullptr,
                                        Point* intersectionPointB = nullptr, Point* normalRadians = nullptr);

    EllipseBoundingBoxData() { clearObject(); }
    ~EllipseBoundingBoxData() override { clearObject(); }

    bool containsPoint(float pX, float pY) override;
    int intersectsSegment(float xA, float yA, float xB, float yB, Point* intersectionPointA = nullptr,
                          Point* intersectionPointB = nullptr, Point* normalRadians = nullptr) override;

protected:
    void clearObject() override {
        BoundingBoxData::clearObject();
        // Must follow the base reset, which clears the size but leaves type alone.
        type = BoundingBoxType::Ellipse;
    }
};

}  // namespace dragonBones
