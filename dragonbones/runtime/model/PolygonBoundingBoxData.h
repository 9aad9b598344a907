/*
 * Defines the polygonal hit shape. Unlike the centred shapes, its bounds start at x, y, and
 * containsPoint relies on them.
 */
#pragma once

#include <vector>

#include "dragonbones/runtime/model/BoundingBoxData.h"

namespace dragonBones {

class WeightData;

// A closed polygon; `vertices` holds x, y pairs and x, y, width, height its bounds.
class PolygonBoundingBoxData : public BoundingBoxData {
    DRAGONBONES_POOLED_CLASS(PolygonBoundingBoxData)

public:
    // Works on the given vertices alone, without an instance or its bounds. Fewer than two numbers
    // mean no edges and a result of 0.
    static int polygonIntersectsSegment(float xA, float yA, float xB, float yB, const std::vector<float>& vertices,
                                        Point* intersectionPointA = nullptr, Point* intersectionPointB = nullptr,
                                        Point* normalRadians = nullptr);

    PolygonBoundingBoxData() { clearObject(); }
    ~PolygonBoundingBoxData() override { clearObject(); }

    float x = 0.0f;
    float y = 0.0f;
    std::vector<float> vertices;
    WeightData* weight = nullptr;  // owned

    bool containsPoint(float pX, float pY) override;
    int intersectsSegment(float xA, float yA, float xB, float yB, Point* intersectionPointA = nullptr,
                          Point* intersectionPointB = nullptr, Point* normalRadians = nullptr) override;
    // Writes through this pointer do not update the bounds, so the caller must set those as well.
    std::vector<float>* getVertices() { return &vertices; }

protected:
    void clearObject() override;
};

}  // namespace dragonBones
