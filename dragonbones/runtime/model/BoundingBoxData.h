#pragma once

#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/core/DragonBonesTypes.h"

namespace dragonBones {

class Point;

// A hit shape in its slot's space. Segment tests return how many times the segment
// crosses the outline (0: none); the first crossing from the start goes to pointA, the
// last to pointB, and the outline's normal angles there to normalRadians (x, y).
class BoundingBoxData : public BaseObject {
public:
    BoundingBoxType type = BoundingBoxType::Rectangle;
    unsigned int color = 0;
    float width = 0.0f;
    float height = 0.0f;

    virtual bool containsPoint(float pX, float pY) = 0;
    virtual int intersectsSegment(float xA, float yA, float xB, float yB, Point* intersectionPointA = nullptr,
                                  Point* intersectionPointB = nullptr, Point* normalRadians = nullptr) = 0;

    int getType() const { return static_cast<int>(type); }
    void setType(int value) { type = static_cast<BoundingBoxType>(value); }

protected:
    void clearObject() override {
        color = 0;
        width = height = 0.0f;
    }
};

}  // namespace dragonBones
