#pragma once

#include "spine/runtime/HasRendererObject.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/Vector.h"

namespace spine {

class AtlasPage;

// A packed image on a page. width and height are the image's own (unturned) packed size;
// u, v is the top-left corner in the page and u2, v2 the bottom-right of the area it covers.
class AtlasRegion : public SpineObject, public HasRendererObject {
public:
    AtlasRegion()
        : page(nullptr), x(0), y(0), width(0), height(0), u(0), v(0), u2(0), v2(0), offsetX(0), offsetY(0),
          originalWidth(0), originalHeight(0), index(-1), rotate(false), degrees(0) {}

    AtlasPage* page;
    String name;
    int x, y, width, height;
    float u, v, u2, v2;
    float offsetX, offsetY;
    int originalWidth, originalHeight;
    int index;
    bool rotate;
    int degrees;
    Vector<int> splits;
    Vector<int> pads;
};

}  // namespace spine
