#pragma once

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/Vector.h"

namespace spine {

// The world vertices (x, y pairs) of one bounding box.
class Polygon : public SpineObject {
public:
    Polygon();
    ~Polygon() override;

    Vector<float> _vertices;
    int _count;
};

}  // namespace spine
