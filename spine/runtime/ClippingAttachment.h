#pragma once

#include "spine/runtime/Color.h"
#include "spine/runtime/VertexAttachment.h"

namespace spine {

class SlotData;

// A polygon that clips every slot from its own up to the end slot.
class ClippingAttachment : public VertexAttachment {
public:
    explicit ClippingAttachment(const String& name);
    ~ClippingAttachment() override;

    SlotData* getEndSlot() const { return _endSlot; }
    void setEndSlot(SlotData* value) { _endSlot = value; }
    Color& getColor() { return _color; }
    Attachment* copy() override;

private:
    SlotData* _endSlot;
    Color _color;
};

}  // namespace spine
