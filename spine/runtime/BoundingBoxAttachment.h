#pragma once

#include "spine/runtime/Color.h"
#include "spine/runtime/VertexAttachment.h"

namespace spine {

// A polygon for hit tests; drawn only by debug tools.
class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(const String& name);
    ~BoundingBoxAttachment() override;

    Color& getColor() { return _color; }
    Attachment* copy() override;

private:
    Color _color;
};

}  // namespace spine
